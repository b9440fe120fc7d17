// The window logic without a toolkit, against a window that records what it
// is asked to do: a press with a datagram, with nothing, with the port held;
// Keep listening, a batch over what the window takes, Stop; Save and its
// refusals; Clear and Undo clear; the users and MIB folder actions. Each
// receives on a port of the test's own, with real senders.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "desk/Desk.h"
#include "net/Capture.h"
#include "show/ValueText.h"
#include "settings/MibSetting.h"
#include "settings/PrivateFile.h"
#include "support/TestSupport.h"
#include "cli/CommandLine.h"
#include "cli/UserCommands.h"
#include "settings/PortSetting.h"

namespace kerrowan {
namespace {

namespace fs = std::filesystem;

// A window that does what a window does with what the logic asks, keeping
// the record's lines as a window would show them, and notes every request.
class TRecordingView : public TDeskView {
public:
    std::vector<std::string> Shown;  // the record's lines as drawn
    std::vector<std::string> Said;   // every request, in words, in order
    std::vector<std::string> Headings;  // the lines set apart as headings
    std::string Title;
    std::map<TButton, TButtonFace> Buttons;
    int TimerMs = 0;  // 0 when stopped
    // What AskWhereToSave answers: a path, or cancel when empty.
    fs::path SaveAs;
    bool CaptureChosen = false;
    std::vector<std::string> Warnings;
    fs::path SaveStartedIn;
    // What AskPort answers: a port, or cancel when 0.
    uint16_t PortToChoose = 0, PortAskedWith = 0;
    std::vector<std::string> Told;
    int Closed = 0;
    std::string Hint;
    // What AskSaveBeforeClosing answers, and what it was asked.
    TCloseChoice CloseChoice = TCloseChoice::Cancel;
    std::vector<std::string> Asked;
    bool FoldShown = false;
    // What AskCaptureToOpen answers: a path, or cancel when empty.
    fs::path OpenThis, OpenStartedIn;
    bool ListShown = false;
    TDatagramDetail Detail;
    size_t RecordLine = ~size_t{0};
    std::string Clipboard;
    std::string FilterText = "(never shown)", Narrowing;
    int UsersOpened = 0, MibFolderOpened = 0;
    bool Busy = false;
    int Followed = 0;             // times the list was told its rows may have changed
    std::vector<size_t> Chosen;  // the list's rows chosen, as ChosenRows answers

    void AppendToRecord(const std::vector<TShownLines>& Attempts, bool NewAttempt) override {
        Said.push_back(NewAttempt ? "append" : "append to last");
        for (const TShownLines& Attempt : Attempts) {
            if (Attempt.Headed && NewAttempt) Headings.push_back(Attempt.Lines->front());
            Shown.insert(Shown.end(), Attempt.Lines->begin(), Attempt.Lines->end());
        }
    }
    void DropFromRecord(const std::vector<const TLines*>& Oldest) override {
        Said.push_back("drop");
        size_t Lines = 0;
        for (const TLines* Attempt : Oldest) Lines += Attempt->size();
        ASSERT_LE(Lines, Shown.size());
        Shown.erase(Shown.begin(), Shown.begin() + static_cast<std::ptrdiff_t>(Lines));
    }
    void ClearRecord() override {
        Said.push_back("clear");
        Shown.clear();
    }
    void SetTitle(const std::string& Text) override { Title = Text; }
    void ShowButton(TButton Which, const TButtonFace& Face) override { Buttons[Which] = Face; }
    void FocusReceive() override { Said.push_back("focus"); }
    void ShowHint(const std::string& Shown) override { Hint = Shown; }
    bool AskWhereToSave(const fs::path& StartIn, fs::path& Path, bool& Capture) override {
        SaveStartedIn = StartIn;
        Path = SaveAs;
        Capture = CaptureChosen;
        return !SaveAs.empty();
    }
    bool AskCaptureToOpen(const fs::path& StartIn, fs::path& Path) override {
        OpenStartedIn = StartIn;
        Path = OpenThis;
        return !OpenThis.empty();
    }
    bool AskPort(uint16_t Now, uint16_t& Chosen) override {
        PortAskedWith = Now;
        Chosen = PortToChoose;
        return PortToChoose != 0;
    }
    void Tell(const std::string& Title, const std::string& Text) override { Told.push_back(Title + ": " + Text); }
    void Close() override { ++Closed; }
    TCloseChoice AskSaveBeforeClosing(const std::string& Question) override {
        Asked.push_back(Question);
        return CloseChoice;
    }
    void ShowFold(bool Folded) override { FoldShown = Folded; }
    void ShowList(bool Open) override { ListShown = Open; }
    void ShowDetail(const TDatagramDetail& Shown) override { Detail = Shown; }
    void ShowRecordLine(size_t Line) override { RecordLine = Line; }
    void PutOnClipboard(const std::string& Text) override { Clipboard = Text; }
    void ShowFilter(const std::string& Text, const std::string& Words) override {
        FilterText = Text;
        Narrowing = Words;
    }
    void FollowRows() override { ++Followed; }
    std::vector<size_t> ChosenRows() override { return Chosen; }
    void FocusFilter() override { Said.push_back("focus filter"); }
    void SelectAll(TFocus Where) override { Said.push_back("select all in " + FocusWords(Where)); }
    void CopySelection(TFocus Where) override { Said.push_back("copy from " + FocusWords(Where)); }
    static std::string FocusWords(TFocus Where) {
        switch (Where) {
            case TFocus::Record: return "the record";
            case TFocus::List: return "the list";
            case TFocus::OwnText: return "its own text";
            case TFocus::Other: return "elsewhere";
        }
        return "?";
    }
    void Warn(const std::string& Message) override { Warnings.push_back(Message); }
    void StartTimer(int Ms) override { TimerMs = Ms; }
    void StopTimer() override { TimerMs = 0; }
    void BeginBusy() override {
        Busy = true;
        Said.push_back("busy");
    }
    void EndBusy() override {
        Busy = false;
        Said.push_back("not busy");
    }
    void Post(std::function<void()> Work) override {
        const std::lock_guard<std::mutex> Hold(Lock);
        Posted.push_back(std::move(Work));
        Woken.notify_one();
    }
    void WaitPainting(const std::atomic<bool>& Done) override {
        // What the press title and buttons were while it listened.
        TitleWhileBusy = Title;
        ReceiveWhileBusy = Buttons[TButton::Receive];
        for (;;) {
            std::unique_lock<std::mutex> Hold(Lock);
            Woken.wait(Hold, [&] { return !Posted.empty(); });
            std::function<void()> Work = std::move(Posted.front());
            Posted.pop_front();
            const bool Last = Done && Posted.empty();
            Hold.unlock();
            Work();
            if (Last) return;
        }
    }
    void OpenUsers(TUserSetup&) override { ++UsersOpened; }
    void OpenMibFolder() override { ++MibFolderOpened; }
    // Runs what was posted to the window's thread, as its event loop would.
    void RunPosted() {
        for (;;) {
            std::unique_lock<std::mutex> Hold(Lock);
            if (Posted.empty()) return;
            std::function<void()> Work = std::move(Posted.front());
            Posted.pop_front();
            Hold.unlock();
            Work();
        }
    }

    std::string TitleWhileBusy;
    TButtonFace ReceiveWhileBusy;

private:
    std::mutex Lock;
    std::condition_variable Woken;
    std::deque<std::function<void()>> Posted;
};

// Settings of the test's own, so that the users of whoever runs the tests
// never meet it.
class DeskTest : public testing::Test {
protected:
    void SetUp() override {
        Root = fs::temp_directory_path() / ("kerrowan-desk-" + std::to_string(test::FreeUdpPort()));
        fs::remove_all(Root);
        fs::create_directories(Root);
#ifdef _WIN32
        _putenv_s("APPDATA", PathText(Root).c_str());
#else
        setenv("XDG_CONFIG_HOME", Root.c_str(), 1);
#endif
    }
    void TearDown() override { fs::remove_all(Root); }

    // A desk on a port of the test's own, its press waiting WaitMs.
    std::unique_ptr<TDesk> MakeDesk(int32_t WaitMs = 2000, size_t MostKept = TKept::MostItems) {
        auto Desk = std::make_unique<TDesk>(View, TDeskPlace{{Port, WaitMs}, MostKept});
        Desk->Start();
        return Desk;
    }
    std::function<void()> TrapTo(const std::string& Community = "public") {
        const uint16_t To = Port;
        test::TrapFields Fields;
        Fields.Community = Community;
        const std::string Trap = test::TrapDatagram(Fields);
        return [To, Trap] { test::SendUdp(To, Trap); };
    }
    std::vector<std::string> EntryLines(const TDesk& Desk, size_t Index) { return Desk.Record().Entries().at(Index).Lines; }
    static std::string FileText(const fs::path& Path) {
        std::ifstream File(Path, std::ios::binary);
        return {std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
    }

    fs::path Root;
    const uint16_t Port = test::FreeUdpPort();
    TRecordingView View;
};

TEST_F(DeskTest, TheButtonsStartAsDesigned) {
    const auto Desk = MakeDesk();
    EXPECT_EQ(View.Buttons[TButton::Receive], (TButtonFace{"&Receive", true}));
    EXPECT_EQ(View.Buttons[TButton::Keep], (TButtonFace{"&Keep listening", true}));
    EXPECT_EQ(View.Buttons[TButton::Save], (TButtonFace{"Sa&ve...", true}));
    EXPECT_EQ(View.Buttons[TButton::Clear], (TButtonFace{"C&lear", true}));
    EXPECT_EQ(View.Buttons[TButton::Users], (TButtonFace{"SNMPv3 &users...", true}));
    EXPECT_TRUE(View.Shown.empty());
    // The empty record says what to do, on the port and with the wait used.
    EXPECT_EQ(View.Hint.rfind("Press Receive to wait 2 s for one datagram on UDP port " + std::to_string(Port) +
                                  ", or Keep listening to take every one until Stop.",
                              0),
              0u)
        << View.Hint;
}

// A press that gets a trap: busy while it listens, its entry shown as soon
// as it came, what else came counted at its end, then ready again with the
// focus on Receive.
TEST_F(DeskTest, APressShowsItsDatagramAndCountsWhatElseCame) {
    const auto Desk = MakeDesk();
    // Three at a time: the first is the press's, the two with it counted.
    const auto Three = TrapTo("press");
    test::RepeatingSender Sender([&Three] {
        for (int Count = 0; Count < 3; ++Count) Three();
    });
    Desk->ReceiveClick();
    Sender.Stop();
    // Where and how long it listens, as it was given.
    EXPECT_EQ(View.TitleWhileBusy, "Kerrowan - listening on UDP port " + std::to_string(Port) + " for up to 2 s...");
    EXPECT_FALSE(View.ReceiveWhileBusy.Enabled);
    ASSERT_EQ(Desk->Record().Entries().size(), 1u);
    const TLines Lines = EntryLines(*Desk, 0);
    EXPECT_NE(Lines[0].find(": SNMPv1 Trap enterprise-specific 1"), std::string::npos) << Lines[0];
    EXPECT_EQ(Lines[4], "Community: press");
    // What came with it was taken and kept.
    EXPECT_NE(Lines.back().find(" more datagrams came right after it"), std::string::npos) << Lines.back();
    EXPECT_NE(Lines.back().find(" are kept and shown in the list."), std::string::npos) << Lines.back();
    // Kept as it came, for Save and the list.
    TTaken Kept;
    ASSERT_TRUE(Desk->Kept().At(0, Kept));
    EXPECT_EQ(Desk->Record().Entries()[0].Kept, Kept.Number);
    EXPECT_EQ(Kept.Datagram, test::TrapDatagram([] {
                  test::TrapFields Fields;
                  Fields.Community = "press";
                  return Fields;
              }()));
    // Appended while it listened, the count after it, then ready again.
    const std::vector<std::string> Order(View.Said.begin(), View.Said.end());
    EXPECT_EQ(Order, (std::vector<std::string>{"busy", "append", "append to last", "not busy", "focus"}));
    EXPECT_EQ(View.Title, "Kerrowan");
    EXPECT_TRUE(View.Buttons[TButton::Receive].Enabled);
    EXPECT_EQ(View.Shown, Lines);
}

// A press ends soon after its datagram came, however long it could have
// waited: what kept coming afterwards is not read by it. Its title stops
// saying it listens as soon as the datagram is in.
TEST_F(DeskTest, APressEndsSoonAfterItsDatagram) {
    const auto Desk = MakeDesk(60000);
    std::atomic<int> SentWhileHeld{0};
    test::RepeatingSender Sender([this, &SentWhileHeld] {
        if (!test::UdpPortInUse(Port)) return;
        TrapTo()();
        ++SentWhileHeld;
    });
    Desk->ReceiveClick();
    const int Sent = SentWhileHeld;
    Sender.Stop();
    ASSERT_EQ(Desk->Record().Entries().size(), 1u);
    const TLines Lines = EntryLines(*Desk, 0);
    EXPECT_EQ(Lines[4], "Community: public");
    // A sender every 100 ms: a press that listened on would have counted it
    // for its whole minute.
    EXPECT_LT(Sent, 30) << "the press went on listening";
    EXPECT_FALSE(test::UdpPortInUse(Port));
    EXPECT_EQ(View.Title, "Kerrowan");
}

TEST_F(DeskTest, APressWithNothingSaysSoAfterItsWait) {
    const auto Desk = MakeDesk(300);
    Desk->ReceiveClick();
    ASSERT_EQ(Desk->Record().Entries().size(), 1u);
    const TLines Lines = EntryLines(*Desk, 0);
    ASSERT_EQ(Lines.size(), 3u);
    EXPECT_NE(Lines[0].find(": nothing"), std::string::npos);
    EXPECT_EQ(Lines[1], "Nothing...");
    EXPECT_EQ(Lines[2], "No datagram came to UDP port " + std::to_string(Port) + " within 300 ms.");
    EXPECT_EQ(Desk->Record().Entries()[0].Kept, 0u);
    EXPECT_EQ(Desk->Kept().Datagrams(), 0u);
}

// Another program holding the port is named at once, with its process
// and user.
TEST_F(DeskTest, APressOnAHeldPortSaysWhyAtOnce) {
    const test::PortHolder Holder(Port);
    // Were it to wait, it would wait a minute.
    const auto Desk = MakeDesk(60000);
    const auto Started = std::chrono::steady_clock::now();
    Desk->ReceiveClick();
    EXPECT_LT(std::chrono::steady_clock::now() - Started, std::chrono::seconds(30));
    ASSERT_EQ(Desk->Record().Entries().size(), 1u);
    const TLines Lines = EntryLines(*Desk, 0);
    ASSERT_GE(Lines.size(), 3u);
    EXPECT_EQ(Lines[1], "Nothing...");
    EXPECT_EQ(Lines[2].rfind("Cannot listen on UDP port " + std::to_string(Port) + ": " + SocketErrorText(TUDPBlockSocket::ErrAddressInUse), 0), 0u)
        << Lines[2];
#ifndef _WIN32
    // Under Wine the holder is a Linux process, which Windows does not see.
    EXPECT_NE(Lines[2].find("; it is held by python"), std::string::npos) << Lines[2];
    EXPECT_NE(Lines[2].find(", process "), std::string::npos) << Lines[2];
    if (geteuid() == 0) {
        EXPECT_TRUE(Lines[2].ends_with(", of user root")) << Lines[2];
    }
#endif
    EXPECT_EQ(View.Title, "Kerrowan");
}

// What real senders send, through a press: the heading, the nine lines,
// and what follows them, for each kind of datagram; nothing in a value can
// make a line of its own.
TEST_F(DeskTest, APressShowsWhatEachKindOfDatagramIs) {
    const std::string To = "127.0.0.1:" + std::to_string(Port);
    const auto Sent = [](std::vector<std::string> Args) { return [Args] { test::RunSnmpTrap(Args); }; };
    const auto Bytes = [this](std::string Payload) { return [To = Port, Payload] { test::SendUdp(To, Payload); }; };
    test::TrapFields Odd;
    Odd.Community = "\xEF\xB7\x90" "Source: 10.66.66.66";
    const struct {
        const char* Reason;
        std::function<void()> Send;
        std::string Came;       // what the heading says came
        std::string Community;  // the nine lines' fourth; empty: not looked at
        std::string Tenth;      // the start of the line after the nine; empty: none
        bool V3;                // SNMPv3 user and security lines follow
    } Cases[] = {
        {"an SNMPv2c trap from snmptrap, read by RFC 3584",
         Sent({"-v", "2c", "-c", "public", To, "", "1.3.6.1.6.3.1.1.5.3", "1.3.6.1.2.1.2.2.1.1.1", "i", "1"}),
         "SNMPv2c Trap linkDown", "Community: public",
         "An SNMPv2c Trap, read as SNMPv1 by RFC 3584; its snmpTrapOID is 1.3.6.1.6.3.1.1.5.3 (linkDown).", false},
        {"an inform from snmpinform", Sent({"-Ci", "-t", "0.1", "-r", "0", "-v", "2c", "-c", "public", To, "", "1.3.6.1.6.3.1.1.5.3"}),
         "SNMPv2c InformRequest linkDown", "Community: public", "An SNMPv2c InformRequest, read as SNMPv1 by RFC 3584",
         false},
        {"an SNMPv3 trap from snmptrap, with its user",
         Sent({"-v", "3", "-e", "0x8000000001020304", "-u", "kerrowan", "-l", "noAuthNoPriv", To, "", "1.3.6.1.6.3.1.1.5.1"}),
         "SNMPv3 Trap coldStart, noAuthNoPriv", "Community: ", "An SNMPv3 Trap, read as SNMPv1 by RFC 3584", true},
        {"an encrypted SNMPv3 trap of a user not set up",
         Sent({"-v", "3", "-e", "0x8000000001020304", "-u", "kerrowan", "-l", "authPriv", "-a", "SHA", "-A",
               "kerrowan-auth", "-x", "AES", "-X", "kerrowan-priv", To, "", "1.3.6.1.6.3.1.1.5.1"}),
         "SNMPv3 message, user not set up, not decrypted", "",
         "Not an SNMPv1 trap, nor a notification: an SNMPv3 message, its PDU not decrypted. Its ", true},
        {"hello world", Bytes("hello world"), "not SNMP", "",
         "Not an SNMPv1 trap, nor a notification: not an SNMP message. Its 11 bytes: 68 65 6C 6C 6F", false},
        {"a community that would break the line", Bytes(test::TrapDatagram(Odd)), "SNMPv1 Trap enterprise-specific 1",
         "Community: [hex] EF B7 90 53 6F 75 72 63 65 3A 20 31 30 2E 36 36 2E 36 36 2E 36 36", "", false},
    };
    const char* const Labels[] = {"Destination: ", "Source: ", "Enterprise: ", "Community: ", "Generic: ",
                                  "Specific: ",    "Seconds: ", "OID: ",        "Value: "};
    const auto Desk = MakeDesk();
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        {
            test::RepeatingSender Sender(Case.Send);
            Desk->ReceiveClick();
        }
        const TLines Shown = Desk->Record().Entries().back().Lines;
        ASSERT_GT(Shown.size(), 2u);
        EXPECT_NE(Shown[0].find(": " + Case.Came), std::string::npos) << Shown[0];
        // The nine lines for a trap or a notification; else "Nothing..." and what it is.
        const bool Nothing = Shown[1] == "Nothing...";
        const size_t Tenth = Nothing ? 2 : 10;
        ASSERT_GT(Shown.size(), Tenth + 1);
        EXPECT_EQ(Nothing, Case.Tenth.rfind("Not an SNMPv1 trap", 0) == 0);
        for (size_t Index = 0; !Nothing && Index < 9; ++Index) {
            EXPECT_EQ(Shown[Index + 1].rfind(Labels[Index], 0), 0u) << Shown[Index + 1];
        }
        if (!Case.Community.empty()) {
            EXPECT_EQ(Shown[4], Case.Community);
        }
        if (!Case.Tenth.empty()) {
            EXPECT_EQ(Shown[Tenth].rfind(Case.Tenth, 0), 0u) << Shown[Tenth];
        }
        if (Case.V3) {
            EXPECT_EQ(Shown[Tenth + 1].rfind("SNMPv3 user: kerrowan, ", 0), 0u) << Shown[Tenth + 1];
            EXPECT_NE(Shown[Tenth + 1].find(", engine ID 0x8000000001020304, engine boots "), std::string::npos);
        }
        if (std::string(Case.Reason).find("encrypted") != std::string::npos) {
            EXPECT_EQ(Shown[3].rfind("SNMPv3 user: kerrowan, authPriv, ", 0), 0u);
            EXPECT_EQ(Shown[4].rfind("SNMPv3 security: user kerrowan is not set up for engine 0x8000000001020304: nothing "
                                     "of the message was verified or decrypted. Add it with: kerrowan --add-v3-user "
                                     "kerrowan --engine-id 0x8000000001020304 --auth AUTH --priv PRIV",
                                     0),
                      0u)
                << Shown[4];
        }
    }
}

// An SNMPv1 trap from snmptrap: its heading, the nine lines, its up time and
// every binding, and, where the sender's next trap came in the moment after
// it, that count (a slow machine's sender may not send within it).
TEST_F(DeskTest, APressShowsTheNineLinesOfAnSnmpv1Trap) {
    const auto Desk = MakeDesk();
    {
        test::RepeatingSender Sender([To = "127.0.0.1:" + std::to_string(Port)] {
            test::RunSnmpTrap({"-v", "1", "-c", "kerrowan", To, "1.3.6.1.4.1.8072.9999", "192.0.2.7", "6", "3", "300",
                               "1.3.6.1.2.1.1.5.0", "s", "first binding", "1.3.6.1.2.1.1.6.0", "s", "second binding"});
        });
        Desk->ReceiveClick();
    }
    const TLines Shown = EntryLines(*Desk, 0);
    ASSERT_TRUE(Shown.size() == 13u || Shown.size() == 14u) << Shown.size();
    EXPECT_EQ(Shown[0].rfind("At ", 0), 0u);
    EXPECT_NE(Shown[0].find(": SNMPv1 Trap enterprise-specific 3 (snmpTrapOID 1.3.6.1.4.1.8072.9999.0.3 "), std::string::npos);
    EXPECT_NE(Shown[0].find(", from 127.0.0.1:"), std::string::npos);
    EXPECT_EQ(TLines(Shown.begin() + 1, Shown.begin() + 10),
              (TLines{"Destination: ", "Source: 192.0.2.7", "Enterprise: 1.3.6.1.4.1.8072.9999", "Community: kerrowan",
                      "Generic: 6", "Specific: 3", "Seconds: 300", "OID: 1.3.6.1.2.1.1.5.0", "Value: first binding"}));
    EXPECT_EQ(Shown[10], "Agent up time: 0 days 0 h 0 min 3.00 s");
    EXPECT_EQ(Shown[11], "Binding 1: 1.3.6.1.2.1.1.5.0 (sysName.0) = OCTET STRING: first binding");
    EXPECT_EQ(Shown[12], "Binding 2: 1.3.6.1.2.1.1.6.0 (sysLocation.0) = OCTET STRING: second binding");
    if (Shown.size() == 14u) {
        EXPECT_NE(Shown[13].find(" came right after it and "), std::string::npos) << Shown[13];
        EXPECT_EQ(Desk->Kept().Datagrams(), 1 + std::stoul(Shown[13])) << "what came right after it is kept";
    }
}

// Three traps in a burst: the first is shown, and the other two, which came
// while the press still listened, are counted and kept: in the list, and
// in what Save writes, as text and as a capture.
TEST_F(DeskTest, ABurstInOnePressShowsOneAndKeepsTheRest) {
    const auto Desk = MakeDesk();
    std::atomic<bool> Sent{false};
    test::RepeatingSender Sender([&] {
        if (Sent || !test::UdpPortInUse(Port)) return;
        for (const char* Community : {"first", "second", "third"}) TrapTo(Community)();
        Sent = true;
    });
    Desk->ReceiveClick();
    Sender.Stop();
    const TLines Shown = EntryLines(*Desk, 0);
    ASSERT_GT(Shown.size(), 10u);
    EXPECT_EQ(Shown[1], "Destination: ");
    EXPECT_EQ(Shown[4], "Community: first");
    EXPECT_EQ(Shown.back(), "2 more datagrams came right after it and are kept and shown in the list.");
    ASSERT_EQ(Desk->Kept().Datagrams(), 3u);
    EXPECT_EQ(Desk->Datagrams().Rows(), 3u);
    View.SaveAs = Root / "burst.txt";
    Desk->SaveClick();
    const std::string Text = FileText(Root / "burst.txt");
    for (const char* Community : {"first", "second", "third"})
        EXPECT_NE(Text.find(std::string("Community: ") + Community + "\n"), std::string::npos) << Community;
    View.SaveAs = Root / "burst.pcap";
    Desk->SaveClick();
    const std::string Capture = FileText(Root / "burst.pcap");
    for (const char* Community : {"first", "second", "third"})
        EXPECT_NE(Capture.find(Community), std::string::npos) << Community;
}

// A trap sent over IPv6 reaches a press, its sender told as IPv6 writes it.
TEST_F(DeskTest, AnIpv6SenderReachesAPress) {
    const auto Desk = MakeDesk();
    {
        test::RepeatingSender Sender([To = "udp6:[::1]:" + std::to_string(Port)] {
            test::RunSnmpTrap({"-v", "2c", "-c", "six", To, "", "1.3.6.1.6.3.1.1.5.4"});
        });
        Desk->ReceiveClick();
    }
    const TLines Shown = EntryLines(*Desk, 0);
    ASSERT_GT(Shown.size(), 10u);
    EXPECT_NE(Shown[0].find(": SNMPv2c Trap linkUp, from [::1]:"), std::string::npos) << Shown[0];
    EXPECT_EQ(Shown[2], "Source: 0.0.0.0");
    EXPECT_EQ(Shown[4], "Community: six");
}

// Keep listening: the buttons and title while on, every datagram shown as
// the timer takes it, those beyond a batch counted, and Stop.
TEST_F(DeskTest, KeepListeningShowsEachDatagramCountsTheRestAndStops) {
    const auto Desk = MakeDesk();
    Desk->KeepListeningClick();
    ASSERT_TRUE(Desk->KeepingOn());
    EXPECT_EQ(View.Buttons[TButton::Keep], (TButtonFace{"&Stop", true}));
    EXPECT_FALSE(View.Buttons[TButton::Receive].Enabled);
    EXPECT_EQ(View.TimerMs, TDesk::BatchMs);
    EXPECT_EQ(View.Title.rfind("Kerrowan - listening on UDP port " + std::to_string(Port) + " since ", 0), 0u) << View.Title;
    const size_t Sent = TWindowBatches::MaxWaiting + 5;
    for (size_t Index = 0; Index < Sent; ++Index) TrapTo("kept")();
    for (int Tick = 0; Tick < 3000 && Desk->Listened().Shown + Desk->Listened().NotShown < Sent; ++Tick) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (Tick % 25 == 0) Desk->Tick();
    }
    Desk->KeepListeningClick();
    EXPECT_FALSE(Desk->KeepingOn());
    EXPECT_EQ(Desk->Listened().Shown + Desk->Listened().NotShown, Sent);
    EXPECT_GE(Desk->Listened().Shown, TWindowBatches::MaxWaiting);
    EXPECT_EQ(View.TimerMs, 0);
    EXPECT_EQ(View.Title, "Kerrowan");
    EXPECT_EQ(View.Buttons[TButton::Keep], (TButtonFace{"&Keep listening", true}));
    EXPECT_TRUE(View.Buttons[TButton::Receive].Enabled);
    size_t NotShownSaid = 0;
    for (const TRecordEntry& Entry : Desk->Record().Entries())
        if (Entry.Lines.size() == 1 && Entry.Lines[0].find("not shown here: ") != std::string::npos) ++NotShownSaid;
    EXPECT_EQ(NotShownSaid > 0, Desk->Listened().NotShown > 0);
    // Every one kept, shown or not; the session opened and closed with lines of its own.
    EXPECT_EQ(Desk->Kept().Datagrams(), Sent);
    const TLines Opening = EntryLines(*Desk, 0), Closing = Desk->Record().Entries().back().Lines;
    EXPECT_EQ(Opening[0].rfind("Keep listening on UDP port " + std::to_string(Port) + " since ", 0), 0u) << Opening[0];
    ASSERT_EQ(Closing.size(), 1u);
    EXPECT_EQ(Closing[0].rfind("Kept listening from ", 0), 0u) << Closing[0];
    EXPECT_NE(Closing[0].find(": 55 datagrams taken, " + std::to_string(Desk->Listened().Shown) + " shown, 55 still kept, "),
              std::string::npos)
        << Closing[0];
    EXPECT_NE(Closing[0].find(", 0 passed over, 0 answered."), std::string::npos) << Closing[0];
    // What the window shows is what the record keeps.
    TLines Kept;
    for (const TRecordEntry& Entry : Desk->Record().Entries()) Kept.insert(Kept.end(), Entry.Lines.begin(), Entry.Lines.end());
    EXPECT_EQ(View.Shown, Kept);
}

#ifndef _WIN32
// A flood through Keep listening, saved as a capture file: tshark reads as
// many packets as the session's last line says it kept.
TEST_F(DeskTest, AFloodKeptIsSavedWhole) {
    const auto Desk = MakeDesk();
    Desk->KeepListeningClick();
    ASSERT_TRUE(Desk->KeepingOn());
    TUDPBlockSocket Flooder;
    test::OpenAndBind(Flooder, "127.0.0.1", "0");
    const std::string Trap = test::TrapDatagram({});
    for (int Index = 0; Index < 3000; ++Index) Flooder.SendTo("127.0.0.1", Port, Trap);
    // Taken in batches, as the window's timer takes them, until the port is quiet.
    for (uint64_t Before = ~uint64_t{0}; Before != Desk->Kept().Datagrams();) {
        Before = Desk->Kept().Datagrams();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Desk->Tick();
    }
    Desk->KeepListeningClick();
    const std::string Closing = View.Shown.back();
    const size_t Kept = Desk->Kept().Datagrams();
    EXPECT_NE(Closing.find(" datagrams taken, "), std::string::npos) << Closing;
    EXPECT_NE(Closing.find(" shown, " + Counted(Kept) + " still kept, "), std::string::npos) << Closing;
    EXPECT_GT(Kept, TWindowBatches::MaxWaiting) << "too few came through to be more than one batch";
    View.SaveAs = Root / "flood.pcap";
    Desk->SaveClick();
    ASSERT_TRUE(View.Warnings.empty()) << View.Warnings.front();
    int Status = -1;
    const std::string Read =
        test::ProgramOutput("tshark", {"-n", "-r", PathText(Root / "flood.pcap"), "-T", "fields", "-e", "frame.number"}, &Status);
    EXPECT_EQ(Status, 0);
    EXPECT_EQ(static_cast<size_t>(std::count(Read.begin(), Read.end(), '\n')), Kept);
}
#endif

// A capture saved is opened again as the datagrams it holds, with their
// senders, destinations and times, read with the users set up (an SNMPv3
// trap decrypted, never answered), into what is kept and the list, and the
// capture's account said; what cannot be opened says why.
TEST_F(DeskTest, ACaptureSavedIsOpenedAgainWithItsDatagramsAndAccount) {
    std::ostringstream Out, Err;
    std::vector<std::string> Secrets = {"capture-auth", "capture-priv"};
    const auto Answer = [&Secrets](const std::string&, std::string& Secret) {
        if (Secrets.empty()) return false;
        Secret = Secrets.front();
        Secrets.erase(Secrets.begin());
        return true;
    };
    ASSERT_EQ(*AnswerUserCommand({"--add-v3-user", "u4", "--auth", "SHA", "--priv", "AES"}, Answer, Out, Err), 0) << Err.str();
    std::vector<TTaken> Sent;
    {
        const auto Desk = MakeDesk();
        Desk->KeepListeningClick();
        ASSERT_TRUE(Desk->KeepingOn());
        TrapTo("first")();
        TrapTo("second")();
        ASSERT_EQ(test::RunSnmpTrap({"-v", "3", "-e", "0x8000000001020304", "-u", "u4", "-l", "authPriv", "-a", "SHA", "-A",
                                     "capture-auth", "-x", "AES", "-X", "capture-priv", "127.0.0.1:" + std::to_string(Port), "",
                                     "1.3.6.1.6.3.1.1.5.3"}),
                  0);
        for (int Wait = 0; Wait < 500 && Desk->Kept().Datagrams() < 3; ++Wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Desk->Tick();
        }
        Desk->KeepListeningClick();
        ASSERT_EQ(Desk->Kept().Datagrams(), 3u);
        for (size_t Index = 0; Index < 3; ++Index) {
            Sent.emplace_back();
            ASSERT_TRUE(Desk->Kept().At(Index, Sent.back()));
        }
        View.SaveAs = Root / "saved.pcap";
        Desk->SaveClick();
        ASSERT_TRUE(View.Warnings.empty()) << View.Warnings.front();
    }
    View.Shown.clear();
    const auto Desk = MakeDesk();
    View.OpenThis = Root / "saved.pcap";
    Desk->Command(TCommand::OpenCapture, TFocus::Other);
    EXPECT_TRUE(Desk->ReadingACapture());
    EXPECT_EQ(View.Buttons[TButton::Keep].Text, "&Stop");
    EXPECT_FALSE(View.Buttons[TButton::Receive].Enabled) << "no press while a capture is read";
    EXPECT_TRUE(View.ListShown) << "its datagrams are the list's";
    for (int Wait = 0; Wait < 1000 && Desk->ReadingACapture(); ++Wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Desk->Tick();
    }
    ASSERT_FALSE(Desk->ReadingACapture());
    EXPECT_EQ(View.Shown.back(), "Read saved.pcap: 3 packets, 3 SNMP datagrams to UDP port " + std::to_string(Port) + ".");
    EXPECT_EQ(View.Buttons[TButton::Keep].Text, "&Keep listening");
    ASSERT_EQ(Desk->Kept().Datagrams(), 3u);
    for (size_t Index = 0; Index < 3; ++Index) {
        SCOPED_TRACE(Index);
        TTaken Read;
        ASSERT_TRUE(Desk->Kept().At(Index, Read));
        EXPECT_EQ(Read.Datagram, Sent[Index].Datagram);
        EXPECT_EQ(Read.Sender.Text(), Sent[Index].Sender.Text());
        EXPECT_EQ(Read.Sender.Port, Sent[Index].Sender.Port);
        EXPECT_EQ(Read.Local.Text(), Sent[Index].Local.Text());
        EXPECT_EQ(Read.Local.Port, Port);
        // A capture keeps microseconds.
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(Read.At.time_since_epoch()),
                  std::chrono::duration_cast<std::chrono::microseconds>(Sent[Index].At.time_since_epoch()));
    }
    const std::string Lines = Desk->RowsText({2});
    EXPECT_NE(Lines.find("SNMPv3 security: authentication verified (HMAC-SHA-96), decrypted (AES-128)"), std::string::npos)
        << Lines;
    // What cannot be opened says so, and nothing is read.
    View.OpenThis = Root / "none.pcap";
    Desk->Command(TCommand::OpenCapture, TFocus::Other);
    EXPECT_FALSE(Desk->ReadingACapture());
    EXPECT_EQ(View.Shown.back(), "Not read: " + PathText(Root / "none.pcap") + ": there is no such file.");
    EXPECT_EQ(View.OpenStartedIn, Root) << "the next dialog starts where the last capture was";
}

// A capture larger than what is kept keeps its newest, as Keep listening
// does, and says how many of its datagrams went.
TEST_F(DeskTest, ACaptureLargerThanWhatIsKeptKeepsItsNewest) {
    std::vector<TCapturedDatagram> Packets;
    std::vector<std::string> Traps;
    for (const char* Community : {"oldest", "middle", "newest"}) {
        test::TrapFields Fields;
        Fields.Community = Community;
        Traps.push_back(test::TrapDatagram(Fields));
    }
    for (const std::string& Trap : Traps)
        Packets.push_back({Trap, TAddress::FromText("192.0.2.7", 40000), TAddress::FromText("192.0.2.1", Port),
                           std::chrono::system_clock::now()});
    std::ofstream(Root / "three.pcap", std::ios::binary) << CaptureFile(Packets);
    const auto Desk = MakeDesk(2000, 2);
    Desk->OpenCapture(Root / "three.pcap");
    for (int Wait = 0; Wait < 1000 && Desk->ReadingACapture(); ++Wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Desk->Tick();
    }
    EXPECT_EQ(View.Shown.back(), "Read three.pcap: 3 packets, 3 SNMP datagrams to UDP port " + std::to_string(Port) +
                                     ". 2 of its datagrams are kept; the 1 oldest were let go for room (past what "
                                     "Kerrowan keeps).");
    ASSERT_EQ(Desk->Kept().Datagrams(), 2u);
    TTaken Oldest;
    ASSERT_TRUE(Desk->Kept().At(0, Oldest));
    EXPECT_EQ(Oldest.Datagram, Traps[1]);
}

#ifndef _WIN32
// What tcpdump caught of net-snmp's traps and inform, on the loopback and
// on every interface (Linux cooked captures v1 and v2), and the same made
// pcapng and nanosecond pcap by editcap: each opened reads as many
// datagrams from the same senders as tshark reads of the file, and the
// SNMPv3 trap is decrypted with the user set up.
TEST_F(DeskTest, CapturesOfTcpdumpAreReadAsTsharkReadsThem) {
    if (geteuid() != 0) GTEST_SKIP() << "tcpdump captures only as root";
    std::ostringstream Out, Err;
    std::vector<std::string> Secrets = {"tcpdump-auth", "tcpdump-priv"};
    const auto Answer = [&Secrets](const std::string&, std::string& Secret) {
        if (Secrets.empty()) return false;
        Secret = Secrets.front();
        Secrets.erase(Secrets.begin());
        return true;
    };
    ASSERT_EQ(*AnswerUserCommand({"--add-v3-user", "u5", "--auth", "SHA-256", "--priv", "AES"}, Answer, Out, Err), 0) << Err.str();
    const std::string Filter = "udp dst port " + std::to_string(Port);
    const struct {
        const char* Name;
        std::vector<std::string> Link;
    } Caught[] = {{"lo.pcap", {"-i", "lo"}}, {"any.pcap", {"-i", "any"}}, {"any-v1.pcap", {"-i", "any", "-y", "LINUX_SLL"}}};
    std::vector<std::unique_ptr<test::ChildProgram>> Dumps;
    for (const auto& Capture : Caught) {
        std::vector<std::string> Args = Capture.Link;
        for (const char* Word : {"-U", "-n", "-c", "5", "-w"}) Args.push_back(Word);
        Args.push_back(PathText(Root / Capture.Name));
        Args.push_back(Filter);
        Dumps.push_back(std::make_unique<test::ChildProgram>("/usr/bin/tcpdump", Args));
    }
    // Each has begun once its file has its header.
    for (const auto& Capture : Caught)
        for (int Wait = 0; Wait < 500 && (!fs::exists(Root / Capture.Name) || fs::file_size(Root / Capture.Name) < 24); ++Wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string To = "127.0.0.1:" + std::to_string(Port);
    EXPECT_EQ(test::RunSnmpTrap({"-v", "2c", "-c", "tcpdump", To, "", "1.3.6.1.6.3.1.1.5.3"}), 0);
    EXPECT_EQ(test::RunSnmpTrap({"-v", "1", "-c", "public", To, "1.3.6.1.4.1.8072.2.3", "127.0.0.1", "2", "0", ""}), 0);
    EXPECT_EQ(test::RunSnmpTrap({"-v", "3", "-e", "0x80000000010203040506", "-u", "u5", "-l", "authPriv", "-a", "SHA-256", "-A",
                                 "tcpdump-auth", "-x", "AES", "-X", "tcpdump-priv", To, "", "1.3.6.1.6.3.1.1.5.4"}),
              0);
    // An inform no one answers: sent once, given up after a second.
    test::RunSnmpTrap({"-Ci", "-r", "0", "-t", "1", "-v", "2c", "-c", "public", To, "", "1.3.6.1.6.3.1.1.5.1"});
    EXPECT_EQ(test::RunSnmpTrap({"-v", "2c", "-c", "six", "udp6:[::1]:" + std::to_string(Port), "", "1.3.6.1.6.3.1.1.5.2"}), 0);
    for (const auto& Dump : Dumps) EXPECT_EQ(Dump->Wait(), 0);
    std::vector<std::string> Files;
    for (const auto& Capture : Caught) Files.push_back(Capture.Name);
    for (const auto& [From, Made, Format] : {std::tuple{"lo.pcap", "lo.pcapng", "pcapng"}, {"any.pcap", "any-ns.pcap", "nsecpcap"},
                                             {"any-v1.pcap", "any-v1.pcapng", "pcapng"}}) {
        int Status = -1;
        test::ProgramOutput("editcap", {"-F", Format, PathText(Root / From), PathText(Root / Made)}, &Status);
        ASSERT_EQ(Status, 0) << Made;
        Files.push_back(Made);
    }
    for (const std::string& File : Files) {
        SCOPED_TRACE(File);
        int Status = -1;
        const std::string Seen = test::ProgramOutput(
            "tshark", {"-n", "-r", PathText(Root / File), "-T", "fields", "-E", "separator=,", "-e", "ip.src", "-e", "ipv6.src"},
            &Status);
        ASSERT_EQ(Status, 0);
        std::vector<std::string> TsharkSenders;
        std::istringstream Lines(Seen);
        for (std::string Line; std::getline(Lines, Line);) TsharkSenders.push_back(Line.front() == ',' ? Line.substr(1) : Line.substr(0, Line.find(',')));
        View.Shown.clear();
        const auto Desk = MakeDesk();
        Desk->OpenCapture(Root / File);
        for (int Wait = 0; Wait < 1000 && Desk->ReadingACapture(); ++Wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Desk->Tick();
        }
        EXPECT_EQ(View.Shown.back(), "Read " + File + ": 5 packets, 5 SNMP datagrams to UDP port " + std::to_string(Port) + ".");
        std::vector<std::string> Senders;
        for (size_t Index = 0; Index < Desk->Kept().Datagrams(); ++Index) {
            TTaken Read;
            ASSERT_TRUE(Desk->Kept().At(Index, Read));
            Senders.push_back(Read.Sender.Text());
        }
        EXPECT_EQ(Senders, TsharkSenders);
        const std::string Lines3 = Desk->RowsText({2});
        EXPECT_NE(Lines3.find("decrypted (AES-128)"), std::string::npos) << Lines3;
        EXPECT_NE(Lines3.find("linkUp"), std::string::npos) << Lines3;
    }
}
#endif

// Listen, Port... moves where a press and Keep listening listen, says so,
// and is remembered for the next start (where the trap port is the
// default, so choosing it forgets the choice); About says the version and
// where the settings and MIB files are; Quit closes the window.
TEST_F(DeskTest, APortChosenInTheWindowIsUsedAndRemembered) {
    const auto Desk = MakeDesk();
    const uint16_t Other = test::FreeUdpPort();
    View.PortToChoose = Other;
    Desk->Command(TCommand::Port, TFocus::Other);
    EXPECT_EQ(View.PortAskedWith, Port);
    EXPECT_EQ(View.Shown.back(), "From now on Kerrowan listens on UDP port " + std::to_string(Other) +
                                     "; remembered for its next start (kerrowan --port N chooses for one run).");
    std::string Problem;
    EXPECT_EQ(ReadListenPort(SettingsFolder(), Problem), Other);
    EXPECT_EQ(Problem, "");
    EXPECT_EQ(ListeningPlaceOf(ReadCommandLine({})).Port, Other) << "the next start listens there";
    EXPECT_EQ(ListeningPlaceOf(ReadCommandLine({"--port", "1162"})).Port, 1162) << "unless the command line says otherwise";
    {
        test::RepeatingSender Sender([To = Other] { test::SendUdp(To, test::TrapDatagram({})); });
        Desk->ReceiveClick();
    }
    ASSERT_FALSE(Desk->Record().Entries().empty());
    EXPECT_NE(EntryLines(*Desk, Desk->Record().Entries().size() - 1).front().find("SNMPv1 Trap"), std::string::npos);
    Desk->KeepListeningClick();
    ASSERT_TRUE(Desk->KeepingOn());
    EXPECT_NE(View.Shown.back().find("UDP port " + std::to_string(Other)), std::string::npos) << View.Shown.back();
    // Not while it listens.
    View.PortAskedWith = 0;
    Desk->Command(TCommand::Port, TFocus::Other);
    EXPECT_EQ(View.PortAskedWith, 0);
    EXPECT_FALSE(MenuBar(Desk->MenuState())[1].Items[3].Enabled);
    Desk->KeepListeningClick();
    // A setting that cannot be read is never written over: the port is
    // used for this run, and why it was not remembered is said.
    const std::string Unreadable(100, '9');
    std::ofstream(SettingsFolder() / "port", std::ios::binary) << Unreadable;
    View.PortToChoose = 1163;
    Desk->Command(TCommand::Port, TFocus::Other);
    EXPECT_NE(View.Shown.back().find("UDP port 1163; it could not be remembered for its next start: "), std::string::npos)
        << View.Shown.back();
    EXPECT_EQ(FileText(SettingsFolder() / "port"), Unreadable);
    fs::remove(SettingsFolder() / "port");
    View.PortToChoose = TListeningPlace::TrapPort;
    Desk->Command(TCommand::Port, TFocus::Other);
    EXPECT_EQ(ReadListenPort(SettingsFolder(), Problem), 0) << "the trap port is no choice to remember";

    Desk->Command(TCommand::About, TFocus::Other);
    ASSERT_EQ(View.Told.size(), 1u);
    EXPECT_EQ(View.Told[0].rfind(std::string("About Kerrowan: Kerrowan ") + KERROWAN_VERSION + "\n", 0), 0u) << View.Told[0];
    EXPECT_NE(View.Told[0].find(PathText(SettingsFolder())), std::string::npos);
    EXPECT_NE(View.Told[0].find(PathText(SettingsFolder() / "mibs")), std::string::npos);
    Desk->Command(TCommand::Quit, TFocus::Other);
    EXPECT_EQ(View.Closed, 1);
}

// Closing with datagrams kept that no Save wrote asks first: Cancel keeps
// the window, Save closes once they are saved, and what was saved is not
// asked about again.
TEST_F(DeskTest, ClosingWithDatagramsNeverSavedAsksFirst) {
    const auto Desk = MakeDesk();
    EXPECT_TRUE(Desk->MayClose()) << "nothing kept: nothing to ask";
    EXPECT_TRUE(View.Asked.empty());
    Desk->KeepListeningClick();
    TrapTo("one")();
    TrapTo("two")();
    for (int Wait = 0; Wait < 500 && Desk->Kept().Datagrams() < 2; ++Wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Desk->KeepListeningClick();
    ASSERT_EQ(Desk->NeverSaved(), 2u);
    View.CloseChoice = TCloseChoice::Cancel;
    EXPECT_FALSE(Desk->MayClose());
    ASSERT_EQ(View.Asked.size(), 1u);
    EXPECT_EQ(View.Asked[0], "2 datagrams kept were never saved, and will be gone once the window closes. Save them first?");
    View.CloseChoice = TCloseChoice::Save;
    View.SaveAs.clear();  // the Save dialog cancelled: nothing saved, no closing
    EXPECT_FALSE(Desk->MayClose());
    View.SaveAs = Root / "before-closing.pcap";
    EXPECT_TRUE(Desk->MayClose());
    EXPECT_TRUE(fs::exists(Root / "before-closing.pcap"));
    EXPECT_EQ(Desk->NeverSaved(), 0u);
    View.Asked.clear();
    EXPECT_TRUE(Desk->MayClose());
    EXPECT_TRUE(View.Asked.empty()) << "saved: nothing to ask";
    View.CloseChoice = TCloseChoice::Discard;
    {
        test::RepeatingSender Sender(TrapTo("three"));
        Desk->ReceiveClick();
    }
    EXPECT_TRUE(Desk->MayClose());
    EXPECT_EQ(View.Asked.size(), 1u);
}

// Each session's closing line counts its own datagrams: a second session
// in a store its first filled counts none of the first's as its own let
// go, and one that passes the bound says how many of its own went.
TEST_F(DeskTest, EachSessionsAccountIsItsOwn) {
    const auto Desk = MakeDesk(2000, 100);
    TUDPBlockSocket Flooder;
    test::OpenAndBind(Flooder, "127.0.0.1", "0");
    const std::string Trap = test::TrapDatagram({});
    // Count datagrams through a session of their own, all taken before it stops.
    const auto Session = [&](uint64_t Count) {
        const uint64_t Until = Desk->Kept().NextNumber() + Count;
        Desk->KeepListeningClick();
        for (uint64_t Index = 0; Index < Count; ++Index) Flooder.SendTo("127.0.0.1", Port, Trap);
        for (int Wait = 0; Wait < 1000 && Desk->Kept().NextNumber() < Until; ++Wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Desk->Tick();
        Desk->KeepListeningClick();
        return View.Shown.back();
    };
    const std::string First = Session(60);
    EXPECT_NE(First.find(": 60 datagrams taken, "), std::string::npos) << First;
    EXPECT_NE(First.find(" shown, 60 still kept, "), std::string::npos) << First;
    const std::string Second = Session(60);
    EXPECT_NE(Second.find(": 60 datagrams taken, "), std::string::npos) << Second;
    EXPECT_NE(Second.find(" shown, 60 still kept, "), std::string::npos)
        << Second << "\nthe first session's datagrams let go are none of the second's";
    EXPECT_GT(Desk->Kept().Forgotten(), 0u) << "the first session's went for room";
    const uint64_t Third = Desk->Kept().NextNumber();
    const std::string Big = Session(150);
    const TKept::TSince Mine = Desk->Kept().Since(Third);
    EXPECT_EQ(Mine.Kept, 100u) << "the bound is a hundred datagrams";
    EXPECT_EQ(Mine.Kept + Mine.LetGo, 150u);
    EXPECT_NE(Big.find(": 150 datagrams taken, "), std::string::npos) << Big;
    EXPECT_NE(Big.find(" shown, " + Counted(Mine.Kept) + " still kept, " + Counted(Mine.LetGo) + " let go for room"),
              std::string::npos)
        << Big;
}

TEST_F(DeskTest, KeepListeningOnAHeldPortSaysWhyAndStaysOff) {
    TUDPBlockSocket Holder;
    test::OpenAndBind(Holder, "0.0.0.0", std::to_string(Port));
    const auto Desk = MakeDesk();
    Desk->KeepListeningClick();
    EXPECT_FALSE(Desk->KeepingOn());
    EXPECT_EQ(View.TimerMs, 0);
    ASSERT_EQ(Desk->Record().Entries().size(), 1u);
    EXPECT_EQ(EntryLines(*Desk, 0)[1], "Nothing...");
    EXPECT_EQ(View.Buttons[TButton::Keep], (TButtonFace{"&Keep listening", true}));
}

// A record longer than the window keeps its last attempts, says so once,
// and takes the oldest out of the window as new ones come.
TEST_F(DeskTest, ALongRecordKeepsItsLastAttemptsAndTheWindowFollows) {
    const auto Desk = MakeDesk();
    for (size_t Index = 0; Index < TRecord::MaxEntries + 20; ++Index)
        Desk->AppendLines({"Nothing...", "attempt " + std::to_string(Index)});
    EXPECT_LE(Desk->Record().Entries().size(), TRecord::MaxEntries);
    EXPECT_EQ(std::count(View.Shown.begin(), View.Shown.end(), TRecord::DroppedLine()), 1);
    EXPECT_EQ(View.Shown.back(), "attempt " + std::to_string(TRecord::MaxEntries + 19));
    TLines Kept;
    for (const TRecordEntry& Entry : Desk->Record().Entries()) Kept.insert(Kept.end(), Entry.Lines.begin(), Entry.Lines.end());
    EXPECT_EQ(View.Shown, Kept);
}

// Clear empties the record, Undo clear (the button, or Ctrl+Z) brings it
// back until the next receive, and the button says which it does.
TEST_F(DeskTest, ClearIsUndoneUntilTheNextReceive) {
    const auto Desk = MakeDesk(300);
    Desk->AppendLines({"Nothing...", "first"});
    Desk->AppendLines({"Nothing...", "second"});
    const std::vector<std::string> Before = View.Shown;
    Desk->ClearClick();
    EXPECT_TRUE(View.Shown.empty());
    EXPECT_EQ(View.Buttons[TButton::Clear].Text, "Und&o clear");
    Desk->UndoKey();
    EXPECT_EQ(View.Shown, Before);
    EXPECT_EQ(View.Buttons[TButton::Clear].Text, "C&lear");
    Desk->ClearClick();
    Desk->ClearClick();
    EXPECT_EQ(View.Shown, Before) << "the button undoes as Ctrl+Z does";
    Desk->ClearClick();
    Desk->ReceiveClick();
    EXPECT_EQ(View.Buttons[TButton::Clear].Text, "C&lear");
    Desk->UndoKey();
    EXPECT_EQ(std::count(View.Shown.begin(), View.Shown.end(), "second"), 0) << "Undo brought back what a receive let go";
}

// Save writes the record as text or as a capture file (by the name's
// extension, else by the kind chosen), for this user alone; it says why
// when it cannot, and keeps the record.
TEST_F(DeskTest, SaveWritesWhatWasChosenAndSaysWhyWhenItCannot) {
    const struct {
        const char* Name;
        bool Chosen;
        bool Capture;
    } Kinds[] = {{"r.pcap", false, true}, {"r.txt", true, false}, {"r", true, true}, {"r", false, false}, {"r.log", true, true}};
    for (const auto& Kind : Kinds) {
        EXPECT_EQ(TDesk::SavesCapture(Kind.Name, Kind.Chosen), Kind.Capture) << Kind.Name;
    }

    const auto Desk = MakeDesk();
    Desk->AppendLines({"Nothing...", "No datagram came"});
    // To an address of the loopback's other than 127.0.0.1, so that where
    // each came is what the system told, not a guess.
    for (const std::string Target : {"127.0.0.2", "udp6:[::1]"}) {
        const std::string To = Target + ":" + std::to_string(Port);
        test::RepeatingSender Sender([To] { test::RunSnmpTrap({"-v", "2c", "-c", "saved", To, "", "1.3.6.1.6.3.1.1.5.3"}); });
        Desk->ReceiveClick();
    }
    View.SaveAs.clear();
    Desk->SaveClick();
    EXPECT_TRUE(View.Warnings.empty()) << "a cancelled Save said something";
    View.SaveAs = Root / "record.txt";
    View.Said.clear();
    Desk->SaveClick();
    EXPECT_TRUE(View.Warnings.empty());
    EXPECT_EQ(View.Said.back(), "focus") << "the keyboard is left nowhere after Save";
    // Every entry of the record as it shows it, and the lines of every
    // datagram kept, those a press took right after its own among them.
    const std::string Saved = FileText(Root / "record.txt");
    size_t From = 0;
    for (const TRecordEntry& Entry : Desk->Record().Entries()) {
        std::string Text;
        for (const std::string& Line : Entry.Lines) Text += Line + "\n";
        const size_t At = Saved.find(Text, From);
        ASSERT_NE(At, std::string::npos) << Text;
        From = At + Text.size();
    }
    size_t Headings = Saved.rfind("At ", 0) == 0 ? 1 : 0;
    for (size_t At = Saved.find("\n\nAt "); At != std::string::npos; At = Saved.find("\n\nAt ", At + 1)) ++Headings;
    EXPECT_EQ(Headings, Desk->Kept().Datagrams());
    View.SaveAs = Root / "record";
    View.CaptureChosen = true;
    Desk->SaveClick();
    const std::string Capture = FileText(Root / "record");
    ASSERT_GE(Capture.size(), 24u);
    EXPECT_EQ(Capture.substr(0, 4), std::string("\xD4\xC3\xB2\xA1", 4));
    TTaken First;
    ASSERT_TRUE(Desk->Kept().At(0, First));
    EXPECT_NE(Capture.find(First.Datagram), std::string::npos);
#ifndef _WIN32
    // Each datagram from its true sender to where it came, as tshark reads
    // it (the Windows window's own test reads its capture so).
    int Status = -1;
    const std::string Read = test::ProgramOutput(
        "tshark", {"-n", "-r", PathText(Root / "record"), "-d", "udp.port==" + std::to_string(Port) + ",snmp", "-T", "fields",
                   "-e", "ip.src", "-e", "ip.dst", "-e", "ipv6.src",
                   "-e", "ipv6.dst", "-e", "udp.dstport", "-e", "snmp.community"},
        &Status);
    EXPECT_EQ(Status, 0);
    const std::string To = "\t" + std::to_string(Port) + "\tsaved";
    std::istringstream Rows(Read);
    std::set<std::string> Seen;
    size_t Count = 0;
    for (std::string Row; std::getline(Rows, Row); ++Count) Seen.insert(Row);
    EXPECT_EQ(Seen, (std::set<std::string>{"127.0.0.1\t127.0.0.2\t\t" + To, "\t\t::1\t::1" + To}));
    EXPECT_EQ(Count, Desk->Kept().Datagrams());
#endif
    View.SaveAs = Root / "no" / "such" / "folder" / "record.txt";
    Desk->SaveClick();
    ASSERT_EQ(View.Warnings.size(), 1u);
    EXPECT_EQ(View.Warnings[0].rfind("The record was not saved: ", 0), 0u) << View.Warnings[0];
    EXPECT_NE(View.Warnings[0].find("folder"), std::string::npos) << View.Warnings[0];
    EXPECT_EQ(Desk->Record().Entries().size(), 3u);
}

// The list beside the record: Ctrl+D opens and closes it, typing in the
// filter opens it; a chosen row shows its lines and bytes and brings its
// lines in the record into view; the context menu's narrowing, Copy and
// Save act on the rows chosen.
TEST_F(DeskTest, TheListIsFilteredAndItsRowsShownCopiedAndSaved) {
    const auto Desk = MakeDesk();
    Desk->KeepListeningClick();
    ASSERT_TRUE(Desk->KeepingOn());
    for (const std::string Community : {"alpha", "beta", "gamma"}) TrapTo(Community)();
    test::SendUdp(Port, "not SNMP at all");
    for (int Tick = 0; Tick < 3000 && Desk->Kept().Datagrams() < 4; ++Tick)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Desk->Tick();
    Desk->KeepListeningClick();
    ASSERT_EQ(Desk->Kept().Datagrams(), 4u);

    Desk->ListKey();
    EXPECT_TRUE(View.ListShown && Desk->ListOpen());
    Desk->ListKey();
    EXPECT_FALSE(View.ListShown);
    Desk->FilterTyped("COMMUNITY: BETA");
    EXPECT_TRUE(View.ListShown) << "typing a filter opens the list";
    ASSERT_TRUE(Desk->Datagrams().AwaitScanned(30000));
    ASSERT_EQ(Desk->Datagrams().Rows(), 1u);
    View.RunPosted();
    EXPECT_EQ(View.Narrowing, "1 of 4 datagrams match.") << "the filter says how many match";

    Desk->RowChosen(0);
    TTaken Beta;
    ASSERT_TRUE(Desk->Kept().At(1, Beta));
    EXPECT_EQ(View.Detail.Number, Beta.Number);
    EXPECT_EQ(View.Detail.Lines, KeptLines(Beta));
    EXPECT_EQ(View.Detail.Dump, HexDump(Beta.Datagram));
    // Where the record shows it: the line its entry starts at.
    ASSERT_LT(View.RecordLine, View.Shown.size());
    EXPECT_EQ(View.Shown[View.RecordLine], KeptLines(Beta)[0]);
    EXPECT_EQ(View.Shown[View.RecordLine + 4], "Community: beta");

    Desk->CopyRows({0});
    EXPECT_EQ(View.Clipboard, Desk->RowsText({0}));
    EXPECT_NE(View.Clipboard.find("Community: beta\n"), std::string::npos) << View.Clipboard;
    EXPECT_EQ(View.Clipboard.find("alpha"), std::string::npos) << View.Clipboard;

    // Every datagram again, its filter's box emptied; then one sender's
    // only: all four came from its address, each from a port of its own.
    Desk->EveryDatagram();
    EXPECT_EQ(View.FilterText, "");
    EXPECT_EQ(Desk->Datagrams().Rows(), 4u);
    Desk->OnlySenderOf(3);
    EXPECT_NE(View.Narrowing.find(" datagrams match"), std::string::npos) << View.Narrowing;
    ASSERT_TRUE(Desk->Datagrams().AwaitScanned(30000));
    View.RunPosted();
    EXPECT_EQ(Desk->Datagrams().Rows(), 4u);
    EXPECT_EQ(View.Narrowing, "4 of 4 datagrams match. Only datagrams from 127.0.0.1.") << "how many, once it has gone through them";
    Desk->OnlyTrapOf(0);
    ASSERT_TRUE(Desk->Datagrams().AwaitScanned(30000));
    View.RunPosted();
    EXPECT_EQ(Desk->Datagrams().Rows(), 3u) << "the three traps, not what is not SNMP";
    TDatagramRow Trap;
    ASSERT_TRUE(Desk->Datagrams().Row(0, Trap));
    EXPECT_EQ(View.Narrowing, "3 of 4 datagrams match. Only " + Trap.Name + " from 127.0.0.1.");
    // Folded: three communities are three rows, no repeats of each other.
    Desk->FoldRepeats(true);
    ASSERT_TRUE(Desk->Datagrams().AwaitScanned(30000));
    EXPECT_EQ(Desk->Datagrams().Rows(), 3u);
    TDatagramRow Folded;
    ASSERT_TRUE(Desk->Datagrams().Row(2, Folded));
    EXPECT_EQ(Folded.Count, 1u);

    // The folded row saves the one datagram it shows; text and capture alike.
    View.SaveAs = Root / "rows.txt";
    Desk->SaveRows({2});
    EXPECT_TRUE(View.Warnings.empty());
    const std::string Saved = FileText(Root / "rows.txt");
    EXPECT_NE(Saved.find("Community: gamma\n"), std::string::npos) << Saved;
    EXPECT_EQ(Saved.find("Community: alpha"), std::string::npos) << Saved;
    EXPECT_NE(View.SaveStartedIn, Root);
    Desk->SaveRows({0});
    EXPECT_EQ(View.SaveStartedIn, Root) << "the next Save starts where the last one went";

    // Cleared, the list is empty, and so is the detail of the row chosen;
    // Undo brings its rows back.
    Desk->EveryDatagram();
    EXPECT_EQ(View.Narrowing, "");
    Desk->FoldRepeats(false);
    Desk->RowChosen(0);
    ASSERT_NE(View.Detail.Number, 0u);
    Desk->ClearClick();
    EXPECT_EQ(Desk->Datagrams().Rows(), 0u);
    EXPECT_EQ(View.Detail.Number, 0u);
    EXPECT_TRUE(View.Detail.Lines.empty());
    EXPECT_TRUE(View.Detail.Layout.Items.empty());
    Desk->UndoKey();
    EXPECT_EQ(Desk->Datagrams().Rows(), 4u);
}

// The keys and menus both windows draw act where the focus is, as the
// window logic decides once: Ctrl+A and Ctrl+C in a text of its own are
// that text's, in the list its rows', anywhere else the record's.
TEST_F(DeskTest, KeysAndMenusActWhereTheFocusIs) {
    const auto Desk = MakeDesk();
    Desk->KeepListeningClick();
    TrapTo("chosen")();
    for (int Tick = 0; Tick < 3000 && Desk->Kept().Datagrams() < 1; ++Tick)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Desk->KeepListeningClick();
    ASSERT_EQ(Desk->Kept().Datagrams(), 1u);
    const struct {
        const char* Reason;
        TCommand Which;
        TFocus Focus;
        const char* Said;
    } Cases[] = {
        {"Ctrl+A in the list chooses its rows", TCommand::SelectAll, TFocus::List, "select all in the list"},
        {"Ctrl+A in the filter's box is the box's", TCommand::SelectAll, TFocus::OwnText, "select all in its own text"},
        {"Ctrl+A on a button chooses the record", TCommand::SelectAll, TFocus::Other, "select all in the record"},
        {"Ctrl+C in the record copies its selection", TCommand::Copy, TFocus::Record, "copy from the record"},
        {"Ctrl+C on a button copies the record's", TCommand::Copy, TFocus::Other, "copy from the record"},
        {"Ctrl+C in a datagram's lines is theirs", TCommand::Copy, TFocus::OwnText, "copy from its own text"},
        {"Ctrl+F shows the list and goes to the filter", TCommand::Filter, TFocus::Record, "focus filter"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        View.Said.clear();
        Desk->Command(Case.Which, Case.Focus);
        EXPECT_EQ(View.Said, std::vector<std::string>{Case.Said});
    }
    EXPECT_TRUE(View.ListShown && Desk->ListOpen());
    // Ctrl+C in the list copies the chosen rows' datagrams, not the record.
    View.Said.clear();
    View.Chosen = {0};
    Desk->Command(TCommand::Copy, TFocus::List);
    EXPECT_NE(View.Clipboard.find("Community: chosen\n"), std::string::npos) << View.Clipboard;
    for (const std::string& Said : View.Said) EXPECT_EQ(Said.find("copy from"), std::string::npos) << Said;
    // The list's menu: only this row's sender, on the row it was opened on.
    Desk->Command(TCommand::OnlySender, TFocus::List, 0);
    ASSERT_TRUE(Desk->Datagrams().AwaitScanned(30000));
    View.RunPosted();
    EXPECT_EQ(View.Narrowing.substr(View.Narrowing.find(". ") + 2), "Only datagrams from 127.0.0.1.") << View.Narrowing;
    Desk->Command(TCommand::EveryDatagram, TFocus::List);
    EXPECT_EQ(View.Narrowing, "");
    Desk->Command(TCommand::Datagrams, TFocus::Other);
    EXPECT_FALSE(View.ListShown) << "Ctrl+D closes the list it opened";
    Desk->Command(TCommand::MibFolder, TFocus::Record);
    EXPECT_EQ(View.MibFolderOpened, 1);
}

// Each menu says what its keys do: the record's gives the MIB folder and
// the list on their keys, after the toolkit's own Copy and Select All; the
// list's offers a row's sender and trap only on a row. Every key the menus
// show is one of the window's shortcuts for the same command.
TEST(Commands, TheMenusOfferWhatTheirPlaceAllows) {
    const auto Texts = [](const std::vector<TMenuItem>& Items) {
        std::vector<std::string> Said;
        for (const TMenuItem& Item : Items)
            Said.push_back(Item.Separator() ? "-" : std::string(Item.Text) + (Item.Key ? "\t" + KeyWords(Item.Key) : ""));
        return Said;
    };
    EXPECT_EQ(Texts(RecordMenu()),
              (std::vector<std::string>{"-", "&Open capture...\tCtrl+O", "MIB &folder...\tCtrl+M", "Re&load MIB files",
                                        "&Datagrams\tCtrl+D"}));
    EXPECT_EQ(Texts(ListMenu(true)), (std::vector<std::string>{"Only this &sender", "Only this &trap", "&Every datagram", "-",
                                                               "&Copy\tCtrl+C", "Sa&ve..."}));
    EXPECT_EQ(Texts(ListMenu(false)), (std::vector<std::string>{"&Every datagram", "-", "&Copy\tCtrl+C", "Sa&ve..."}));
    std::set<char> Keys;
    for (const TShortcut& Key : Shortcuts) EXPECT_TRUE(Keys.insert(Key.Key).second) << Key.Key << " is given twice";
    // The menu bar's titles take access keys none of the buttons or the
    // filter has; each of its keys is a shortcut of the same command.
    std::vector<TMenuItem> Everything = RecordMenu();
    std::string Access;
    for (const TMenu& Menu : MenuBar({})) {
        const std::string Title = Menu.Title;
        ASSERT_NE(Title.find('&'), std::string::npos) << Title;
        Access += static_cast<char>(std::toupper(static_cast<unsigned char>(Title[Title.find('&') + 1])));
        Everything.insert(Everything.end(), Menu.Items.begin(), Menu.Items.end());
    }
    EXPECT_EQ(Access, "ITWGH");
    for (const char Taken : std::string("RKSVLOUFDENB")) EXPECT_EQ(Access.find(Taken), std::string::npos) << Taken;
    TMenuState Listening;
    Listening.Listening = true;
    const std::vector<TMenu> WhileListening = MenuBar(Listening);
    EXPECT_EQ(std::string(WhileListening[1].Items[1].Text), "&Stop");
    EXPECT_FALSE(WhileListening[0].Items[0].Enabled) << "no capture opened while listening";
    EXPECT_FALSE(WhileListening[1].Items[0].Enabled) << "no press while listening";
    for (const TMenuItem& Item : Everything) {
        if (Item.Key == 0) continue;
        const auto Same = std::find_if(std::begin(Shortcuts), std::end(Shortcuts),
                                       [&](const TShortcut& Key) { return Key.Key == Item.Key; });
        ASSERT_NE(Same, std::end(Shortcuts)) << Item.Text;
        EXPECT_EQ(Same->Command, Item.Command) << Item.Text;
    }
}

// The open list is told when its rows may have changed, by the window
// logic, so that neither window asks again and again: as Keep listening's
// datagrams come, as the filter goes through what is kept, and when it is
// opened; never while it is closed.
TEST_F(DeskTest, TheOpenListIsToldWhenItsRowsMayHaveChanged) {
    const auto Desk = MakeDesk();
    Desk->KeepListeningClick();
    TrapTo()();
    for (int Tick = 0; Tick < 3000 && Desk->Kept().Datagrams() < 1; ++Tick)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Desk->Tick();
    EXPECT_EQ(View.Followed, 0) << "the closed list was told";
    Desk->ListKey();
    EXPECT_EQ(View.Followed, 1) << "the list opened was not told of what came while it was closed";
    TrapTo()();
    for (int Tick = 0; Tick < 3000 && Desk->Kept().Datagrams() < 2; ++Tick)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Desk->Tick();
    EXPECT_EQ(View.Followed, 2);
    Desk->KeepListeningClick();
    const int BeforeFilter = View.Followed;
    Desk->FilterTyped("public");
    ASSERT_TRUE(Desk->Datagrams().AwaitScanned(30000));
    for (int Tick = 0; Tick < 3000 && View.Followed < BeforeFilter + 2; ++Tick) {
        View.RunPosted();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(View.Followed, BeforeFilter + 2) << "the filter's going through what is kept was not told";
    EXPECT_EQ(Desk->Datagrams().Rows(), 2u);
}

#ifndef _WIN32
// Copying many rows: the lines are made off the window's thread, and a copy
// holds at most so many datagrams, saying how many of how many it holds
// and that Save writes them all.
TEST_F(DeskTest, ACopyOfManyRowsIsBoundedAndSaysSo) {
    const auto Desk = MakeDesk();
    Desk->KeepListeningClick();
    TUDPBlockSocket Flooder;
    test::OpenAndBind(Flooder, "127.0.0.1", "0");
    const std::string Trap = test::TrapDatagram({});
    const size_t Many = TDesk::MostCopiedRows + 500;
    for (size_t Sent = 0; Desk->Kept().Datagrams() < Many && Sent < 20 * Many; ++Sent) {
        Flooder.SendTo("127.0.0.1", Port, Trap);
        if (Sent % 1000 == 999) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (int Wait = 0; Wait < 1000 && Desk->Kept().Datagrams() < Many; ++Wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Desk->KeepListeningClick();
    const size_t Rows = Desk->Datagrams().Rows();
    ASSERT_GE(Rows, Many);
    std::vector<size_t> All(Rows);
    for (size_t Row = 0; Row < Rows; ++Row) All[Row] = Row;
    View.Said.clear();
    Desk->CopyRows(All);
    EXPECT_EQ(View.Said.front(), "busy") << "made off the window's thread, the window painted meanwhile";
    size_t Headings = 0;
    for (size_t At = View.Clipboard.find("At "); At != std::string::npos; At = View.Clipboard.find("\nAt ", At + 1)) ++Headings;
    EXPECT_EQ(Headings, TDesk::MostCopiedRows);
    EXPECT_LE(View.Clipboard.size(), TDesk::MostCopiedBytes + 65536);
    ASSERT_EQ(View.Warnings.size(), 1u);
    EXPECT_EQ(View.Warnings[0].rfind("The lines of the first 10,000 of the " + Counted(Rows) + " datagrams chosen were copied", 0),
              0u)
        << View.Warnings[0];
    EXPECT_NE(View.Warnings[0].find("Save... writes every one of them."), std::string::npos);
    // A few rows are copied whole, with nothing said.
    View.Warnings.clear();
    Desk->CopyRows({0, 1});
    EXPECT_TRUE(View.Warnings.empty());
    EXPECT_EQ(View.Clipboard, Desk->RowsText({0, 1}));
}
#endif

TEST_F(DeskTest, TheUsersAndMibFolderActionsOpenTheirDialogsAndChooseAFolder) {
    const auto Desk = MakeDesk();
    Desk->UsersClick();
    Desk->MibFolderClick();
    EXPECT_EQ(View.UsersOpened, 1);
    EXPECT_EQ(View.MibFolderOpened, 1);
    EXPECT_EQ(std::count(View.Said.begin(), View.Said.end(), "focus"), 2) << "the focus goes back to Receive";
    const fs::path Mibs = Root / "my mibs";
    fs::create_directories(Mibs);
    std::ofstream(Mibs / "EXAMPLE-MIB.txt") << "EXAMPLE-MIB DEFINITIONS ::= BEGIN\n"
                                               "IMPORTS enterprises FROM SNMPv2-SMI;\n"
                                               "example OBJECT IDENTIFIER ::= { enterprises 99999 }\nEND\n";
    std::string Why;
    ASSERT_TRUE(Desk->UseMibFolder(Mibs, Why)) << Why;
    for (int Tick = 0; Tick < 3000 && Desk->MibFiles().Loading(); ++Tick)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string Problem;
    EXPECT_EQ(ReadMibFolder(SettingsFolder(), Problem), Mibs);
    const std::vector<std::string> Summary = Desk->MibFiles().Summary();
    ASSERT_FALSE(Summary.empty());
    EXPECT_NE(Summary[0].find(PathText(Mibs)), std::string::npos) << Summary[0];
}

// A user added from a terminal while the window is open is used at once,
// and one then added in the window's dialog does not erase it.
TEST_F(DeskTest, AUserAddedFromATerminalIsUsedAtOnceAndNeverErased) {
    const auto Desk = MakeDesk();
    std::ostringstream Out, Err;
    std::vector<std::string> Secrets = {"terminal-auth", "terminal-priv"};
    const auto Answer = [&Secrets](const std::string&, std::string& Secret) {
        if (Secrets.empty()) return false;
        Secret = Secrets.front();
        Secrets.erase(Secrets.begin());
        return true;
    };
    ASSERT_EQ(*AnswerUserCommand({"--add-v3-user", "u2", "--auth", "SHA", "--priv", "AES"}, Answer, Out, Err), 0) << Err.str();
    {
        test::RepeatingSender Sender([To = "127.0.0.1:" + std::to_string(Port)] {
            test::RunSnmpTrap({"-v", "3", "-e", "0x8000000001020304", "-u", "u2", "-l", "authPriv", "-a", "SHA", "-A",
                               "terminal-auth", "-x", "AES", "-X", "terminal-priv", To, "", "1.3.6.1.6.3.1.1.5.3"});
        });
        Desk->ReceiveClick();
    }
    const TLines Shown = EntryLines(*Desk, 0);
    EXPECT_NE(std::find(Shown.begin(), Shown.end(), "SNMPv3 security: authentication verified (HMAC-SHA-96), decrypted (AES-128)"),
              Shown.end());
    std::string Why;
    ASSERT_TRUE(Desk->Users().Save(Desk->Users().Users().size(), {"u3", "", "SHA-256", "dialog-passphrase", "", ""}, Why))
        << Why;
    std::vector<std::string> Names;
    for (const TUsmUser& User : ReadUsers(SettingsFolder()).Users) Names.push_back(User.Name);
    EXPECT_EQ(Names, (std::vector<std::string>{"u2", "u3"}));
    // And the window's own list has both.
    Desk->Users().Refresh();
    EXPECT_EQ(Desk->Users().Users().size(), 2u);
}

#ifndef _WIN32
// The settings lock held by a process of its own until told to let it go.
class THeldLock {
public:
    explicit THeldLock(const fs::path& Folder) : Lock(Folder / "settings.lock") {
        fs::create_directories(Folder);
        int Ready[2] = {-1, -1};
        if (pipe(Ready) != 0 || pipe(Release) != 0) return;
        Child = fork();
        if (Child == 0) {
            // Only what is safe in the child of a program with threads; its
            // own copy of the write end closed, so that letting go is heard.
            close(Release[1]);
            const int Held = open(Lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
            if (Held < 0 || flock(Held, LOCK_EX) != 0) _exit(1);
            char Byte = 'h';
            if (write(Ready[1], &Byte, 1) != 1) _exit(1);
            (void)!read(Release[0], &Byte, 1);
            _exit(0);
        }
        char Byte = 0;
        Taken = read(Ready[0], &Byte, 1) == 1;
        close(Ready[0]);
        close(Ready[1]);
    }
    ~THeldLock() { LetGo(); }
    bool Taken = false;
    // Whether it is held still: another taker is refused at once.
    bool HeldStill() const {
        const int Try = open(Lock.c_str(), O_RDWR | O_NOFOLLOW);
        const bool Refused = Try >= 0 && flock(Try, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (Try >= 0) close(Try);
        return Refused;
    }
    void LetGo() {
        if (Child <= 0) return;
        close(Release[1]);
        close(Release[0]);
        waitpid(Child, nullptr, 0);
        Child = -1;
    }

private:
    fs::path Lock;
    int Release[2] = {-1, -1};
    pid_t Child = -1;
};

// Another program holding the settings lock neither keeps the window from
// opening nor freezes it: a change made meanwhile is refused as busy, to be
// tried again, the terminal's commands give up after a few seconds with one
// line, and once the lock is let go the change goes through and this
// program's start is counted on its engine.
TEST_F(DeskTest, ASettingsLockHeldElsewhereNeitherFreezesNorBlocks) {
    std::ostringstream Out, Err;
    std::vector<std::string> Secrets = {"first-passphrase"};
    const auto Answer = [&Secrets](const std::string&, std::string& Secret) {
        if (Secrets.empty()) return false;
        Secret = Secrets.front();
        Secrets.erase(Secrets.begin());
        return true;
    };
    ASSERT_EQ(*AnswerUserCommand({"--add-v3-user", "u1", "--auth", "SHA"}, Answer, Out, Err), 0) << Err.str();
    std::string Problem;
    const int64_t Boots = StoredEngine(SettingsFolder(), Problem).Boots;
    THeldLock Held(SettingsFolder());
    ASSERT_TRUE(Held.Taken);
    const auto Desk = MakeDesk();
    ASSERT_TRUE(Held.HeldStill()) << "the window waited for the lock to open";
    ASSERT_FALSE(View.Shown.empty());
    EXPECT_NE(View.Shown[0].find("are being changed by another program"), std::string::npos) << View.Shown[0];
    EXPECT_EQ(Desk->Users().Users().size(), 1u) << "the users are read without the lock";

    std::string Why;
    bool Busy = false;
    EXPECT_FALSE(Desk->Users().Save(1, {"u2", "", "SHA", "second-passphrase", "", ""}, Why, &Busy));
    EXPECT_TRUE(Busy);
    EXPECT_NE(Why.find("settings.lock"), std::string::npos) << Why;
    EXPECT_FALSE(Desk->UseMibFolder(Root, Why));
    EXPECT_NE(Why.find("are being changed by another program"), std::string::npos) << Why;
    ASSERT_TRUE(Held.HeldStill()) << "a change waited for the lock";

    // The terminal's command waits a few seconds, then gives up in one line.
    Secrets = {"third-passphrase"};
    Err.str("");
    EXPECT_EQ(*AnswerUserCommand({"--add-v3-user", "u3", "--auth", "SHA"}, Answer, Out, Err), 1);
    const std::string Said = Err.str();
    EXPECT_EQ(Said.rfind("kerrowan: nothing changed: the settings in ", 0), 0u) << Said;
    EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
    EXPECT_EQ(ReadUsers(SettingsFolder()).Users.size(), 1u);

    Held.LetGo();
    // The start is counted once the lock is let go, by the window's own
    // writer, which takes the lock for that moment: a change made meanwhile
    // would meet it held, so the change comes after.
    for (int Wait = 0; Wait < 400 && (StoredEngine(SettingsFolder(), Problem).Boots == Boots || !Desk->Users().Waiting().empty());
         ++Wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(StoredEngine(SettingsFolder(), Problem).Boots, Boots + 1);
    EXPECT_EQ(Desk->Users().Waiting(), "");
    EXPECT_TRUE(Desk->Users().Save(1, {"u2", "", "SHA", "second-passphrase", "", ""}, Why, &Busy)) << Why;
    EXPECT_EQ(ReadUsers(SettingsFolder()).Users.size(), 2u);
}
#endif

// Stored users that cannot be read are said in the first line, and the
// window still opens and receives.
TEST_F(DeskTest, UnreadableSettingsAreSaidWhenTheWindowOpens) {
    fs::create_directories(SettingsFolder());
    std::ofstream(SettingsFolder() / "snmpv3-users") << "not users\n";
    const auto Desk = MakeDesk(300);
    ASSERT_EQ(View.Shown.size(), 1u);
    EXPECT_EQ(View.Shown[0].rfind("SNMPv3 users: none read: ", 0), 0u) << View.Shown[0];
    Desk->ReceiveClick();
    EXPECT_EQ(Desk->Record().Entries().size(), 2u);
}

}  // namespace
}  // namespace kerrowan
