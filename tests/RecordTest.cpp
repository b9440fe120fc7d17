// The record both windows keep, and Keep listening's receiver, without a
// window: what is kept, dropped, cleared and brought back, what Save writes,
// and that a flood beyond what the window can take is counted, not lost.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/BlockSocket.h"
#include "snmp/Security.h"
#include "support/TestSupport.h"
#include "desk/Listening.h"
#include "desk/Record.h"

namespace kerrowan {
namespace {

TRecordEntry Entry(const std::string& Line, const std::string& Datagram = {}) {
    return {{"At 2026-12-14T10:00:00+00:00: nothing", Line}, Datagram, Datagram.empty() ? "" : "127.0.0.1",
            Datagram.empty() ? uint16_t{0} : uint16_t{40000}, std::chrono::system_clock::now()};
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

TEST(Record, TheCaptureHoldsEveryDatagramAndNothingForAttemptsWithout) {
    TRecord Record;
    Record.Add(Entry("Nothing..."));
    const std::string Trap = test::TrapDatagram({});
    Record.Add(Entry("Value: 1", Trap));
    const std::string Capture = Record.Capture();
    // The file's header, then one record: its own header, an IPv4 and a UDP
    // header, and the datagram as it came.
    ASSERT_EQ(Capture.size(), 24u + 16u + 20u + 8u + Trap.size());
    EXPECT_EQ(Capture.substr(0, 4), std::string("\xD4\xC3\xB2\xA1", 4));
    EXPECT_EQ(Capture.substr(Capture.size() - Trap.size()), Trap);
}

// A security model with no users: nothing is checked.
class TNoUsers : public TSecurity {
public:
    TSecurityOutcome Process(std::string_view, TSnmpMessage&) override { return {}; }
};

// Keep listening's receiver on a port of the test's own, its datagrams
// sent before the window takes any.
class ListeningTest : public ::testing::Test {
protected:
    TNoUsers NoUsers;
    const uint16_t Port = test::FreeUdpPort();
    TListening Listening{NoUsers, std::to_string(Port)};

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
    for (size_t Index = 0; Index < TListening::MaxWaiting + Extra; ++Index) test::SendUdp(Port, test::TrapDatagram({}));
    ASSERT_TRUE(AwaitReceived(TListening::MaxWaiting + Extra));
    TListening::TBatch Batch = Listening.Take();
    EXPECT_EQ(Batch.Entries.size(), TListening::MaxWaiting);
    EXPECT_EQ(Batch.NotShown, Extra);
    EXPECT_EQ(Batch.Entries.front().Lines.at(1), "Destination: ");
    EXPECT_EQ(Batch.Entries.front().SenderAddress, "127.0.0.1");
    // A window appends the entries, then the count of those not shown.
    const std::vector<TRecordEntry> Appended = TListening::TBatch(Batch).ToAppend();
    ASSERT_EQ(Appended.size(), TListening::MaxWaiting + 1);
    EXPECT_EQ(Appended.back().Lines, std::vector<std::string>{TListening::NotShownLine(Extra)});
    // Taken once: the next batch starts afresh.
    Batch = Listening.Take();
    EXPECT_TRUE(Batch.Entries.empty());
    EXPECT_EQ(Batch.NotShown, 0u);
    EXPECT_EQ(TListening::NotShownLine(Extra), "7 datagrams not shown: they came faster than the window could show them");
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
    EXPECT_TRUE(Said.Datagram.empty());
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
    TListening Listening(Answering, std::to_string(Port));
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
    TListening::TBatch Batch;
    for (int Tick = 0; Tick < 300 && Batch.PassedOver.Empty(); ++Tick) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        TListening::TBatch More = Listening.Take();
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

}  // namespace
}  // namespace kerrowan
