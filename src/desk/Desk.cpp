#include "desk/Desk.h"

#include <memory>
#include <thread>

#include "settings/MibSetting.h"
#include "settings/PrivateFile.h"
#include "show/Reasons.h"
#include "show/SecurityLines.h"
#include "show/TrapLines.h"

namespace kerrowan {

TDesk::TDesk(TDeskView& View, TDeskPlace Place)
    : View(View), Place(std::move(Place)), Listening(Setup.Security(), this->Place.Port) {}

TDesk::~TDesk() { Listening.Stop(); }

void TDesk::Start() {
    ShowButtons();
    if (const TLines Notice = SettingsNotice(Setup.Problem(), Setup.EngineProblem()); !Notice.empty())
        AppendLines(Notice);
}

void TDesk::ReadMibFiles() { Mibs.Start(MibFoldersToRead(SettingsFolder())); }

void TDesk::ShowButtons() {
    const bool Free = !Busy;
    View.ShowButton(TButton::Receive, {"&Receive", Free && !Listening.Running()});
    // Alt+S is Stop's while Keep listening is on; Save has Ctrl+S as well.
    View.ShowButton(TButton::Keep, {Listening.Running() ? "&Stop" : "&Keep listening", Free});
    View.ShowButton(TButton::Save, {"Sa&ve...", Free});
    View.ShowButton(TButton::Clear, {Kept.CanUndo() ? "Und&o clear" : "C&lear", Free});
    View.ShowButton(TButton::Users, {"SNMPv3 &users...", Free});
}

// The attempt, waited for on a thread of its own while the window keeps
// painting (covered and uncovered, it is drawn again) and takes no input;
// the datagram that came goes to the record at once, as its entry.
TTrapAttempt TDesk::AttemptWhilePainting() {
    TTrapAttempt Attempt;
    std::atomic<bool> Done = false;
    std::thread Waiter([&] {
        Attempt = FetchAttempt(
            &Setup.Security(),
            [this](const TTrapAttempt& First) {
                // The lines are made here, off the window's thread.
                auto Entry = std::make_shared<TRecordEntry>(TRecord::EntryOf(First));
                View.Post([this, Entry] { AppendEntry(std::move(*Entry)); });
            },
            Place.Port, Place.WaitMs);
        Done = true;
        View.Post([] {});  // wakes the wait
    });
    View.WaitPainting(Done);
    Waiter.join();
    return Attempt;
}

void TDesk::ReceiveClick() {
    if (Busy || Listening.Running()) return;
    Kept.ForgetCleared();
    Busy = true;
    View.BeginBusy();
    ShowButtons();
    View.SetTitle(ListeningTitle());
    const TTrapAttempt Attempt = AttemptWhilePainting();
    const TFetchDetails& Details = Attempt.Details;
    if (Details.BindError != 0 || Details.ReceiveError != 0) AppendEntry(TRecord::EntryOf(Attempt));
    else if (Details.MoreDatagrams > 0) AppendToLast({MoreDatagramsLine(Details.MoreDatagrams)});
    // The clicks and keys that came while it listened are dropped, and the
    // focus is left on Receive, ready for the next press.
    View.EndBusy();
    View.SetTitle(Title);
    Busy = false;
    ShowButtons();
    View.FocusReceive();
}

void TDesk::KeepListeningClick() {
    if (Busy) return;
    if (Listening.Running()) {
        Listening.Stop();
        View.StopTimer();
        TakeBatch();
        View.SetTitle(Title);
        ShowButtons();
        return;
    }
    Kept.ForgetCleared();
    TTrapAttempt Failure;
    if (!Listening.Start(Failure)) {
        ShowButtons();
        AppendEntry(TRecord::EntryOf(Failure));
        return;
    }
    ShowButtons();
    View.StartTimer(BatchMs);
    ShowKeepListeningTitle();
}

void TDesk::Tick() { TakeBatch(); }

void TDesk::WindowClosing() {
    Listening.Stop();
    View.StopTimer();
}

void TDesk::TakeBatch() {
    TListening::TBatch Batch = Listening.Take();
    Tally.Shown += Batch.Entries.size();
    Tally.NotShown += Batch.NotShown;
    if (std::vector<TRecordEntry> Entries = std::move(Batch).ToAppend(); !Entries.empty()) AppendEntries(std::move(Entries));
    if (Listening.Running()) ShowKeepListeningTitle();
}

void TDesk::ShowKeepListeningTitle() {
    View.SetTitle(KeepListeningTitle(Listening.Since(), Listening.Received(), Listening.PassedOver()));
}

bool TDesk::SavesCapture(const std::filesystem::path& Path, bool CaptureChosen) {
    const std::filesystem::path Extension = Path.extension();
    return Extension == ".pcap" || (Extension != ".txt" && CaptureChosen);
}

void TDesk::SaveClick() {
    if (Busy) return;
    std::filesystem::path Path;
    bool CaptureChosen = false;
    if (!View.AskWhereToSave(Path, CaptureChosen)) return;
    std::string Why;
    if (!SaveTo(Path, SavesCapture(Path, CaptureChosen), Why)) View.Warn("The record was not saved: " + Why);
}

bool TDesk::SaveTo(const std::filesystem::path& Path, bool Capture, std::string& Why) const {
    return SaveFile(Path, Capture ? Kept.Capture() : Kept.Text(), Why);
}

void TDesk::ClearClick() {
    if (Busy) return;
    if (Kept.CanUndo()) {
        Kept.Undo();
        Redraw();
    } else {
        Kept.Clear();
        View.ClearRecord();
    }
    ShowButtons();
}

void TDesk::UndoKey() {
    if (Kept.CanUndo()) ClearClick();
}

void TDesk::UsersClick() {
    if (Busy) return;
    View.OpenUsers(Setup);
    View.FocusReceive();
}

void TDesk::MibFolderClick() {
    if (Busy) return;
    View.OpenMibFolder();
    View.FocusReceive();
}

bool TDesk::UseMibFolder(const std::filesystem::path& Folder, std::string& Why) {
    if (!WriteMibFolder(SettingsFolder(), Folder, Why)) return false;
    Mibs.Start(MibFoldersToRead(SettingsFolder()));
    return true;
}

void TDesk::AppendLines(const TLines& Lines) { AppendEntry({Lines, {}, {}, 0, {}}); }

void TDesk::AppendEntry(TRecordEntry Entry) {
    std::vector<TRecordEntry> One;
    One.push_back(std::move(Entry));
    AppendEntries(std::move(One));
}

void TDesk::AppendEntries(std::vector<TRecordEntry> Entries) {
    size_t Added = 0;
    std::vector<TRecordEntry> Dropped;
    const auto Keep = [&](TRecordEntry Entry) {
        ++Added;
        for (TRecordEntry& Old : Kept.Add(std::move(Entry))) Dropped.push_back(std::move(Old));
    };
    for (TRecordEntry& Entry : Entries) Keep(std::move(Entry));
    if (!Dropped.empty() && !DroppedSaid) {
        DroppedSaid = true;
        Keep({{TRecord::DroppedLine()}, {}, {}, 0, {}});
    }
    // More than the record keeps: some of these are gone already.
    if (Added >= TRecord::MaxEntries) {
        Redraw();
        return;
    }
    // The oldest attempts' lines leave the top of the record, the new ones
    // come in at its end.
    std::vector<const TLines*> Oldest, Newest;
    for (const TRecordEntry& Old : Dropped) Oldest.push_back(&Old.Lines);
    const std::deque<TRecordEntry>& Now = Kept.Entries();
    for (auto It = Now.end() - static_cast<std::ptrdiff_t>(Added); It != Now.end(); ++It) Newest.push_back(&It->Lines);
    if (!Oldest.empty()) View.DropFromRecord(Oldest);
    View.AppendToRecord(Newest, true);
}

void TDesk::AppendToLast(const TLines& Lines) {
    Kept.AddLines(Lines);
    View.AppendToRecord({&Lines}, false);
}

void TDesk::Redraw() {
    View.ClearRecord();
    std::vector<const TLines*> All;
    for (const TRecordEntry& Entry : Kept.Entries()) All.push_back(&Entry.Lines);
    View.AppendToRecord(All, true);
}

}  // namespace kerrowan
