// This user's settings: SNMPv3 users stored as keys only, where only this
// user may read them, a file that is not ours never written over, the
// engine's boots counted; and the command line's user commands, errors and
// all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include "base/Hex.h"
#include "settings/MibSetting.h"
#include "settings/PrivateFile.h"
#include "settings/Settings.h"
#include "support/TestSupport.h"
#include "cli/UserCommands.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kerrowan {
namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& Path) {
    std::ifstream File(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
}

// A settings folder of the test's own, which the settings of the user
// running the tests never meet.
class Settings : public testing::Test {
protected:
    void SetUp() override {
        Root = fs::temp_directory_path() / ("kerrowan-settings-" + std::to_string(test::FreeUdpPort()));
        fs::remove_all(Root);
#ifdef _WIN32
        _putenv_s("APPDATA", PathText(Root).c_str());
#else
        setenv("XDG_CONFIG_HOME", Root.c_str(), 1);
#endif
        Folder = SettingsFolder();
    }
    void TearDown() override { fs::remove_all(Root); }

    // The user commands with Args, their secrets Input; the exit code.
    int Command(const std::vector<std::string>& Args, std::vector<std::string> Input = {}) {
        Out.str("");
        Err.str("");
        return *AnswerUserCommand(
            Args,
            [&](const std::string&, std::string& Secret) {
                if (Input.empty()) return false;
                Secret = Input.front();
                Input.erase(Input.begin());
                return true;
            },
            Out, Err);
    }

    fs::path Root;
    fs::path Folder;
    std::ostringstream Out, Err;
};

TEST_F(Settings, UsersAreStoredAsKeysThatOnlyThisUserMayRead) {
    const std::vector<TUsmUser> Users = {
        MakeUser("u1", "", TAuthProtocol::Sha256, "auth-passphrase", TPrivProtocol::Aes, "priv-passphrase"),
        MakeUser("u2", test::Hex("80 00 00 00 01 02"), TAuthProtocol::Md5, "md5-passphrase", TPrivProtocol::None, ""),
        MakeUser("plain", "", TAuthProtocol::None, "", TPrivProtocol::None, "")};
    std::string Why;
    ASSERT_TRUE(WriteUsers(Folder, Users, Why)) << Why;
    const TStoredUsers Read = ReadUsers(Folder);
    EXPECT_EQ(Read.Problem, "");
    EXPECT_EQ(Read.Users, Users);
    const std::string Text = FileText(Folder / "snmpv3-users");
    for (const char* Passphrase : {"auth-passphrase", "priv-passphrase", "md5-passphrase"}) {
        EXPECT_EQ(Text.find(Passphrase), std::string::npos) << "a passphrase is stored";
        EXPECT_EQ(Text.find(HexRun(Passphrase)), std::string::npos) << "a passphrase is stored in hex";
    }
#ifdef _WIN32
    EXPECT_EQ(Text.find(HexRun(Users[0].AuthKey)), std::string::npos) << "a key is stored unprotected";
#else
    struct stat File {}, Dir {};
    ASSERT_EQ(stat((Folder / "snmpv3-users").c_str(), &File), 0);
    ASSERT_EQ(stat(Folder.c_str(), &Dir), 0);
    EXPECT_EQ(File.st_mode & 0777, 0600u);
    EXPECT_EQ(Dir.st_mode & 0777, 0700u);
#endif
}

TEST_F(Settings, AFileThatIsNotOursIsReportedAndLeftAsItIs) {
    fs::create_directories(Folder);
    const std::string Corrupt = "kerrowan snmpv3-users 1\nuser 7531 - SHA-256 zz AES 00\n";
    std::ofstream(Folder / "snmpv3-users", std::ios::binary) << Corrupt;
    const TStoredUsers Read = ReadUsers(Folder);
    EXPECT_TRUE(Read.Users.empty());
    EXPECT_NE(Read.Problem.find("line 2: not what Kerrowan writes there"), std::string::npos) << Read.Problem;
    std::string Why;
    EXPECT_FALSE(WriteUsers(Folder, {}, Why));
    EXPECT_NE(Why.find("it is left as it is"), std::string::npos) << Why;
    EXPECT_EQ(Command({"--add-v3-user", "u9", "--auth", "SHA"}, {"auth-passphrase"}), 1);
    EXPECT_EQ(Command({"--list-v3-users"}), 1);
    EXPECT_EQ(FileText(Folder / "snmpv3-users"), Corrupt);
}

// The MIB folder chosen in the window replaces the default one, is read
// first, and goes back to the default when unchosen.
TEST_F(Settings, TheChosenMibFolderIsRememberedUntilTheDefaultComesBack) {
    std::string Problem, Why;
    EXPECT_EQ(ReadMibFolder(Folder, Problem), fs::path());
    EXPECT_EQ(MibFoldersToRead(Folder).front(), Folder / "mibs");
    const fs::path Chosen = Root / fs::path(u8"MIBs of the caf\u00e9");
    ASSERT_TRUE(WriteMibFolder(Folder, Chosen, Why)) << Why;
    EXPECT_EQ(ReadMibFolder(Folder, Problem), Chosen);
    const std::vector<fs::path> Read = MibFoldersToRead(Folder);
    EXPECT_EQ(Read.front(), Chosen);
    EXPECT_EQ(std::count(Read.begin(), Read.end(), Folder / "mibs"), 0);
    ASSERT_TRUE(WriteMibFolder(Folder, {}, Why)) << Why;
    EXPECT_EQ(ReadMibFolder(Folder, Problem), fs::path());
    EXPECT_EQ(MibFoldersToRead(Folder).front(), Folder / "mibs");
    EXPECT_EQ(Problem, "");
}

TEST_F(Settings, TheEngineIsMadeOnceAndItsBootsCountEveryStart) {
    std::string Problem;
    EXPECT_EQ(StartEngine(Folder, false, Problem).Id, "") << "no users, no engine";
    EXPECT_FALSE(fs::exists(Folder / "snmpv3-engine"));
    const TEngine First = StartEngine(Folder, true, Problem);
    EXPECT_EQ(Problem, "");
    EXPECT_EQ(First.Id.size(), 13u);
    EXPECT_EQ(First.Id.substr(0, 5), test::Hex("80 00 00 00 05")) << "RFC 3411's form: no enterprise, octets";
    EXPECT_EQ(First.Boots, 1);
    const TEngine Second = StartEngine(Folder, false, Problem);
    EXPECT_EQ(Second.Id, First.Id);
    EXPECT_EQ(Second.Boots, 2);
    std::ofstream(Folder / "snmpv3-engine", std::ios::binary) << "not an engine\n";
    EXPECT_EQ(StartEngine(Folder, true, Problem).Id, "");
    EXPECT_NE(Problem, "");
    EXPECT_EQ(FileText(Folder / "snmpv3-engine"), "not an engine\n");
}

TEST_F(Settings, UserCommandsSetUpListAndRemoveUsers) {
    EXPECT_EQ(Command({"--add-v3-user", "u1", "--auth", "SHA-256", "--priv", "AES"}, {"auth-passphrase", "priv-passphrase"}),
              0)
        << Err.str();
    EXPECT_EQ(Command({"--add-v3-user", "u1", "--engine-id", "0x8000000001020304", "--auth", "MD5"}, {"md5-passphrase"}),
              0)
        << Err.str();
    EXPECT_EQ(Command({"--list-v3-users"}), 0);
    EXPECT_EQ(Out.str(), "u1\tany\tSHA-256\tAES\nu1\t0x8000000001020304\tMD5\tnone\n");
    const TStoredUsers Stored = ReadUsers(Folder);
    ASSERT_EQ(Stored.Users.size(), 2u);
    EXPECT_EQ(Stored.Users[0].AuthKey, PasswordToKey(TAuthProtocol::Sha256, "auth-passphrase"));
    EXPECT_EQ(Stored.Users[0].PrivKey, PasswordToKey(TAuthProtocol::Sha256, "priv-passphrase"))
        << "the privacy key is made with the authentication protocol's hash";
    EXPECT_EQ(Command({"--remove-v3-user", "u1", "--engine-id", "0x8000000001020304"}), 0) << Err.str();
    EXPECT_EQ(Command({"--list-v3-users"}), 0);
    EXPECT_EQ(Out.str(), "u1\tany\tSHA-256\tAES\n");
}

// Bad input says what is wrong in one line, exits 2 and changes nothing.
TEST_F(Settings, BadInputToTheUserCommandsChangesNothing) {
    ASSERT_EQ(Command({"--add-v3-user", "u1", "--auth", "SHA"}, {"auth-passphrase"}), 0);
    const std::string Before = FileText(Folder / "snmpv3-users");
    const struct {
        const char* Reason;
        std::vector<std::string> Args;
        std::vector<std::string> Input;
        const char* Said;
    } Cases[] = {
        {"an unknown authentication protocol", {"--add-v3-user", "u2", "--auth", "SHA1"}, {"auth-passphrase"},
         "no authentication protocol is called SHA1; there are MD5, SHA, SHA-224, SHA-256, SHA-384 and SHA-512"},
        {"an unknown privacy protocol", {"--add-v3-user", "u2", "--auth", "SHA", "--priv", "3DES"}, {"a-passphrase", "b-passphrase"},
         "no privacy protocol is called 3DES; there are DES, AES, AES-192 and AES-256"},
        {"privacy without authentication", {"--add-v3-user", "u2", "--priv", "AES"}, {"priv-passphrase"},
         "privacy needs authentication too (SNMPv3 has no privacy without it)"},
        {"a short passphrase", {"--add-v3-user", "u2", "--auth", "SHA"}, {"1234567"},
         "the authentication passphrase is shorter than 8 characters, which RFC 3414 (11.2) asks for at least"},
        {"a short privacy passphrase", {"--add-v3-user", "u2", "--auth", "SHA", "--priv", "DES"}, {"auth-passphrase", "short"},
         "the privacy passphrase is shorter than 8 characters, which RFC 3414 (11.2) asks for at least"},
        {"eight characters of more octets still fall short", {"--add-v3-user", "u2", "--auth", "SHA"},
         {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
         "the authentication passphrase is shorter than 8 characters, which RFC 3414 (11.2) asks for at least"},
        {"no passphrase at all", {"--add-v3-user", "u2", "--auth", "SHA"}, {}, "no authentication passphrase on standard input"},
        {"bad hex", {"--add-v3-user", "u2", "--engine-id", "0x80zz000001"}, {},
         "an engine ID is 5 to 32 octets in hex, such as 0x8000000001020304"},
        {"an engine ID too short", {"--add-v3-user", "u2", "--engine-id", "0x80000001"}, {},
         "an engine ID is 5 to 32 octets in hex, such as 0x8000000001020304"},
        {"a name too long", {"--add-v3-user", std::string(33, 'n')}, {}, "a user name is 1 to 32 octets long"},
        {"no name", {"--add-v3-user", "--auth", "SHA"}, {}, "--add-v3-user needs a user name"},
        {"an option it does not take", {"--list-v3-users", "--auth", "SHA"}, {}, "--list-v3-users takes no --auth"},
        {"an option without its value", {"--add-v3-user", "u2", "--auth"}, {}, "--auth needs a value"},
        {"an option twice", {"--add-v3-user", "u2", "--auth", "SHA", "--auth", "MD5"}, {}, "--auth is given twice"},
        {"removing a user that is not there", {"--remove-v3-user", "u9"}, {}, "no SNMPv3 user u9 for engine any is set up"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        EXPECT_EQ(Command(Case.Args, Case.Input), 2);
        EXPECT_EQ(Err.str(), std::string("kerrowan: ") + Case.Said + "\n");
        EXPECT_EQ(FileText(Folder / "snmpv3-users"), Before);
    }
}

// Writers at once, each adding its own users to the file as it is then:
// every one of them is there at the end, none undone by another. Each
// waits for the lock as long as the others may hold it, here where an
// emulator's writes are slow too; the terminal's command, beside them,
// waits its few seconds, so under an emulator fewer writers go first.
TEST_F(Settings, WritersAtOnceEachKeepTheirChanges) {
    std::vector<std::thread> Threads;
    const TUsmUser Model = MakeUser("model", "", TAuthProtocol::Sha, "model-passphrase", TPrivProtocol::None, "");
    const char* Emulator = std::getenv("KERROWAN_EMULATOR");
    const bool Emulated = Emulator != nullptr && *Emulator != '\0';
    const int Writers = Emulated ? 2 : 6, Writes = Emulated ? 3 : 5;
    for (int Writer = 0; Writer < Writers; ++Writer)
        Threads.emplace_back([&, Writer] {
            for (int Each = 0; Each < Writes; ++Each) {
                TUsmUser User = Model;
                User.Name = "w" + std::to_string(Writer) + "-" + std::to_string(Each);
                std::string Why;
                EXPECT_TRUE(ChangeUsers(
                    Folder,
                    [&User](std::vector<TUsmUser>& Users, std::string&) {
                        Users = WithUser(std::move(Users), User);
                        return true;
                    },
                    Why, nullptr, 120000))
                    << Why;
            }
        });
    // And the terminal's command beside them.
    EXPECT_EQ(Command({"--add-v3-user", "terminal", "--auth", "SHA"}, {"auth-passphrase"}), 0) << Err.str();
    for (std::thread& Writer : Threads) Writer.join();
    const TStoredUsers Read = ReadUsers(Folder);
    EXPECT_EQ(Read.Problem, "");
    EXPECT_EQ(Read.Users.size(), static_cast<size_t>(Writers * Writes + 1));
    EXPECT_TRUE(std::any_of(Read.Users.begin(), Read.Users.end(), [](const TUsmUser& User) { return User.Name == "terminal"; }));
}

// Two starts at once each count a boot: neither undoes the other's.
TEST_F(Settings, StartsAtOnceEachCountTheirBoot) {
    std::string Problem;
    StartEngine(Folder, true, Problem);
    std::vector<std::thread> Starts;
    for (int Start = 0; Start < 8; ++Start)
        Starts.emplace_back([&] {
            std::string Said;
            // Each waits as long as the others may hold the lock.
            StartEngine(Folder, false, Said, 120000);
            EXPECT_EQ(Said, "");
        });
    for (std::thread& Start : Starts) Start.join();
    EXPECT_EQ(StartEngine(Folder, false, Problem).Boots, 10);
}

// An engine whose boots can count no further says so when it starts: RFC
// 3414 has it then take no authenticated message in its time window.
TEST_F(Settings, AnEngineWhoseBootsCanCountNoFurtherSaysSo) {
    std::string Problem;
    const TEngine Made = StartEngine(Folder, true, Problem);
    ASSERT_EQ(Problem, "");
    std::ofstream(Folder / "snmpv3-engine", std::ios::binary | std::ios::trunc)
        << "kerrowan snmpv3-engine 1\nid " << HexRun(Made.Id) << "\nboots 2147483646\n";
    const TEngine Last = StartEngine(Folder, true, Problem);
    EXPECT_EQ(Last.Id, Made.Id);
    EXPECT_EQ(Last.Boots, 2147483647);
    EXPECT_NE(Problem.find("as many as its boots can count"), std::string::npos) << Problem;
    Problem.clear();
    EXPECT_EQ(StartEngine(Folder, true, Problem).Boots, 2147483647);
    EXPECT_NE(Problem, "") << "said at every start, not only the first";
}

// Saved files are created for this user alone, since they can hold
// decrypted messages, and a link planted where the user saves is never
// written through.
TEST_F(Settings, SaveNeverWritesThroughALinkAndKeepsTheFileToThisUser) {
    fs::create_directories(Root);
    std::string Why;
    const fs::path Saved = Root / "record.txt";
    ASSERT_TRUE(SaveFile(Saved, "the record\n", Why)) << Why;
    EXPECT_EQ(FileText(Saved), "the record\n");
    ASSERT_TRUE(SaveFile(Saved, "replaced\n", Why)) << Why;
    EXPECT_EQ(FileText(Saved), "replaced\n");
#ifndef _WIN32
    struct stat Status {};
    ASSERT_EQ(stat(Saved.c_str(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 0777, 0600u);
    const fs::path Victim = Root / "victim", Planted = Root / "rec.txt";
    std::ofstream(Victim) << "the victim's own\n";
    fs::create_symlink(Victim, Planted);
    EXPECT_FALSE(SaveFile(Planted, "over it\n", Why));
    EXPECT_EQ(Why, PathText(Planted) + " is a symbolic link to " + PathText(Victim) +
                       ": Kerrowan does not write through a link; save to the file it points to by its own name, or "
                       "choose another name");
    EXPECT_EQ(FileText(Victim), "the victim's own\n");
    EXPECT_TRUE(fs::is_symlink(Planted));
    // Nothing of the attempt is left beside it.
    size_t Entries = 0;
    for ([[maybe_unused]] const fs::directory_entry& Entry : fs::directory_iterator(Root)) ++Entries;
    EXPECT_EQ(Entries, 3u);
#endif
    EXPECT_FALSE(SaveFile(Root / "no" / "such" / "folder" / "record.txt", "x", Why));
    EXPECT_NE(Why.find("no"), std::string::npos) << Why;
}

#ifndef _WIN32
// A save killed while it writes leaves its temporary beside the name it
// chose; the next save into that folder removes it once no writer holds it,
// and only such a file of this user's own: nothing else of that name.
TEST_F(Settings, ATemporaryLeftByAKilledSaveGoesWithTheNextSave) {
    fs::create_directories(Root);
    const auto Temporaries = [this] {
        std::vector<fs::path> Found;
        for (const fs::directory_entry& Entry : fs::directory_iterator(Root))
            if (Entry.path().filename().string().find(".kerrowan-save.") != std::string::npos) Found.push_back(Entry.path());
        return Found;
    };
    // Aged as if it had stood unwritten a while: a temporary just made is
    // never taken for one left behind.
    const auto Age = [](const fs::path& Path) {
        const timespec Old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, Path.c_str(), Old, AT_SYMLINK_NOFOLLOW), 0) << Path;
    };
    int Written[2];
    ASSERT_EQ(pipe(Written), 0);
    const pid_t Saver = fork();
    if (Saver == 0) {
        std::string Why;
        SaveFile(Root / "killed.txt", [&](const TChunkWriter& Write) {
            char Byte = 'w';
            if (!Write(std::string(65536, 'x')) || write(Written[1], &Byte, 1) != 1) _exit(1);
            pause();
            return true;
        }, Why);
        _exit(1);
    }
    char Byte = 0;
    ASSERT_EQ(read(Written[0], &Byte, 1), 1);
    ASSERT_EQ(Temporaries().size(), 1u);
    const fs::path Left = Temporaries()[0];
    Age(Left);
    std::string Why;
    ASSERT_TRUE(SaveFile(Root / "other.txt", "saved\n", Why)) << Why;
    EXPECT_TRUE(fs::exists(Left)) << "one a save is still writing is left to it";
    kill(Saver, SIGKILL);
    waitpid(Saver, nullptr, 0);

    // Beside it, what bears the name but is not a save's own left behind.
    const fs::path Victim = Root / "victim";
    std::ofstream(Victim) << "the victim's own\n";
    const fs::path Link = Root / ".link.txt.kerrowan-save.AAAAAA", Fifo = Root / ".fifo.txt.kerrowan-save.BBBBBB",
                   Others = Root / ".others.txt.kerrowan-save.CCCCCC", Unlike = Root / ".unlike.txt.DDDDDD";
    fs::create_symlink(Victim, Link);
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    std::ofstream(Others) << "another user's\n";
    std::ofstream(Unlike) << "no save's\n";
    const bool AsRoot = geteuid() == 0;
    if (AsRoot) {
        ASSERT_EQ(chown(Others.c_str(), 65534, 65534), 0);
    }
    for (const fs::path& Path : {Fifo, Others, Unlike}) Age(Path);
    ASSERT_TRUE(SaveFile(Root / "other.txt", "saved again\n", Why)) << Why;
    EXPECT_FALSE(fs::exists(Left)) << "the killed save's temporary is still there";
    EXPECT_TRUE(fs::is_symlink(Link));
    EXPECT_EQ(FileText(Victim), "the victim's own\n");
    EXPECT_TRUE(fs::exists(Fifo));
    EXPECT_TRUE(fs::exists(Unlike));
    if (AsRoot) {
        EXPECT_TRUE(fs::exists(Others)) << "another user's file of that name was removed";
    }
}
#endif

#ifndef _WIN32
// What another local user can plant where the settings live: each is
// refused with its path and what to do, left as it is, and never blocks.
// The window still opens (it says why in its first line); the terminal
// commands exit 1 and change nothing.
TEST_F(Settings, SettingsThatAreNotThisUsersOwnAreRefusedAndLeftAsTheyAre) {
    const fs::path Elsewhere = Root / "elsewhere";
    const auto Plain = [&](const char* Name) {
        fs::create_directories(Folder);
        std::ofstream(Folder / Name) << "kerrowan snmpv3-users 1\n";
    };
    const struct {
        const char* Reason;
        fs::path Planted;  // what must be left as it is
        std::function<void()> Plant;
        const char* Said;  // part of what the refusal says
        bool NeedsRoot;
    } Cases[] = {
        {"a named pipe as the users file", Folder / "snmpv3-users",
         [&] { fs::create_directories(Folder); mkfifo((Folder / "snmpv3-users").c_str(), 0600); },
         "snmpv3-users is a named pipe", false},
        {"a named pipe as the engine file", Folder / "snmpv3-engine",
         [&] { fs::create_directories(Folder); mkfifo((Folder / "snmpv3-engine").c_str(), 0600); },
         "snmpv3-engine is a named pipe", false},
        {"a named pipe as the MIB folder setting", Folder / "mib-folder",
         [&] { fs::create_directories(Folder); mkfifo((Folder / "mib-folder").c_str(), 0600); },
         "mib-folder is a named pipe", false},
        {"a users file of 1 GiB, mostly holes", Folder / "snmpv3-users",
         [&] {
             Plain("snmpv3-users");
             fs::resize_file(Folder / "snmpv3-users", uintmax_t{1} << 30);
         },
         "is longer than any Kerrowan writes there", false},
        {"the users file a link to another file", Root / "victim",
         [&] {
             fs::create_directories(Folder);
             std::ofstream(Root / "victim") << "kerrowan snmpv3-users 1\n";
             fs::create_symlink(Root / "victim", Folder / "snmpv3-users");
         },
         "snmpv3-users is a symbolic link to", false},
        {"the settings folder a link to another folder", Elsewhere,
         [&] {
             fs::create_directories(Elsewhere);
             fs::permissions(Elsewhere, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
             fs::create_directory_symlink(Elsewhere, Folder);
         },
         "kerrowan is a symbolic link to", false},
        {"a settings folder others may write to", Folder,
         [&] {
             Plain("snmpv3-users");
             fs::permissions(Folder, fs::perms::all);
         },
         "may be written by other users (mode 0777)", false},
        {"a settings folder of another user", Folder,
         [&] {
             Plain("snmpv3-users");
             fs::permissions(Folder, fs::perms::owner_all);
             if (chown(Folder.c_str(), 65534, 65534) != 0) throw std::runtime_error("chown");
         },
         "belongs to user", true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        if (Case.NeedsRoot && geteuid() != 0) {
            std::cout << "Not tried, as only root can give a folder to another user: " << Case.Reason << "\n";
            continue;
        }
        fs::remove_all(Root);
        fs::create_directories(Root);
        Case.Plant();
        const auto Seen = [&] {
            struct stat Status {};
            if (lstat(Case.Planted.c_str(), &Status) != 0) return std::string("gone");
            return std::to_string(Status.st_mode) + " " + std::to_string(Status.st_uid) + " " +
                   std::to_string(Status.st_size) + " " + std::to_string(Status.st_mtim.tv_nsec) +
                   (S_ISREG(Status.st_mode) && Status.st_size < 4096 ? " " + FileText(Case.Planted) : "");
        };
        const std::string Before = Seen();
        const TStoredUsers Read = ReadUsers(Folder);
        std::string EngineProblem, MibProblem, Why;
        StartEngine(Folder, true, EngineProblem);
        ReadMibFolder(Folder, MibProblem);
        const std::string Said = Read.Problem + "|" + EngineProblem + "|" + MibProblem;
        EXPECT_NE(Said.find(Case.Said), std::string::npos) << Said;
        EXPECT_EQ(Command({"--add-v3-user", "u9", "--auth", "SHA"}, {"auth-passphrase"}) == 0, Read.Problem.empty())
            << Err.str();
        if (!Read.Problem.empty()) {
            EXPECT_EQ(Command({"--list-v3-users"}), 1);
            EXPECT_NE(Err.str().find(Case.Said), std::string::npos) << Err.str();
        }
        WriteMibFolder(Folder, Root / "mibs", Why);
        EXPECT_EQ(Seen(), Before) << "what was planted was changed";
    }
    fs::remove_all(Root);
}
#endif

}  // namespace
}  // namespace kerrowan
