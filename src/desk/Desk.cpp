/*
 * Turns the window's commands into work on what is kept, and sends the outcome back through
 * TDeskView. Datagrams reach Store from a single press, from a listening session or from a capture
 * being read, and a timer's Tick brings the record, the list and the title up to date with them.
 * Busy, Listening.Running() and ReadingCapture decide which commands may act, so most clicks test
 * them first and call ShowButtons once they have changed. Long work goes through WhilePainting,
 * which leaves Busy set for its caller to clear. The record (Shown) and Store are cleared, undone
 * and forgotten together, as one undo serves both.
 */
#include "desk/Desk.h"

#include <algorithm>
#include <memory>
#include <thread>

#include "base/Counted.h"
#include "settings/MibSetting.h"
#include "settings/PortSetting.h"
#include "settings/PrivateFile.h"
#include "show/CaptureLines.h"
#include "show/Reasons.h"
#include "show/SecurityLines.h"
#include "show/SessionLines.h"
#include "receive/Press.h"
#include "show/TrapLines.h"

namespace kerrowan {

// The parameter has been moved from by the time Store and Listening are made, so they read
// this->Place. That needs the member Place to be declared ahead of both, since members are made in
// the order of their declaration.
TDesk::TDesk(TDeskView& View, TDeskPlace Place)
    : View(View),
      Place(std::move(Place)),
      Store(this->Place.MostKept, this->Place.MostKeptBytes),
      Listening(Setup.Security(), this->Place.Place, Outlets) {
    // The list calls this when its rows change by themselves, so it goes through
    // RowsChangedElsewhere, which posts to the window instead of drawing on the spot.
    List.Watch([this] { RowsChangedElsewhere(); });
}

// Both sources of datagrams stop before any member goes, and the list's callback is taken away
// last, as it holds this desk's address.
TDesk::~TDesk() {
    Listening.Stop();
    Reading.Stop();
    List.Watch({});
}

// A closed list is not followed. ListKey and FilterKey call this right after opening it, which
// catches up on whatever came meanwhile.
void TDesk::RowsChanged() {
    if (!Open) return;
    ShowNarrowing();
    View.FollowRows();
}

void TDesk::ShowNarrowing() { View.ShowFilter(List.Filter().Text, NarrowingWords()); }

// With 40 kept and 3 rows, a filter on coldStart gives "3 of 40 datagrams match. Only coldStart.";
// folded, it starts "3 rows of the datagrams that match, of 40 kept.", because a row may then
// stand for many datagrams. While the filter is still going, " so far" marks the count as
// unfinished. Folding alone leaves nothing out, so it gives no words.
std::string TDesk::NarrowingWords() const {
    const TDatagramList::TFilter Filter = List.Filter();
    if (!Filter.Narrows()) return {};
    const std::string SoFar = List.Scanning() ? " so far" : "";
    std::string Words = Filter.Fold ? Counted(List.Rows()) + " rows of the datagrams that match" + SoFar + ", of " +
                                          Counted(Store.Datagrams()) + " kept."
                                    : Counted(List.Rows()) + " of " + Counted(Store.Datagrams()) + " datagrams match" + SoFar + ".";
    const std::string Besides = Filter.Narrowing();
    return Besides.empty() ? Words : Words + " " + Besides + ".";
}

// Many changes in quick succession make one post: only the call that finds RowsPosted false posts,
// and the others rely on the one already waiting.
void TDesk::RowsChangedElsewhere() {
    if (RowsPosted.exchange(true)) return;
    View.Post([this] {
        // Lowered before the rows are looked at: a change that comes during RowsChanged then posts
        // again. Lowered afterwards, it would swallow that change.
        RowsPosted = false;
        RowsChanged();
    });
}

// Focus matters only to SelectAll and Copy, and Row only to OnlySender and OnlyTrap; the commands
// on several rows ask the view which are chosen.
void TDesk::Command(TCommand Which, TFocus Focus, size_t Row) {
    switch (Which) {
        case TCommand::Save: SaveClick(); return;
        case TCommand::Undo: UndoKey(); return;
        case TCommand::OpenCapture: OpenCaptureClick(); return;
        case TCommand::MibFolder: MibFolderClick(); return;
        case TCommand::ReloadMibFiles: ReloadMibFiles(); return;
        case TCommand::Datagrams: ListKey(); return;
        case TCommand::Filter:
            // The list is opened first, so that the filter's box is on show when it is given the
            // focus.
            FilterKey();
            View.FocusFilter();
            return;
        // A text of its own (the filter's box, a datagram's lines or bytes)
        // selects and copies its own; the list acts on its rows; anywhere
        // else, on the record.
        case TCommand::SelectAll: View.SelectAll(Focus == TFocus::Other ? TFocus::Record : Focus); return;
        case TCommand::Copy:
            if (Focus == TFocus::List) CopyRows(View.ChosenRows());
            else View.CopySelection(Focus == TFocus::OwnText ? TFocus::OwnText : TFocus::Record);
            return;
        case TCommand::OnlySender: OnlySenderOf(Row); return;
        case TCommand::OnlyTrap: OnlyTrapOf(Row); return;
        case TCommand::EveryDatagram: EveryDatagram(); return;
        case TCommand::CopyRows: CopyRows(View.ChosenRows()); return;
        case TCommand::SaveRows: SaveRows(View.ChosenRows()); return;
        case TCommand::Quit: View.Close(); return;
        case TCommand::Receive: ReceiveClick(); return;
        case TCommand::KeepListening: KeepListeningClick(); return;
        case TCommand::Port: PortClick(); return;
        case TCommand::FoldRepeats:
            FoldRepeats(!List.Filter().Fold);
            // Read back from the list, so that the mark shown is the filter's own state.
            View.ShowFold(List.Filter().Fold);
            return;
        case TCommand::Clear: ClearClick(); return;
        case TCommand::Users: UsersClick(); return;
        case TCommand::About: View.Tell(std::string("About ") + Title, AboutText()); return;
    }
}

void TDesk::Start() {
    ShowButtons();
    if (const TLines Notice = SettingsNotice(Setup.Problem(), Setup.EngineProblem()); !Notice.empty())
        AppendLines(Notice);
    if (const std::string Waiting = Setup.Waiting(); !Waiting.empty()) AppendLines({Waiting});
}

void TDesk::ReadMibFiles() {
    Mibs.Start(MibFoldersToRead(SettingsFolder()));
    // Watch gets a function and not a list of folders, so that each call of it works the folders
    // out afresh and a MIB folder chosen later counts too.
    Mibs.Watch([] { return MibFoldersToRead(SettingsFolder()); });
}

void TDesk::ReloadMibFiles() { Mibs.Start(MibFoldersToRead(SettingsFolder())); }

// Called after each change of Busy, Listening, ReadingCapture or the undo, since the labels come
// from them. Keep stays enabled during a session or a reading because it is then the Stop button,
// while Receive needs both to be over.
void TDesk::ShowButtons() {
    const bool Free = !Busy;
    View.ShowButton(TButton::Receive, {"&Receive", Free && !Listening.Running() && !ReadingCapture});
    // Alt+S is Stop's while Keep listening is on, or a capture is read;
    // Save has Ctrl+S as well.
    View.ShowButton(TButton::Keep, {Listening.Running() || ReadingCapture ? "&Stop" : "&Keep listening", Free});
    View.ShowButton(TButton::Save, {"Sa&ve...", Free});
    View.ShowButton(TButton::Clear, {Shown.CanUndo() ? "Und&o clear" : "C&lear", Free});
    View.ShowButton(TButton::Users, {"SNMPv3 &users...", Free});
    View.ShowHint(EmptyRecordHint());
}

// Runs Work on a thread of its own and returns once it has ended. Busy, the busy view and the
// title of Doing are still in place then: the caller must call EndBusy, clear Busy, set the title
// and call ShowButtons, in whatever way suits what it did.
void TDesk::WhilePainting(const std::string& Doing, const std::function<void()>& Work) {
    Busy = true;
    View.BeginBusy();
    ShowButtons();
    View.SetTitle(Doing);
    std::atomic<bool> Done = false;
    std::thread Worker([&] {
        Work();
        // Set before the post, so that the wait, once woken, finds it true; the other way round it
        // could wake, see false and go on waiting.
        Done = true;
        View.Post([] {});  // wakes the wait
    });
    View.WaitPainting(Done);
    // The worker uses Done and Work by reference, so it must have ended before this returns. The
    // join also makes what Work wrote, such as an attempt or a saved flag, readable by the caller.
    Worker.join();
}

// The attempt, waited for on a thread of its own while the window keeps
// painting (covered and uncovered, it is drawn again) and takes no input;
// the datagram that came is kept, and goes to the record at once.
TTrapAttempt TDesk::AttemptWhilePainting() {
    TTrapAttempt Attempt;
    WhilePainting(ListeningTitle(Place.Place), [&] {
        Setup.Refresh();
        // What came, and what came right after it, go to the store alone:
        // the press shows its own datagram.
        Attempt = Press(Place.Place, &Setup.Security(), {&Store}, [this](const TTrapAttempt& First) {
            // Kept first by the store, which numbered it; the lines are made
            // here, off the window's thread.
            PressKept = Store.NextNumber() - 1;
            // Shared, so that the posted function can be copied without copying the lines; they
            // are moved out once, when it runs on the window's thread.
            auto Entry = std::make_shared<TRecordEntry>(TRecord::EntryOf(First, PressKept));
            View.Post([this, Entry] {
                AppendEntry(std::move(*Entry));
                // It listens no more: what it reads now came with the datagram.
                View.SetTitle(Title);
            });
        });
    });
    return Attempt;
}

void TDesk::ReceiveClick() {
    if (Busy || Listening.Running()) return;
    // A new press ends the chance to undo the last clear, in the record and the store alike;
    // forgetting only one would leave ClearClick undoing half. Starting a session or a capture
    // does the same.
    Shown.ForgetCleared();
    Store.ForgetCleared();
    const TTrapAttempt Attempt = AttemptWhilePainting();
    const TFetchDetails& Details = Attempt.Details;
    if (Details.BindError != 0 || Details.ReceiveError != 0) {
        AppendLines(AttemptLines(Attempt), true);
    } else if (Details.MoreDatagrams > 0 || !Details.MorePassedOver.Empty()) {
        TLines More;
        if (Details.MoreDatagrams > 0) More.push_back(MoreDatagramsLine(Details.MoreDatagrams));
        if (!Details.MorePassedOver.Empty())
            for (std::string& Line : PassedOverLines(Details.MorePassedOver)) More.push_back(std::move(Line));
        // These lines join the record's last entry, which must be the press's own datagram by now.
        // AppendToLast leaves the store alone, hence the separate note that follows.
        AppendToLast(More);
        // Right after the press's datagram, as the record has it, before those it tells of.
        Store.AddNote(More, true, PressKept);
    }
    SayForgotten();
    // The clicks and keys that came while it listened are dropped, and the
    // focus is left on Receive, ready for the next press.
    View.EndBusy();
    View.SetTitle(Title);
    // Cleared before ShowButtons, which would otherwise disable every button again.
    Busy = false;
    ShowButtons();
    RowsChanged();
    View.FocusReceive();
}

// One button with three meanings: it ends a capture being read, else ends a running session, else
// starts one.
void TDesk::KeepListeningClick() {
    if (Busy) return;
    if (ReadingCapture) {
        Reading.Stop();
        EndReading();
        return;
    }
    if (Listening.Running()) {
        Listening.Stop();
        View.StopTimer();
        // Taken by hand, after Stop, because no tick follows: it brings in what came since the
        // last one, so that the closing line's Tally.Shown counts it.
        TakeBatch();
        // This session's own datagrams, whatever came before it.
        const TKept::TSince Mine = Store.Since(SessionFirst);
        AppendLines({SessionClosing({Listening.Since(), std::chrono::system_clock::now(), Listening.Received(), Tally.Shown,
                                     Mine.Kept, Mine.LetGo, Mine.Aside, Listening.Dropped(), Listening.DropsCounted(),
                                     Listening.PassedOver(), Listening.Answered()})});
        View.SetTitle(Title);
        ShowButtons();
        RowsChanged();
        return;
    }
    Shown.ForgetCleared();
    Store.ForgetCleared();
    TTrapAttempt Failure;
    // Nothing of a session is set up on failure: no timer and no opening line, only the attempt's
    // own lines telling why.
    if (!Listening.Start(Failure)) {
        ShowButtons();
        AppendLines(AttemptLines(Failure), true);
        return;
    }
    Tally = {};
    SessionFirst = Store.NextNumber();
    Batches.Reset();
    AppendLines({SessionOpening(Place.Place, Listening.Since(), Listening.BufferBytes(), Listening.Ipv6(),
                                Listening.DropsCounted())});
    ShowButtons();
    View.StartTimer(BatchMs);
    ShowKeepListeningTitle();
}

// Runs on the window's timer for a session and for a reading alike. A reading's end is noticed
// here, so EndReading comes up to one tick after the last datagram was read.
void TDesk::Tick() {
    if (ReadingCapture) {
        if (Reading.Ended()) EndReading();
        else ShowReadingTitle();
        RowsChanged();
        return;
    }
    TakeBatch();
    // What came since is in the list too.
    RowsChanged();
}

void TDesk::OpenCaptureClick() {
    if (Busy || Listening.Running() || ReadingCapture) return;
    std::filesystem::path Path;
    // Until a capture has been opened, the dialog starts where things were last saved.
    if (!View.AskCaptureToOpen(OpenFolder.empty() ? SaveFolder : OpenFolder, Path)) return;
    OpenCapture(Path);
}

// The guard of OpenCaptureClick stands here too, as this takes a path without going through the
// dialog.
void TDesk::OpenCapture(const std::filesystem::path& Path) {
    if (Busy || Listening.Running() || ReadingCapture) return;
    Shown.ForgetCleared();
    Store.ForgetCleared();
    std::string Why;
    // Taken before the reading starts, so that its very first datagram is counted by
    // Since(CaptureFirst) when EndReading sums up.
    CaptureFirst = Store.NextNumber();
    if (!Reading.Start(Path, Place.Place.Port, Why)) {
        AppendLines({CaptureNotOpened(PathText(Path), Why)});
        return;
    }
    // Set only once the reading has started: from here on Tick, the Stop button and the menu treat
    // it as running.
    ReadingCapture = true;
    ReadingName = PathText(Path.filename());
    OpenFolder = Path.parent_path();
    AppendLines({CaptureOpening(ReadingName, Reading.Size(), Reading.Port())});
    // Its datagrams are the list's rows, not the record's lines.
    if (!Open) ListKey();
    ShowButtons();
    View.StartTimer(BatchMs);
    ShowReadingTitle();
}

std::string TDesk::EmptyRecordHint() const {
    return "Press Receive to wait " + Place.Place.WaitWords() + " for one datagram on " + Place.Place.PortWords() +
           ", or Keep listening to take every one until Stop. File, Open capture... (Ctrl+O) reads what tcpdump or "
           "Wireshark caught; Ctrl+D shows the list of datagrams.";
}

// Filled by position, so the order must stay that of TMenuState's fields. The second is true for a
// session or a reading, the third for a reading only.
TMenuState TDesk::MenuState() const {
    return {Busy, Listening.Running() || ReadingCapture, ReadingCapture, Shown.CanUndo(), List.Filter().Fold};
}

// Port 0 is turned away, because 0 is what WriteListenPort is given to forget the choice. Choosing
// 1162 writes 1162; choosing TrapPort writes 0.
void TDesk::PortClick() {
    if (Busy || Listening.Running() || ReadingCapture) return;
    uint16_t Chosen = 0;
    if (!View.AskPort(Place.Place.Port, Chosen) || Chosen == 0) return;
    std::string Why;
    // The trap port is the default: choosing it forgets the choice.
    const bool Remembered = WriteListenPort(SettingsFolder(), Chosen == TListeningPlace::TrapPort ? 0 : Chosen, Why);
    // The port is used even when it could not be remembered; the line added then carries Why.
    Place.Place.Port = Chosen;
    Listening.MoveTo(Place.Place);
    AppendLines({PortChosenLine(Place.Place, Remembered ? "" : Why)});
    // Needed although no button changes: ShowButtons also sends the hint for the empty record,
    // which names the port.
    ShowButtons();
}

std::string TDesk::AboutText() const {
    std::string Folders;
    for (const std::filesystem::path& Folder : MibFoldersToRead(SettingsFolder()))
        Folders += (Folders.empty() ? "" : "\n  ") + PathText(Folder);
    return std::string(Title) + " " + KERROWAN_VERSION +
           "\nShows what SNMP traps and informs carry, as they come or from a capture.\n\nListening on " +
           Place.Place.PortWords() + ".\nSettings (SNMPv3 users, this program's engine, the port and MIB folder chosen):\n  " +
           PathText(SettingsFolder()) + "\nMIB folders read:\n  " + Folders;
}

void TDesk::ShowReadingTitle() {
    const uint64_t Size = Reading.Size();
    // Multiplied before it is divided, or the whole-number division would give 0 until the end:
    // 512 of 2048 bytes is 51200 / 2048 = 25. An empty file counts as 100, which avoids dividing
    // by zero.
    const uint64_t Percent = Size == 0 ? 100 : Reading.BytesRead() * 100 / Size;
    View.SetTitle(std::string(Title) + " - reading " + ReadingName + ": " + std::to_string(Percent) + " %");
}

// Reached from Tick when the reading ended by itself, and from KeepListeningClick after stopping
// it; the closing line tells which from Result.Stopped.
void TDesk::EndReading() {
    View.StopTimer();
    const TCaptureReading::TResult Result = Reading.Finish();
    const TKept::TSince Mine = Store.Since(CaptureFirst);
    SayForgotten();
    AppendLines({CaptureClosing(ReadingName, Reading.Port(),
                                {Result.Account, Result.Stopped, Reading.BytesRead(), Reading.Size(), Result.ReadError,
                                 Mine.Kept, Mine.LetGo})});
    // Lowered before ShowButtons, so that Receive is offered again and Stop turns back into Keep
    // listening.
    ReadingCapture = false;
    View.SetTitle(Title);
    ShowButtons();
    RowsChanged();
}

// Unlike KeepListeningClick, it adds no closing lines to the record and takes no last batch: the
// window is going.
void TDesk::WindowClosing() {
    Reading.Stop();
    Listening.Stop();
    View.StopTimer();
}

// Moves what came since the last call into the record. The entry count, the passed over and the
// dropped are read first, because ToAppend uses the batch up.
void TDesk::TakeBatch() {
    TWindowBatches::TBatch Batch = Batches.TakeBatch(Listening.Dropped());
    Tally.Shown += Batch.Entries.size();
    Tally.NotShown += Batch.NotShown;
    // What was passed over and dropped is kept among the datagrams too.
    if (!Batch.PassedOver.Empty()) Store.AddNote(PassedOverLines(Batch.PassedOver));
    if (Batch.Dropped > 0) Store.AddNote({DroppedBySystemLine(Batch.Dropped)});
    if (std::vector<TRecordEntry> Entries = std::move(Batch).ToAppend(); !Entries.empty()) AppendEntries(std::move(Entries));
    SayForgotten();
    // Only while it runs: after Stop, the caller sets the title.
    if (Listening.Running()) ShowKeepListeningTitle();
}

void TDesk::ShowKeepListeningTitle() {
    View.SetTitle(KeepListeningTitle(Place.Place, Listening.Since(), Listening.Received(), Listening.PassedOver()));
}

// Said once in the desk's life, however often datagrams are forgotten. It goes through AppendEntry
// and not AppendLines, so it is shown in the record without becoming a note in the store.
void TDesk::SayForgotten() {
    if (ForgottenSaid || Store.Forgotten() == 0) return;
    ForgottenSaid = true;
    AppendEntry({{TKept::ForgottenLine()}, 0});
}

// The name's ending wins over the dialog's choice: "a.pcap" is a capture and "a.txt" is text
// whatever was chosen, while "a" or "a.log" follows CaptureChosen.
bool TDesk::SavesCapture(const std::filesystem::path& Path, bool CaptureChosen) {
    const std::filesystem::path Extension = Path.extension();
    return Extension == ".pcap" || (Extension != ".txt" && CaptureChosen);
}

// False means cancelled, refused while busy, or failed, so a caller such as MayClose takes none of
// these for saved. Save runs on the worker's thread, and what it captures by reference lasts,
// because WhilePainting waits for it.
bool TDesk::SaveAs(const std::function<bool(const std::filesystem::path& Path, bool Capture, std::string& Why)>& Save) {
    if (Busy) return false;
    std::filesystem::path Path;
    bool CaptureChosen = false;
    if (!View.AskWhereToSave(SaveFolder, Path, CaptureChosen)) return false;
    std::string Why;
    bool Saved = false;
    // Every datagram kept may be many: written off the window's thread.
    WhilePainting(std::string(Title) + " - saving...", [&] { Saved = Save(Path, SavesCapture(Path, CaptureChosen), Why); });
    View.EndBusy();
    Busy = false;
    if (Listening.Running()) ShowKeepListeningTitle();
    else View.SetTitle(Title);
    ShowButtons();
    // The folder is remembered only after a save that worked, so the next dialog does not open
    // where writing failed.
    if (Saved) SaveFolder = Path.parent_path();
    else View.Warn("The record was not saved: " + Why);
    // Its buttons were disabled while it saved, the one pressed too, which
    // took the keyboard with it: back to Receive, as after a press.
    View.FocusReceive();
    return Saved;
}

bool TDesk::SaveEveryDatagram() {
    // What is kept as it starts is what it writes.
    const uint64_t Through = Store.NextNumber() - 1;
    const bool Saved =
        SaveAs([this](const std::filesystem::path& Path, bool Capture, std::string& Why) { return SaveTo(Path, Capture, Why); });
    // With NextNumber 41 at the start, Through is 40, and datagrams from 41 on still count as
    // never saved, even if they came during the save. The max keeps the mark from going back.
    if (Saved) SavedThrough = std::max(SavedThrough, Through);
    return Saved;
}

void TDesk::SaveClick() { SaveEveryDatagram(); }

uint64_t TDesk::NeverSaved() const { return Store.Since(SavedThrough + 1).Kept; }

// Whether the window may close. Choosing to save answers with the save's own result, so a
// cancelled dialog or a failed write keeps the window open and the datagrams with it.
bool TDesk::MayClose() {
    const uint64_t Unsaved = NeverSaved();
    if (Unsaved == 0 || Busy) return true;
    const std::string Question = Counted(Unsaved) + (Unsaved == 1 ? " datagram kept was" : " datagrams kept were") +
                                 " never saved, and will be gone once the window closes. Save them first?";
    switch (View.AskSaveBeforeClosing(Question)) {
        case TCloseChoice::Save: return SaveEveryDatagram();
        case TCloseChoice::Discard: return true;
        case TCloseChoice::Cancel: return false;
    }
    return false;
}

// SavedThrough is not moved: these are chosen rows and not everything up to a number, so MayClose
// still counts them as never saved.
void TDesk::SaveRows(const std::vector<size_t>& Rows) {
    // Their datagrams as they are now, whatever the list does meanwhile.
    const std::vector<uint64_t> Chosen = List.NumbersAt(Rows);
    if (Chosen.empty()) return;
    SaveAs([this, &Chosen](const std::filesystem::path& Path, bool Capture, std::string& Why) {
        return SaveFile(
            Path,
            [&](const TChunkWriter& Write) { return Capture ? Store.WriteCaptureOf(Chosen, Write) : Store.WriteTextOf(Chosen, Write); },
            Why);
    });
}

// Stops at MostCopiedRows datagrams or once the text reaches MostCopiedBytes. The size is tested
// after a chunk is appended, so the text may pass the limit by part of that chunk. Datagrams tells
// how many were written, which CopyRows compares with how many were chosen.
TDesk::TCopied TDesk::CopiedText(const std::vector<uint64_t>& Numbers) const {
    TCopied Copied;
    Store.WriteTextOf(Numbers, [&Copied](std::string_view Chunk) {
        Copied.Text.append(Chunk);
        return Copied.Text.size() < MostCopiedBytes;
    }, MostCopiedRows, &Copied.Datagrams);
    return Copied;
}

std::string TDesk::RowsText(const std::vector<size_t>& Rows) const { return CopiedText(List.NumbersAt(Rows)).Text; }

void TDesk::CopyRows(const std::vector<size_t>& Rows) {
    if (Busy) return;
    // Turned into datagram numbers before the work starts, since a row's index may mean another
    // datagram once the list has changed.
    const std::vector<uint64_t> Chosen = List.NumbersAt(Rows);
    if (Chosen.empty()) return;
    // The lines of many are made off the window's thread, and a copy holds
    // only so many: Save writes every one.
    TCopied Copied;
    WhilePainting(std::string(Title) + " - copying...", [&] { Copied = CopiedText(Chosen); });
    View.EndBusy();
    Busy = false;
    if (Listening.Running()) ShowKeepListeningTitle();
    else View.SetTitle(Title);
    ShowButtons();
    // The clipboard is touched only when there are lines, so a copy that found none leaves its old
    // content there.
    if (!Copied.Text.empty()) View.PutOnClipboard(Copied.Text);
    if (Copied.Datagrams < Chosen.size())
        View.Warn("The lines of the first " + Counted(Copied.Datagrams) + " of the " + Counted(Chosen.size()) +
                  " datagrams chosen were copied: a copy holds at most " + Counted(MostCopiedRows) + " datagrams or " +
                  std::to_string(MostCopiedBytes >> 20) + " MiB of lines. Save... writes every one of them.");
}

void TDesk::ListKey() {
    Open = !Open;
    View.ShowList(Open);
    // Nothing was followed while it was closed.
    RowsChanged();
}

// Opens and never closes, unlike ListKey, so that typing in the filter cannot hide the list.
void TDesk::FilterKey() {
    if (Open) return;
    Open = true;
    View.ShowList(true);
    RowsChanged();
}

void TDesk::FilterTyped(const std::string& Text) {
    // Emptying the box does not open a closed list; only a text does.
    if (!Text.empty()) FilterKey();
    // A copy of the filter with one field changed: the sender, the trap and the folding stay as
    // they were.
    TDatagramList::TFilter Filter = List.Filter();
    Filter.Text = Text;
    List.SetFilter(std::move(Filter));
    RowsChanged();
}

void TDesk::FoldRepeats(bool Fold) {
    TDatagramList::TFilter Filter = List.Filter();
    Filter.Fold = Fold;
    List.SetFilter(std::move(Filter));
    RowsChanged();
}

void TDesk::OnlySenderOf(size_t Row) {
    TTaken Datagram;
    // When the row shows no datagram that is still kept, the filter is left as it was.
    if (!Store.Find(List.NumberAt(Row), Datagram)) return;
    TDatagramList::TFilter Filter = List.Filter();
    Filter.Sender = Datagram.Sender.Text();
    Narrow(std::move(Filter));
}

void TDesk::OnlyTrapOf(size_t Row) {
    TDatagramRow Made;
    if (!List.Row(Row, Made)) return;
    TDatagramList::TFilter Filter = List.Filter();
    Filter.Name = Made.Name;
    Narrow(std::move(Filter));
}

// Starts from an empty filter, so the text goes along with the sender and the trap. Only the
// folding is carried over, as it leaves no datagram out.
void TDesk::EveryDatagram() {
    TDatagramList::TFilter Filter;
    Filter.Fold = List.Filter().Fold;
    Narrow(std::move(Filter));
}

void TDesk::Narrow(TDatagramList::TFilter Filter) {
    // The window shows what narrows its list and how many match, so that
    // rows left out are never taken for rows that did not come.
    List.SetFilter(std::move(Filter));
    // RowsChanged shows this only while the list is open, so it is called here as well for a
    // closed one.
    ShowNarrowing();
    RowsChanged();
}

void TDesk::RowChosen(size_t Row) {
    TTaken Datagram;
    const uint64_t Number = List.NumberAt(Row);
    if (!Store.Find(Number, Datagram)) return;
    View.ShowDetail(DetailOf(Datagram));
    // Its lines in the record, when it still shows them.
    size_t Line = 0;
    for (const TRecordEntry& Entry : Shown.Entries()) {
        if (Entry.Kept == Number) {
            View.ShowRecordLine(Line);
            return;
        }
        Line += Entry.Lines.size();
    }
}

bool TDesk::SaveTo(const std::filesystem::path& Path, bool Capture, std::string& Why) const {
    return SaveFile(
        Path, [&](const TChunkWriter& Write) { return Capture ? Store.WriteCapture(Write) : Store.WriteText(Write); },
        Why);
}

// The same button clears and undoes, as Shown.CanUndo() decides and ShowButtons labels it. Shown
// and Store always go the same way here.
void TDesk::ClearClick() {
    if (Busy) return;
    if (Shown.CanUndo()) {
        Shown.Undo();
        Store.Undo();
        Redraw();
    } else {
        Shown.Clear();
        Store.Clear();
        View.ClearRecord();
        // Nothing cleared stays in view: the chosen datagram's detail goes too.
        View.ShowDetail({});
    }
    // After the store has changed, since the list is made afresh from what the store keeps.
    List.Reset();
    ShowButtons();
    RowsChanged();
}

// Guarded, because ClearClick without anything to undo would clear.
void TDesk::UndoKey() {
    if (Shown.CanUndo()) ClearClick();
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
    // Tried, never waited for: another program holding the settings is said.
    if (!WriteMibFolder(SettingsFolder(), Folder, Why, 0)) return false;
    Mibs.Start(MibFoldersToRead(SettingsFolder()));
    return true;
}

// Puts the lines in both places: in the store as a note and in the record under number 0, which
// stands for no kept datagram.
void TDesk::AppendLines(const TLines& Lines, bool Headed) {
    Store.AddNote(Lines);
    AppendEntry({Lines, 0, Headed});
}

void TDesk::AppendEntry(TRecordEntry Entry) {
    std::vector<TRecordEntry> One;
    // Pushed and not given in braces, since an initializer list would copy the entry's lines.
    One.push_back(std::move(Entry));
    AppendEntries(std::move(One));
}

// Adds to the record first, then changes the view by the difference. Dropped owns the entries
// pushed out, so that the view can still be given their lines.
void TDesk::AppendEntries(std::vector<TRecordEntry> Entries) {
    size_t Added = 0;
    std::vector<TRecordEntry> Dropped;
    const auto Keep = [&](TRecordEntry Entry) {
        ++Added;
        for (TRecordEntry& Old : Shown.Add(std::move(Entry))) Dropped.push_back(std::move(Old));
    };
    for (TRecordEntry& Entry : Entries) Keep(std::move(Entry));
    // The line telling that entries were dropped is an entry too: it is counted in Added and may
    // push out one more, which Keep also collects.
    if (!Dropped.empty() && !DroppedSaid) {
        DroppedSaid = true;
        Keep({{TRecord::DroppedLine()}, 0});
    }
    // More than the record keeps: some of these are gone already.
    if (Added >= TRecord::MaxEntries) {
        Redraw();
        return;
    }
    // The oldest attempts' lines leave the top of the record, the new ones
    // come in at its end.
    std::vector<const TLines*> Oldest;
    std::vector<TShownLines> Newest;
    for (const TRecordEntry& Old : Dropped) Oldest.push_back(&Old.Lines);
    const std::deque<TRecordEntry>& Now = Shown.Entries();
    // The new entries are the last Added ones: with 10 in the record and 3 added, those at 7, 8
    // and 9. The pointers stay good because the record does not change before the view has them.
    for (auto It = Now.end() - static_cast<std::ptrdiff_t>(Added); It != Now.end(); ++It) Newest.push_back({&It->Lines, It->Headed});
    if (!Oldest.empty()) View.DropFromRecord(Oldest);
    View.AppendToRecord(Newest, true);
}

// Passes false where the other calls pass true, as these lines continue an entry instead of
// starting one.
void TDesk::AppendToLast(const TLines& Lines) {
    Shown.AddLines(Lines);
    View.AppendToRecord({{&Lines, false}}, false);
}

// For when a difference will not do: after an undo, or when more came at once than the record
// keeps. The view is emptied first, or the old lines would stand twice.
void TDesk::Redraw() {
    View.ClearRecord();
    std::vector<TShownLines> All;
    for (const TRecordEntry& Entry : Shown.Entries()) All.push_back({&Entry.Lines, Entry.Headed});
    View.AppendToRecord(All, true);
}

}  // namespace kerrowan
