// The SNMPv3 users as a window shows and changes them, toolkit-free so that
// both windows share it: read when the window opens, written on every
// change, and handed to the security model every attempt uses, with this
// program's engine, made when the first user is.
#pragma once

#include <string>
#include <vector>

#include "settings/Settings.h"
#include "snmp/Usm.h"

namespace kerrowan {

class TUserSetup {
public:
    TUserSetup();

    TUsm& Security() { return Usm; }
    const std::vector<TUsmUser>& Users() const { return Current; }
    // Why the stored users could not be read, or empty: none are then read,
    // and none may be changed, so that the file is left as it is.
    const std::string& Problem() const { return StoredProblem; }
    // Why this program's stored engine could not be read or written, or empty.
    const std::string& EngineProblem() const { return EngineTrouble; }

    // Sets up the user Input gives in place of user Index (or as a new one
    // when Index is past the end), and stores the users. Passphrases left
    // empty keep the keys the user had, where its protocols stay as they
    // were. False with Why when the input is not a user or the users could
    // not be stored; nothing changes then.
    bool Save(size_t Index, const TUserInput& Input, std::string& Why);
    bool Remove(size_t Index, std::string& Why);

    // A user in a line of a list: "u1 — engine any, SHA-256, AES".
    static std::string Summary(const TUsmUser& User);

private:
    bool Store(std::vector<TUsmUser> Users, std::string& Why);

    std::vector<TUsmUser> Current;
    std::string StoredProblem;
    std::string EngineTrouble;
    TUsm Usm;
};

}  // namespace kerrowan
