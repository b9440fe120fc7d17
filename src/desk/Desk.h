// The window logic, toolkit-free: every decision the program's window makes,
// written once for both windows. What a press, Keep listening and its Stop,
// Save, Clear and Undo clear, the SNMPv3 users and the MIB folder do; what
// is appended to the record; what the title says; which buttons may be
// pressed and what they read; when Keep listening's datagrams are taken.
// A window (TDeskView) forwards its events here and draws what it is told.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "record/DatagramList.h"
#include "desk/DeskView.h"
#include "record/Kept.h"
#include "record/Batches.h"
#include "mibfiles/MibLoading.h"
#include "record/Record.h"
#include "users/UserSetup.h"
#include "receive/CaptureReading.h"
#include "receive/Listening.h"

namespace kerrowan {

// Where a press and Keep listening listen, and how long a press waits; and
// how much is kept: as Kept.h says, unless a test says otherwise.
struct TDeskPlace {
    TListeningPlace Place;
    size_t MostKept = TKept::MostItems;
    size_t MostKeptBytes = TKept::MostBytes;
};

class TDesk {
public:
    // How often Keep listening's datagrams are taken in, a batch at a time.
    static constexpr int BatchMs = 250;
    static constexpr const char* Title = "Kerrowan";

    explicit TDesk(TDeskView& View, TDeskPlace Place = {});
    ~TDesk();
    TDesk(const TDesk&) = delete;
    TDesk& operator=(const TDesk&) = delete;

    // Once the window's controls are there: the buttons named, and a line
    // for stored settings that could not be read.
    void Start();
    // Reads the user's MIB files off the window's thread, and again whenever
    // they or the chosen folder change; the program does when it starts.
    void ReadMibFiles();
    // Reads them again now: the MIB folder dialog's Reload.
    void ReloadMibFiles();

    // One attempt: waits up to 5 s for a datagram on a thread of its own,
    // the window painted meanwhile but taking no input; appends its lines
    // as soon as it comes, and then what else came.
    void ReceiveClick();
    // Starts or stops keeping on listening; stops reading a capture.
    void KeepListeningClick();
    // Asks which capture file to open, and opens it; opens Path: its
    // datagrams to the listening port read off the window's thread into
    // what is kept and the list, the title saying how far, Stop ending it,
    // and its account said at its end.
    void OpenCaptureClick();
    void OpenCapture(const std::filesystem::path& Path);
    bool ReadingACapture() const { return ReadingCapture; }
    // Listen, Port...: the port to listen on from now on, remembered for
    // the next start.
    void PortClick();
    // What the menu bar offers now.
    TMenuState MenuState() const;
    // What the record says to do while it is empty.
    std::string EmptyRecordHint() const;
    // About Kerrowan: the version, where the settings and MIB files are.
    std::string AboutText() const;
    // Asks where to save the record, and as what, and saves it.
    void SaveClick();
    // Clears the record, or brings back what Clear took.
    void ClearClick();
    // Ctrl+Z: Undo clear, when there is anything to bring back.
    void UndoKey();
    void UsersClick();
    void MibFolderClick();
    // The view's timer: Keep listening's next batch.
    void Tick();
    // A command of a key or a menu (Commands.h), with where the keyboard's
    // focus was, and, for the list's menu, the row it was opened on: the
    // one place that decides what Ctrl+A and Ctrl+C act on, and the rest.
    void Command(TCommand Which, TFocus Focus, size_t Row = 0);
    // The window is asked to close: true when it may. With datagrams kept
    // that no Save wrote, the user is asked first whether to save them (and
    // it closes once they are saved), let them go, or not close.
    bool MayClose();
    // Datagrams kept now that no Save wrote.
    uint64_t NeverSaved() const;
    // The window goes: the port is let go, nothing more drawn.
    void WindowClosing();

    // The list of datagrams: the filter typed (lines holding the text), the
    // repeats folded or not, only one row's sender or trap, or every
    // datagram again; a row chosen (its lines and bytes shown, and its lines
    // in the record brought into view); rows copied, or saved.
    // The list shown beside the record, or not (Ctrl+D); a filter typed or
    // Ctrl+F shows it too.
    void ListKey();
    void FilterKey();
    bool ListOpen() const { return Open; }
    void FilterTyped(const std::string& Text);
    void FoldRepeats(bool Fold);
    void OnlySenderOf(size_t Row);
    void OnlyTrapOf(size_t Row);
    void EveryDatagram();
    void RowChosen(size_t Row);
    // Copies the lines of the rows' datagrams, made off the window's thread,
    // up to MostCopiedRows datagrams or MostCopiedBytes of lines, saying
    // so when more were chosen; Save writes every one.
    static constexpr size_t MostCopiedRows = 10000;
    static constexpr size_t MostCopiedBytes = size_t{16} << 20;
    void CopyRows(const std::vector<size_t>& Rows);
    void SaveRows(const std::vector<size_t>& Rows);
    // The lines of the rows' datagrams, a blank line between, as they are copied.
    std::string RowsText(const std::vector<size_t>& Rows) const;
    const TDatagramList& Datagrams() const { return List; }

    // The MIB folder dialog's choice: Folder's files read from now on (the
    // default folder's when empty); false with Why when it could not be
    // remembered.
    bool UseMibFolder(const std::filesystem::path& Folder, std::string& Why);

    // Appends lines below the earlier ones, as a press does, and keeps them
    // beside the datagrams; Headed when the first is an attempt's heading.
    void AppendLines(const TLines& Lines, bool Headed = false);
    // Writes what is kept to Path: a capture file of every datagram, or
    // the lines of every datagram and note as UTF-8 text. False with Why
    // when it could not be written.
    bool SaveTo(const std::filesystem::path& Path, bool Capture, std::string& Why) const;
    // Whether a name saves a capture file: by its extension, .pcap or .txt,
    // and otherwise by the kind chosen in the dialog.
    static bool SavesCapture(const std::filesystem::path& Path, bool CaptureChosen);

    // What the record shows, and every datagram kept.
    const TRecord& Record() const { return Shown; }
    const TKept& Kept() const { return Store; }
    // What Keep listening has handed the window since it opened: the
    // datagrams it showed, and those it counted as not shown.
    struct TListened {
        uint64_t Shown = 0;
        uint64_t NotShown = 0;
    };
    const TListened& Listened() const { return Tally; }
    TUserSetup& Users() { return Setup; }
    const TMibLoading& MibFiles() const { return Mibs; }
    bool KeepingOn() const { return Listening.Running(); }

private:
    // The list narrowed by Filter, the window told.
    void Narrow(TDatagramList::TFilter Filter);
    TTrapAttempt AttemptWhilePainting();
    // Runs Work on a thread of its own while the window keeps painting and
    // takes no input, its title saying Doing.
    void WhilePainting(const std::string& Doing, const std::function<void()>& Work);
    void TakeBatch();
    // Appends an entry to the record, as it is shown.
    void AppendEntry(TRecordEntry Entry);
    void AppendEntries(std::vector<TRecordEntry> Entries);
    // Says once, when they start to go, that the oldest kept datagrams go.
    void SayForgotten();
    // Asks where and saves what Produce writes, or says why it could not.
    bool SaveAs(const std::function<bool(const std::filesystem::path& Path, bool Capture, std::string& Why)>& Save);
    // Save of every datagram kept, what it wrote counted as saved.
    bool SaveEveryDatagram();
    // The lines of the datagrams numbered Numbers, as many as a copy holds.
    struct TCopied {
        std::string Text;
        size_t Datagrams = 0;
    };
    TCopied CopiedText(const std::vector<uint64_t>& Numbers) const;
    void AppendToLast(const TLines& Lines);
    // The whole record drawn afresh from what it keeps.
    void Redraw();
    // The open list told that its rows may have changed; from the list's
    // own thread, once however many times it says so before the window
    // takes it in.
    void RowsChanged();
    void RowsChangedElsewhere();
    // What narrows the list and how many datagrams match, said beside it.
    void ShowNarrowing();
    std::string NarrowingWords() const;
    void ShowButtons();
    void ShowKeepListeningTitle();
    void ShowReadingTitle();
    // The capture's reading has ended, or was stopped: its account said.
    void EndReading();

    TDeskView& View;
    TDeskPlace Place;
    bool Busy = false;
    bool DroppedSaid = false;
    bool ForgottenSaid = false;
    TUserSetup Setup;
    TRecord Shown;
    TKept Store;
    TDatagramList List{Store};
    TWindowBatches Batches;
    // Receiving's outlets: the store first, which numbers what it keeps,
    // then the window's batches.
    std::vector<TOutlet*> Outlets{&Store, &Batches};
    TListening Listening;
    // A capture file read into the store as if received, the list showing it.
    TCaptureReading Reading{Setup.Security(), {&Store}};
    bool ReadingCapture = false;       // from its start until its account is said
    std::string ReadingName;
    uint64_t CaptureFirst = 0;         // the number of its first datagram
    std::filesystem::path OpenFolder;  // where the last capture opened was
    std::filesystem::path SaveFolder;  // where the last Save went
    uint64_t SavedThrough = 0;         // the number of the last datagram a Save wrote
    bool Open = false;                 // the list beside the record
    uint64_t SessionFirst = 0;     // the number of Keep listening's first datagram
    uint64_t PressKept = 0;        // the number of the last press's datagram
    TListened Tally;
    TMibLoading Mibs;
    std::atomic<bool> RowsPosted{false};
};

}  // namespace kerrowan
