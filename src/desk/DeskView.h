// What a window can do, as the window logic (Desk.h) asks it: show the
// record's lines, name and enable the buttons, set the title, ask where to
// save and show a message, run a timer, wait for a press while painting,
// and open the dialogs. Each toolkit's window implements it and decides
// nothing itself.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "desk/Commands.h"

namespace kerrowan {

class TUserSetup;
struct TDatagramDetail;

// The buttons below the record.
enum class TButton { Receive, Keep, Save, Clear, Users };
inline constexpr TButton AllButtons[] = {TButton::Receive, TButton::Keep, TButton::Save, TButton::Clear,
                                         TButton::Users};

// What a button reads, with its accelerator marked by "&", and whether it
// may be pressed.
enum class TCloseChoice : uint8_t { Save, Discard, Cancel };

struct TButtonFace {
    std::string Text;
    bool Enabled = true;
    bool operator==(const TButtonFace&) const = default;
};

using TLines = std::vector<std::string>;

// An attempt's lines as the record shows them, and whether the first is
// its heading, which the record sets apart so that the eye lands on it
// rather than on the lines under it.
struct TShownLines {
    const TLines* Lines;
    bool Headed = false;
};

class TDeskView {
public:
    virtual ~TDeskView() = default;

    // The record: attempts' lines appended in one edit, the first attempt's
    // continuing the last one there unless NewAttempt; the oldest attempts'
    // lines taken from its start; emptied.
    virtual void AppendToRecord(const std::vector<TShownLines>& Attempts, bool NewAttempt) = 0;
    virtual void DropFromRecord(const std::vector<const TLines*>& Oldest) = 0;
    virtual void ClearRecord() = 0;

    virtual void SetTitle(const std::string& Title) = 0;
    virtual void ShowButton(TButton Which, const TButtonFace& Face) = 0;
    virtual void FocusReceive() = 0;
    // What an empty record says to do, greyed, until its first line.
    virtual void ShowHint(const std::string& Hint) = 0;

    // Where to save, starting in StartIn (the user's documents folder when
    // empty), and whether the capture file's kind was chosen; false when
    // the user cancelled.
    virtual bool AskWhereToSave(const std::filesystem::path& StartIn, std::filesystem::path& Path, bool& CaptureChosen) = 0;
    virtual void Warn(const std::string& Message) = 0;
    // Which capture file to open, starting in StartIn (the user's documents
    // folder when empty); false when the user cancelled.
    virtual bool AskCaptureToOpen(const std::filesystem::path& StartIn, std::filesystem::path& Path) = 0;
    // Question asked as the window closes with datagrams never saved.
    virtual TCloseChoice AskSaveBeforeClosing(const std::string& Question) = 0;
    // Which UDP port to listen on, Now first; false when the user cancelled.
    virtual bool AskPort(uint16_t Now, uint16_t& Chosen) = 0;
    // A message with its title, to be read and closed (About).
    virtual void Tell(const std::string& Title, const std::string& Text) = 0;
    // The window closes, as its close button would close it.
    virtual void Close() = 0;
    // Fold repeats is on or off, chosen elsewhere than its box.
    virtual void ShowFold(bool Folded) = 0;

    // Calls the window logic's Tick every Ms milliseconds until stopped.
    virtual void StartTimer(int Ms) = 0;
    virtual void StopTimer() = 0;

    // A press's wait: the wait cursor on, then off again with the clicks
    // and keys that came meanwhile dropped.
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
    // Runs Work on the window's thread; called from any thread.
    virtual void Post(std::function<void()> Work) = 0;
    // Keeps the window painted, taking no input, and runs what is posted,
    // until Done is set; then runs what was posted before it was.
    virtual void WaitPainting(const std::atomic<bool>& Done) = 0;

    // The list of datagrams: shown beside the record or not (the window
    // widening or narrowing by ListWidth); one's lines and bytes shown
    // beside it; the record's line Line brought into view; text on the
    // clipboard.
    virtual void ShowList(bool Open) = 0;
    virtual void ShowDetail(const TDatagramDetail& Detail) = 0;
    virtual void ShowRecordLine(size_t Line) = 0;
    virtual void PutOnClipboard(const std::string& Text) = 0;
    // The filter as it now is: its text (set in the filter's box when it
    // was changed elsewhere) and what else narrows the list, in words,
    // shown beside it (empty: nothing).
    virtual void ShowFilter(const std::string& Text, const std::string& Narrowing) = 0;
    // The list's rows may have changed: what changed taken in, the newest
    // followed unless the list was scrolled away from it. Told whenever
    // rows may have come, gone or changed while the list is open, so that
    // no window asks the list again and again.
    virtual void FollowRows() = 0;
    // The list's rows chosen, in order.
    virtual std::vector<size_t> ChosenRows() = 0;

    // The keyboard's focus on the filter's box, its text chosen.
    virtual void FocusFilter() = 0;
    // Everything chosen in Where (the record, the list's rows, or the text
    // that has the focus); what is chosen in Where (the record or that
    // text) put on the clipboard.
    virtual void SelectAll(TFocus Where) = 0;
    virtual void CopySelection(TFocus Where) = 0;

    // The dialogs: the SNMPv3 users, and the MIB folder (which chooses a
    // folder through the window logic's UseMibFolder).
    virtual void OpenUsers(TUserSetup& Setup) = 0;
    virtual void OpenMibFolder() = 0;
};

}  // namespace kerrowan
