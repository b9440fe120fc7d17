// The SNMPv3 users as a window shows and changes them, toolkit-free so that
// both windows share it: read when the window opens, changed one user at a
// time in the file as it is then (so that users added from a terminal are
// never undone), read again as soon as the file changes elsewhere, and
// handed to the security model every attempt uses, with this program's
// engine, made when the first user is.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "settings/Settings.h"
#include "snmp/Usm.h"

namespace kerrowan {

class TUserSetup {
public:
    TUserSetup();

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

    // Sets up the user Input gives in place of user Index of Users() (or as
    // a new one when Index is past the end), in the users as stored now.
    // Passphrases left empty keep the keys the user had, where its
    // protocols stay as they were. False with Why when the input is not a
    // user or the users could not be stored; nothing changes then.
    bool Save(size_t Index, const TUserInput& Input, std::string& Why);
    bool Remove(size_t Index, std::string& Why);

    // Reads the users and engine again when their files changed since they
    // were last read or written here; at most every few milliseconds.
    void Refresh();

    // A user in a line of a list: "u1 — engine any, SHA-256, AES".
    static std::string Summary(const TUsmUser& User);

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
    bool Change(const TUsersChange& Change, std::string& Why);
    // Takes what the files hold now; called with Lock held.
    void Take(std::vector<TUsmUser> Users, std::string Problem);
    std::string Stamps() const;

    mutable std::mutex Lock;
    std::vector<TUsmUser> Current;
    std::string StoredProblem;
    std::string EngineTrouble;
    std::string Seen;  // the files' stamps when last read or written
    std::chrono::steady_clock::time_point Checked;
    TUsm Usm;
    TFresh Fresh{*this};
};

}  // namespace kerrowan
