// The SNMPv3 users as a program shows and changes them, toolkit-free so that
// both windows and the headless program share it: read when it starts, changed one user at a
// time in the file as it is then (so that users added from a terminal are
// never undone), read again, on a thread of its own, as soon as the file
// changes elsewhere, and handed to the security model every attempt uses,
// with this program's engine, made when the first user is. The settings
// lock is never waited for: while another program holds it, a change is
// refused as busy, for the window to try again, and the engine's start is
// counted once the lock is let go.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "settings/Settings.h"
#include "usm/Usm.h"

namespace kerrowan {

class TUserSetup {
public:
    TUserSetup();
    ~TUserSetup();
    TUserSetup(const TUserSetup&) = delete;
    TUserSetup& operator=(const TUserSetup&) = delete;

    // The security every receive asks: before each SNMPv3 message, the
    // users and engine are read again when their files changed.
    TSecurity& Security() { return Fresh; }
    TUsm& Model() { return Usm; }
    // The users as the window last read or wrote them.
    std::vector<TUsmUser> Users() const;
    // Why the stored users could not be read, or empty: none are then read,
    // and none may be changed, so that the file is left as it is.
    std::string Problem() const;
    // Why this program's stored engine could not be read or written, or empty.
    std::string EngineProblem() const;
    // What is said while another program holds the settings lock and this
    // program's engine has not yet counted its start, or empty.
    std::string Waiting() const;

    // Sets up the user Input gives in place of user Index of Users() (or as
    // a new one when Index is past the end), in the users as stored now.
    // Passphrases left empty keep the keys the user had, where its
    // protocols stay as they were. False with Why when the input is not a
    // user or the users could not be stored; nothing changes then. Busy,
    // when given, is set when another program held the settings lock: the
    // same may be tried again in a moment.
    bool Save(size_t Index, const TUserInput& Input, std::string& Why, bool* Busy = nullptr);
    bool Remove(size_t Index, std::string& Why, bool* Busy = nullptr);

    // Reads the users and engine again when their files changed since they
    // were last read or written here; at most every few milliseconds.
    void Refresh();
    // Goes up whenever the users read or written change, so that a dialog
    // open meanwhile shows them afresh.
    uint64_t Generation() const { return Changes.load(); }

    // A user in a line of a list: "u1 — engine any, SHA-256, AES".
    static std::string Summary(const TUsmUser& User);
    // What a dialog says when Save or Remove (Done: "saved", "removed")
    // was refused, or is waiting while another program holds the settings;
    // a busy one is tried again every RetryMs until it goes through.
    static constexpr int RetryMs = 250;
    static std::string Refusal(const std::string& Done, const std::string& Why, bool Busy);
    // How often an open dialog looks whether the users changed elsewhere.
    static constexpr int LookMs = 500;

private:
    // Hands every message to the security model once the users are fresh.
    class TFresh : public TSecurity {
    public:
        explicit TFresh(TUserSetup& Setup) : Setup(Setup) {}
        TSecurityOutcome Process(std::string_view Datagram, TSnmpMessage& Message) override;

    private:
        TUserSetup& Setup;
    };

    // Changes the stored users with Change, then uses what was written.
    bool Change(const TUsersChange& Change, std::string& Why, bool* Busy);
    // Takes what the files hold now; called with Lock held.
    void Take(std::vector<TUsmUser> Users, std::string Problem);
    std::string Stamps() const;
    // Counts this program's start on its engine, unless another program
    // holds the settings lock: then it is counted on a later try.
    void StartOurEngine(bool Make);
    void Watch();

    mutable std::mutex Lock;
    std::vector<TUsmUser> Current;
    std::string StoredProblem;
    std::string EngineTrouble;
    std::string Seen;  // the files' stamps when last read or written
    std::chrono::steady_clock::time_point Checked;
    std::atomic<uint64_t> Changes{0};
    std::atomic<bool> EnginePending{false};
    TUsm Usm;
    TFresh Fresh{*this};
    std::mutex Waking;
    std::condition_variable Woken;
    bool Stopping = false;
    std::thread Watcher;
};

}  // namespace kerrowan
