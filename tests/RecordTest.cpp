// The record both windows keep, and Keep listening's receiver, without a
// window: what is kept, dropped, cleared and brought back, what Save writes,
// and that a flood beyond what the window can take is counted, not lost.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "net/BlockSocket.h"
#include "snmp/Security.h"
#include "support/TestSupport.h"
#include "record/Kept.h"
#include "record/Batches.h"
#include "receive/Listening.h"
#include "receive/Press.h"
#include "show/TrapLines.h"
#include "base/PathText.h"
#include "mibfiles/MibLoading.h"
#include "show/ValueText.h"
#include "record/Record.h"

namespace kerrowan {
namespace {

TRecordEntry Entry(const std::string& Line) { return {{"At 2026-12-14T10:00:00+00:00: nothing", Line}, 0}; }

// A trap from 127.0.0.1:40000, as a receive keeps it.
TTaken Kept(const std::string& Community) {
    test::TrapFields Fields;
    Fields.Community = Community;
    return TakenOf(test::DecodedAttempt(test::TrapDatagram(Fields)));
}

std::string Written(const TKept& Store, bool Capture) {
    std::string File;
    const auto Write = [&File](std::string_view Chunk) {
        File += Chunk;
        return true;
    };
    EXPECT_TRUE(Capture ? Store.WriteCapture(Write) : Store.WriteText(Write));
    return File;
}

std::vector<std::string> SecondLines(const TRecord& Record) {
    std::vector<std::string> Lines;
    for (const TRecordEntry& Kept : Record.Entries()) Lines.push_back(Kept.Lines[1]);
    return Lines;
}

TEST(Record, KeepsTheLastEntriesAndHandsBackThoseItDrops) {
    TRecord Record;
    for (size_t Index = 0; Index < TRecord::MaxEntries; ++Index)
        EXPECT_TRUE(Record.Add(Entry("attempt " + std::to_string(Index))).empty());
    const std::vector<TRecordEntry> Dropped = Record.Add(Entry("one more"));
    ASSERT_EQ(Dropped.size(), 1u);
    EXPECT_EQ(Dropped[0].Lines[1], "attempt 0");
    EXPECT_EQ(Record.Entries().size(), TRecord::MaxEntries);
    EXPECT_EQ(Record.Entries().front().Lines[1], "attempt 1");
    EXPECT_EQ(Record.Entries().back().Lines[1], "one more");
}

TEST(Record, UndoBringsBackWhatClearPutAsideBeforeWhatCameSince) {
    TRecord Record;
    Record.Add(Entry("first"));
    Record.Add(Entry("second"));
    EXPECT_FALSE(Record.CanUndo());
    Record.Clear();
    EXPECT_TRUE(Record.Entries().empty());
    EXPECT_TRUE(Record.CanUndo());
    Record.Add(Entry("since"));
    Record.Undo();
    EXPECT_EQ(SecondLines(Record), (std::vector<std::string>{"first", "second", "since"}));
    EXPECT_FALSE(Record.CanUndo());
    // The next receive lets what was cleared go.
    Record.Clear();
    Record.ForgetCleared();
    EXPECT_FALSE(Record.CanUndo());
    Record.Undo();
    EXPECT_TRUE(Record.Entries().empty());
}

TEST(Record, MoreLinesGoToTheLastEntry) {
    TRecord Record;
    Record.Add(Entry("press"));
    Record.AddLines({"2 more datagrams came"});
    ASSERT_EQ(Record.Entries().back().Lines.size(), 3u);
    EXPECT_EQ(Record.Entries().back().Lines[2], "2 more datagrams came");
}

TEST(Record, TextKeepsAttemptsApartWithABlankLine) {
    TRecord Record;
    Record.Add(Entry("Nothing..."));
    Record.Add(Entry("Value: 1"));
    EXPECT_EQ(Record.Text(), "At 2026-12-14T10:00:00+00:00: nothing\nNothing...\n\n"
                             "At 2026-12-14T10:00:00+00:00: nothing\nValue: 1\n");
}

// Every datagram kept, in the order taken, with the notes between them:
// written as text, each datagram's lines made as they are written, and as
// a capture file of the datagrams alone.
TEST(Kept, WritesEveryDatagramAndNoteInTheOrderTheyCame) {
    TKept Store;
    Store.AddNote({"Nothing...", "No datagram came"});
    const uint64_t First = Store.Add(Kept("first"));
    Store.AddNote({"2 more datagrams came"}, true);
    const uint64_t Second = Store.Add(Kept("second"));
    EXPECT_EQ(Second, First + 1);
    EXPECT_EQ(Store.Datagrams(), 2u);
    const std::string Text = Written(Store, false);
    const size_t Nothing = Text.find("Nothing...\nNo datagram came\n\n"), FirstAt = Text.find("Community: first\n"),
                 More = Text.find("\n2 more datagrams came\n\nAt "), SecondAt = Text.find("Community: second\n");
    EXPECT_EQ(Nothing, 0u) << Text;
    EXPECT_TRUE(FirstAt < More && More < SecondAt && SecondAt != std::string::npos) << Text;
    TTaken One, Two;
    ASSERT_TRUE(Store.At(0, One) && Store.At(1, Two));
    const std::string Trap = Two.Datagram;
    const std::string Capture = Written(Store, true);
    // The file's header, then per datagram its own header, an IPv4 and a UDP
    // header, and the datagram as it came.
    ASSERT_EQ(Capture.size(), 24u + 2 * (16u + 20u + 8u) + One.Datagram.size() + Two.Datagram.size());
    EXPECT_EQ(Capture.substr(0, 4), std::string("\xD4\xC3\xB2\xA1", 4));
    EXPECT_EQ(Capture.substr(Capture.size() - Trap.size()), Trap);
}

// Past its bound the oldest go, counted; what Clear puts aside comes back
// before what came since, until the next receive lets it go.
TEST(Kept, IsBoundedClearedAndBroughtBack) {
    TKept Store(5, size_t{1} << 30);
    for (int Index = 0; Index < 8; ++Index) Store.Add(Kept("c" + std::to_string(Index)));
    EXPECT_EQ(Store.Datagrams(), 5u);
    EXPECT_EQ(Store.Forgotten(), 3u);
    TTaken Oldest;
    ASSERT_TRUE(Store.At(0, Oldest));
    EXPECT_EQ(Oldest.Number, 4u);
    EXPECT_NE(Written(Store, false).find("3 older ones are not in this file"), std::string::npos);
    Store.Clear();
    EXPECT_EQ(Store.Datagrams(), 0u);
    EXPECT_TRUE(Store.CanUndo());
    Store.Add(Kept("since"));
    Store.Undo();
    EXPECT_EQ(Store.Datagrams(), 5u) << "brought back within the bound";
    TTaken Newest;
    ASSERT_TRUE(Store.At(4, Newest));
    EXPECT_NE(KeptLines(Newest)[4].find("since"), std::string::npos);
    Store.Clear();
    Store.ForgetCleared();
    EXPECT_FALSE(Store.CanUndo());
    // A bound in bytes as well: one datagram fits, the next pushes it out.
    TKept Measure;
    Measure.Add(Kept("a"));
    const size_t One = Measure.Bytes();
    TKept Small(1000, One + One / 2);
    Small.Add(Kept("a"));
    Small.Add(Kept("b"));
    EXPECT_EQ(Small.Datagrams(), 1u);
    EXPECT_LE(Small.Bytes(), One + One / 2);
    EXPECT_EQ(Small.Forgotten(), 1u);
}

// What Clear puts aside counts within the same bound: a store cleared
// during a flood never holds twice what it may; what was put aside goes
// first, counted as let go.
TEST(Kept, WhatClearPutAsideCountsWithinTheBound) {
    TKept Store(5, size_t{1} << 30);
    for (int Index = 0; Index < 5; ++Index) Store.Add(Kept("old"));
    Store.Clear();
    for (int Index = 0; Index < 3; ++Index) Store.Add(Kept("new"));
    EXPECT_EQ(Store.Forgotten(), 3u) << "the oldest of what was put aside went first";
    EXPECT_TRUE(Store.CanUndo());
    for (int Index = 0; Index < 3; ++Index) Store.Add(Kept("new"));
    EXPECT_EQ(Store.Datagrams(), 5u);
    EXPECT_EQ(Store.Forgotten(), 6u);
    EXPECT_FALSE(Store.CanUndo()) << "all that was put aside went for room";
    // In bytes too.
    TKept Measure;
    Measure.Add(Kept("a"));
    const size_t One = Measure.Bytes();
    TKept Small(1000, 4 * One);
    for (int Index = 0; Index < 3; ++Index) Small.Add(Kept("a"));
    Small.Clear();
    for (int Index = 0; Index < 3; ++Index) Small.Add(Kept("a"));
    EXPECT_LE(Small.Bytes(), 4 * One);
    EXPECT_EQ(Small.Forgotten(), 2u);
}

// What a session took, counted by its own numbers whatever came before it:
// still kept, put aside by Clear, let go for room.
TEST(Kept, ASessionsDatagramsAreCountedApart) {
    TKept Store(5, size_t{1} << 30);
    for (int Index = 0; Index < 3; ++Index) Store.Add(Kept("before"));
    const uint64_t First = Store.NextNumber();
    for (int Index = 0; Index < 6; ++Index) Store.Add(Kept("session"));
    TKept::TSince Mine = Store.Since(First);
    EXPECT_EQ(Mine.Kept, 5u);
    EXPECT_EQ(Mine.LetGo, 1u) << "of the four let go, three were older";
    EXPECT_EQ(Mine.Aside, 0u);
    EXPECT_EQ(Store.Forgotten(), 4u);
    Store.Clear();
    Store.Add(Kept("session"));
    Mine = Store.Since(First);
    EXPECT_EQ(Mine.Kept, 1u);
    EXPECT_EQ(Mine.Aside, 4u) << "what Clear put aside went first for the one that came";
    EXPECT_EQ(Mine.LetGo, 2u);
    EXPECT_EQ(Mine.Kept + Mine.Aside + Mine.LetGo, 7u) << "every one taken is counted once";
}

// A note may be kept right after an earlier datagram, as a press says what
// came after its own datagram once those are kept.
TEST(Kept, ANoteStandsRightAfterTheDatagramItFollows) {
    TKept Store;
    const uint64_t First = Store.Add(Kept("first"));
    Store.Add(Kept("second"));
    Store.AddNote({"1 more datagram came right after it"}, true, First);
    const std::string Text = Written(Store, false);
    const size_t FirstAt = Text.find("Community: first\n"), More = Text.find("\n1 more datagram came right after it\n\nAt "),
                 SecondAt = Text.find("Community: second\n");
    EXPECT_TRUE(FirstAt < More && More < SecondAt && SecondAt != std::string::npos) << Text;
}

// A kept datagram's lines are the attempt's, made again from what was kept.
TEST(Kept, ADatagramsLinesAreMadeAgainAsTheyWere) {
    const TTrapAttempt Attempt = test::DecodedAttempt(test::TrapDatagram({}));
    EXPECT_EQ(KeptLines(TakenOf(Attempt)), AttemptLines(Attempt));
}

// A security model with no users: nothing is checked.
class TNoUsers : public TSecurity {
public:
    TSecurityOutcome Process(std::string_view, TSnmpMessage&) override { return {}; }
};

// Keep listening's receiver on a port of the test's own, its datagrams
// sent before the window takes any, handed to the store and the window's
// batches.
class ListeningTest : public ::testing::Test {
protected:
    TNoUsers NoUsers;
    const uint16_t Port = test::FreeUdpPort();
    TKept Store;
    TWindowBatches Batches;
    TListening Listening{NoUsers, {Port, 5000}, {&Store, &Batches}};

    // Waits until the receiver has taken Count datagrams (or gives up after 30 s).
    bool AwaitReceived(uint64_t Count) {
        for (int Tick = 0; Tick < 3000 && Listening.Received() < Count; ++Tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Listening.Received() == Count;
    }
};

TEST_F(ListeningTest, DatagramsBeyondWhatWaitsAreCountedNotLost) {
    TTrapAttempt Failure;
    ASSERT_TRUE(Listening.Start(Failure));
    const size_t Extra = 7;
    for (size_t Index = 0; Index < TWindowBatches::MaxWaiting + Extra; ++Index) test::SendUdp(Port, test::TrapDatagram({}));
    ASSERT_TRUE(AwaitReceived(TWindowBatches::MaxWaiting + Extra));
    TWindowBatches::TBatch Batch = Batches.TakeBatch(Listening.Dropped());
    ASSERT_EQ(Batch.Entries.size(), TWindowBatches::MaxWaiting) << "all handed on before Received counts them";
    EXPECT_EQ(Batch.NotShown, Extra);
    EXPECT_EQ(Batch.Entries.front().Lines.at(1), "Destination: ");
    // Every one kept, shown or not.
    EXPECT_EQ(Store.Datagrams(), TWindowBatches::MaxWaiting + Extra);
    TTaken First;
    ASSERT_TRUE(Store.At(0, First));
    EXPECT_EQ(First.Sender.Text(), "127.0.0.1");
    EXPECT_EQ(Batch.Entries.front().Kept, First.Number);
    // A window appends the entries, then the count of those not shown.
    const std::vector<TRecordEntry> Appended = TWindowBatches::TBatch(Batch).ToAppend();
    ASSERT_EQ(Appended.size(), TWindowBatches::MaxWaiting + 1);
    EXPECT_EQ(Appended.back().Lines, std::vector<std::string>{TWindowBatches::NotShownLine(Extra)});
    // Taken once: the next batch starts afresh.
    Batch = Batches.TakeBatch(Listening.Dropped());
    EXPECT_TRUE(Batch.Entries.empty());
    EXPECT_EQ(Batch.NotShown, 0u);
    EXPECT_EQ(TWindowBatches::NotShownLine(Extra), "7 datagrams not shown here: they came faster than the window could show "
                                                "them, and are kept for Save with the rest");
}

TEST_F(ListeningTest, StopLetsThePortGo) {
    TTrapAttempt Failure;
    ASSERT_TRUE(Listening.Start(Failure));
    EXPECT_TRUE(Listening.Running());
    Listening.Stop();
    EXPECT_FALSE(Listening.Running());
    TUDPBlockSocket Again;
    EXPECT_NO_THROW(test::OpenAndBind(Again, "0.0.0.0", std::to_string(Port)));
}

TEST_F(ListeningTest, APortHeldElsewhereIsAFailureThatSaysWhy) {
    TUDPBlockSocket Holder;
    test::OpenAndBind(Holder, "0.0.0.0", std::to_string(Port));
    TTrapAttempt Failure;
    EXPECT_FALSE(Listening.Start(Failure));
    EXPECT_FALSE(Listening.Running());
    EXPECT_NE(Failure.Details.BindError, 0);
    const TRecordEntry Said = TRecord::EntryOf(Failure);
    ASSERT_GE(Said.Lines.size(), 3u);
    EXPECT_EQ(Said.Lines[1], "Nothing...");
    EXPECT_EQ(Said.Kept, 0u);
}

// Probes answered with no datagram after them are counted in the title's
// figure and said in one line of the batch; each session counts afresh.
TEST(Listening, ProbesAreCountedAndSaidAndEachSessionCountsFromZero) {
    // Answers every SNMPv3 message as an engine answers a discovery probe.
    class TProbesAnswered : public TSecurity {
    public:
        TSecurityOutcome Process(std::string_view, TSnmpMessage& Message) override {
            TSecurityOutcome Outcome;
            if (Message.Version != 3) return Outcome;
            Outcome.Checked = true;
            Outcome.Kind = TSecurityOutcome::TReply::EngineDiscovery;
            Outcome.Reply = "report";
            Outcome.KeepListening = true;
            return Outcome;
        }
    } Answering;
    const uint16_t Port = test::FreeUdpPort();
    TKept Store;
    TWindowBatches Batches;
    TListening Listening(Answering, {Port, 5000}, {&Store, &Batches});
    TTrapAttempt Failure;
    ASSERT_TRUE(Listening.Start(Failure));
    test::SendUdp(Port, test::TrapDatagram({}));
    TUDPBlockSocket Prober;
    test::OpenAndBind(Prober, "127.0.0.1", "0");
    for (int Probe = 0; Probe < 3; ++Probe) ASSERT_TRUE(Prober.SendTo("127.0.0.1", Port, test::DiscoveryProbe(Probe)));
    for (int Tick = 0; Tick < 3000 && (Listening.PassedOver() < 3 || Listening.Received() < 1); ++Tick)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Listening.Received(), 1u);
    EXPECT_EQ(Listening.PassedOver(), 3u);
    // Said once the receive has waited past them.
    TWindowBatches::TBatch Batch;
    for (int Tick = 0; Tick < 300 && Batch.PassedOver.Empty(); ++Tick) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        TWindowBatches::TBatch More = Batches.TakeBatch(Listening.Dropped());
        Batch.PassedOver.Add(More.PassedOver);
        for (TRecordEntry& Entry : More.Entries) Batch.Entries.push_back(std::move(Entry));
    }
    const std::vector<TRecordEntry> Appended = std::move(Batch).ToAppend();
    ASSERT_FALSE(Appended.empty());
    ASSERT_EQ(Appended.back().Lines.size(), 1u);
    EXPECT_EQ(Appended.back().Lines[0].rfind("Passed over: 3 SNMPv3 engine-discovery probes, the last from 127.0.0.1:", 0), 0u)
        << Appended.back().Lines[0];
    Listening.Stop();
    ASSERT_TRUE(Listening.Start(Failure));
    EXPECT_EQ(Listening.Received(), 0u);
    EXPECT_EQ(Listening.PassedOver(), 0u);
}

// An outlet that is slow never slows receiving: the store beside it keeps
// every datagram as it comes, and what the slow one could not take in time
// is counted, so that taken and not taken add up to what came.
TEST(Listening, ASlowOutletNeitherSlowsReceivingNorLosesSilently) {
    class TSlow : public TOutlet {
    public:
        void Take(TTakenBatch& Batch) override {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Taken += Batch.Datagrams.size();
        }
        std::atomic<uint64_t> Taken{0};
    } Slow;
    TQueuedOutlet Queued(Slow, 100);
    TNoUsers NoUsers;
    const uint16_t Port = test::FreeUdpPort();
    TKept Store;
    TListening Listening(NoUsers, {Port, 5000}, {&Store, &Queued});
    TTrapAttempt Failure;
    ASSERT_TRUE(Listening.Start(Failure));
    TUDPBlockSocket Flooder;
    test::OpenAndBind(Flooder, "127.0.0.1", "0");
    constexpr uint64_t Sent = 3000;
    const std::string Trap = test::TrapDatagram({});
    for (uint64_t Index = 0; Index < Sent; ++Index) {
        Flooder.SendTo("127.0.0.1", Port, Trap);
        if (Index % 500 == 499) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int Tick = 0; Tick < 3000 && Listening.Received() < Sent; ++Tick)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(Listening.Received(), Sent) << "dropped by the system: " << Listening.Dropped();
    EXPECT_EQ(Store.Datagrams(), Sent) << "the store kept what came while the slow outlet took its time";
    EXPECT_LT(Slow.Taken.load(), Sent) << "the slow outlet took everything before the store had it all";
    Listening.Stop();
    ASSERT_TRUE(Queued.Drain(30000));
    EXPECT_GT(Queued.NotTaken(), 0u);
    EXPECT_EQ(Slow.Taken.load() + Queued.NotTaken(), Sent);
}

// Many senders at once, flat out, as a storm comes: more sockets share the
// port once one taker may not keep up, yet each sender's datagrams are kept
// in the order it sent them, and what the system dropped is counted.
TEST(Listening, UnderAStormEachSendersDatagramsAreKeptInTheirOrder) {
    TNoUsers NoUsers;
    const uint16_t Port = test::FreeUdpPort();
    TKept Store;
    TListening Listening(NoUsers, {Port, 5000}, {&Store});
    TTrapAttempt Failure;
    ASSERT_TRUE(Listening.Start(Failure));
    constexpr int Senders = 16, Each = 3000;
    std::vector<std::string> Traps;
    std::map<std::string, int> IndexOf;
    for (int Index = 0; Index < Each; ++Index) {
        test::TrapFields Fields;
        Fields.Community = "c" + std::to_string(Index);
        Traps.push_back(test::TrapDatagram(Fields));
        IndexOf[Traps.back()] = Index;
    }
    // Every sender's socket open until all have sent, so that no two share a port.
    std::vector<std::unique_ptr<TUDPBlockSocket>> Sockets;
    for (int Sender = 0; Sender < Senders; ++Sender) {
        Sockets.push_back(std::make_unique<TUDPBlockSocket>());
        test::OpenAndBind(*Sockets.back(), "127.0.0.1", "0");
    }
    std::vector<std::thread> Sending;
    for (int Sender = 0; Sender < Senders; ++Sender)
        Sending.emplace_back([&, Socket = Sockets[static_cast<size_t>(Sender)].get()] {
            for (int Index = 0; Index < Each; ++Index) Socket->SendTo("127.0.0.1", Port, Traps[Index]);
        });
    for (std::thread& Thread : Sending) Thread.join();
    const uint64_t Sent = uint64_t{Senders} * Each;
    // Until every one is taken or counted as dropped, or (where the system
    // counts no drops) nothing more comes for two seconds.
    uint64_t Seen = 0;
    for (int Quiet = 0; Quiet < 200 && Listening.Received() + Listening.Dropped() < Sent; ++Quiet) {
        if (Listening.Received() != Seen) Quiet = 0;
        Seen = Listening.Received();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const size_t Sharing = Listening.Sharing();
    Listening.Stop();
    if (Listening.DropsCounted()) {
        ASSERT_EQ(Listening.Received() + Listening.Dropped(), Sent) << "taken and dropped are every one sent";
    }
    ASSERT_EQ(Store.Datagrams(), Listening.Received());
    std::map<uint16_t, int> LastOf;
    for (uint64_t Place = 0; Place < Store.Datagrams(); ++Place) {
        TTaken Taken;
        ASSERT_TRUE(Store.At(Place, Taken));
        const auto Found = IndexOf.find(Taken.Datagram);
        ASSERT_NE(Found, IndexOf.end());
        const auto Last = LastOf.try_emplace(Taken.Sender.Port, -1).first;
        EXPECT_GT(Found->second, Last->second) << "from port " << Taken.Sender.Port;
        Last->second = Found->second;
    }
    // On a busy machine the system may drop every datagram of a sender
    // (counted above): the order is each sender's whose datagrams came.
    EXPECT_LE(LastOf.size(), size_t{Senders});
    EXPECT_GE(LastOf.size(), size_t{2}) << "too few senders' datagrams came to tell their order apart";
    RecordProperty("sockets_sharing", static_cast<int>(Sharing));
#ifdef __linux__
    // Windows shares no port so: one socket takes it all there. Nor does
    // qemu-i386, which refuses a socket's steering program (ENOPROTOOPT).
    const char* Emulator = std::getenv("KERROWAN_EMULATOR");
    const bool Emulated = Emulator != nullptr && *Emulator != '\0';
    if (std::thread::hardware_concurrency() >= 6 && !Emulated) {
        EXPECT_GT(Sharing, 1u) << "the storm was taken on one socket";
    }
#endif
}

// MIB files added, fixed or chosen while the program runs are read again
// within a few looks, without a restart.
TEST(MibLoading, FilesChangedWhileRunningAreReadAgain) {
    namespace fs = std::filesystem;
    const fs::path Folder = fs::temp_directory_path() / ("kerrowan-mibs-" + std::to_string(test::FreeUdpPort()));
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    const auto Write = [&](const char* Name, const std::string& Text) { std::ofstream(Folder / Name) << Text; };
    const std::string Module = "WATCHED-MIB DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM SNMPv2-SMI;\n"
                               "watched OBJECT IDENTIFIER ::= { enterprises 64999 }\n";
    Write("WATCHED-MIB.txt", Module + "broken OBJECT IDENTIFIER ::= { watched 1\nEND\n");
    TMibLoading Loading;
    Loading.Start({Folder});
    // The folders looked at, as the settings would give them.
    std::mutex Chosen;
    std::vector<fs::path> Watched{Folder};
    Loading.Watch(
        [&] {
            const std::lock_guard<std::mutex> Hold(Chosen);
            return Watched;
        },
        std::chrono::milliseconds(20));
    const auto LoadsAfter = [&](uint64_t Before) {
        for (int Tick = 0; Tick < 1000 && (Loading.Loads() <= Before || Loading.Loading()); ++Tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Loading.Summary();
    };
    std::vector<std::string> Said = LoadsAfter(0);
    ASSERT_EQ(Said.size(), 2u);
    EXPECT_NE(Said[1].find("WATCHED-MIB.txt, line 4"), std::string::npos) << Said[1];
    // Fixed: read again, and its names known.
    uint64_t Loads = Loading.Loads();
    Write("WATCHED-MIB.txt", Module + "fixed OBJECT IDENTIFIER ::= { watched 1 }\nEND\n");
    Said = LoadsAfter(Loads);
    EXPECT_EQ(Said.size(), 1u) << Said.back();
    EXPECT_EQ(KnownName({1, 3, 6, 1, 4, 1, 64999, 1}), "WATCHED-MIB::fixed");
    // A file added: read with the rest.
    Loads = Loading.Loads();
    Write("ADDED-MIB.txt", "ADDED-MIB DEFINITIONS ::= BEGIN\nIMPORTS watched FROM WATCHED-MIB;\n"
                           "added OBJECT IDENTIFIER ::= { watched 2 }\nEND\n");
    Said = LoadsAfter(Loads);
    EXPECT_EQ(KnownName({1, 3, 6, 1, 4, 1, 64999, 2}), "ADDED-MIB::added");
    // Nothing changed: nothing read again.
    Loads = Loading.Loads();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Loading.Loads(), Loads);
    // The user's own folder, first, is named even while it is not there.
    const fs::path Missing = Folder / "not-made-yet";
    Loads = Loading.Loads();
    {
        const std::lock_guard<std::mutex> Hold(Chosen);
        Watched = {Missing, Folder};
    }
    Said = LoadsAfter(Loads);
    ASSERT_EQ(Said.size(), 2u);
    EXPECT_EQ(Said[1], "Your MIB folder, " + PathText(Missing) +
                           ", is not there yet: make it and put MIB files in it, or choose another.");
    fs::remove_all(Folder);
}

}  // namespace
}  // namespace kerrowan
