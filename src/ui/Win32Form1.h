// The program's one window on the Windows API itself: the record, a
// read-only rich edit control of what each attempt received, and the
// buttons below it ("&Receive", "&Keep listening", "Sa&ve...", "C&lear",
// "SNMPv3 &users..."), with "MIB &folder..." in the window's own menu; below
// them the filter of the list of datagrams, the list beside the record
// when it is open (Ctrl+D). What
// each of them does is the window logic's (desk/Desk.h), as in the Qt
// window; this window only draws.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "desk/Desk.h"
#include "ui/Win32DatagramPane.h"
#include "ui/Win32Record.h"

namespace kerrowan {

class TForm1 : private TDeskView {
public:
    explicit TForm1(HINSTANCE Instance, TDeskPlace Place = {});
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    void Show(int ShowCommand);
    // Runs the message loop until the window is closed; returns the exit code.
    int Run();
    TDesk& Desk() { return Logic; }

    HWND Handle = nullptr;
    HWND Memo1 = nullptr;
    HWND Button1 = nullptr;
    HWND ClearButton = nullptr;
    HWND UsersButton = nullptr;
    HWND KeepButton = nullptr;
    HWND SaveButton = nullptr;
    HWND FilterLabel = nullptr;
    HWND FilterEdit = nullptr;
    HWND FoldBox = nullptr;

    // One attempt, as the window logic makes it.
    void Button1Click();

private:
    static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
    LRESULT OnMessage(UINT Message, WPARAM WParam, LPARAM LParam);
    void OnCommand(int Id, int Code);
    // The keys that act from anywhere in the window (Ctrl+S, Ctrl+Z, Ctrl+D,
    // Ctrl+F, Ctrl+A, Ctrl+C); true when Key was one of them.
    bool OnControlKey(HWND Focused, WPARAM Key);
    TFocus FocusOf(HWND Focused) const;
    std::vector<HWND> ControlsOf(TControl Control) const;
    // The record, or a datagram's lines or bytes.
    bool ReadOnlyText(HWND Control) const;
    void CreateControls();
    void PlaceControls(int ClientWidth, int ClientHeight);
    // A length at 96 pixels per inch, in the screen's pixels.
    int Scaled(int Designed) const;

    void AppendToRecord(const std::vector<TShownLines>& Attempts, bool NewAttempt) override;
    void DropFromRecord(const std::vector<const TLines*>& Oldest) override;
    void ClearRecord() override;
    void SetTitle(const std::string& Title) override;
    void ShowButton(TButton Which, const TButtonFace& Face) override;
    void FocusReceive() override;
    void ShowHint(const std::string& Hint) override;
    bool AskWhereToSave(const std::filesystem::path& StartIn, std::filesystem::path& Path, bool& CaptureChosen) override;
    bool AskCaptureToOpen(const std::filesystem::path& StartIn, std::filesystem::path& Path) override;
    void Warn(const std::string& Message) override;
    void StartTimer(int Ms) override;
    void StopTimer() override;
    void BeginBusy() override;
    void EndBusy() override;
    void Post(std::function<void()> Work) override;
    void WaitPainting(const std::atomic<bool>& Done) override;
    void ShowList(bool Open) override;
    void ShowDetail(const TDatagramDetail& Detail) override;
    void ShowRecordLine(size_t Line) override;
    void PutOnClipboard(const std::string& Text) override;
    void ShowFilter(const std::string& Text, const std::string& Narrowing) override;
    void FollowRows() override;
    std::vector<size_t> ChosenRows() override;
    void FocusFilter() override;
    void SelectAll(TFocus Where) override;
    void CopySelection(TFocus Where) override;
    void OpenUsers(TUserSetup& Setup) override;
    void OpenMibFolder() override;
    bool AskPort(uint16_t Now, uint16_t& Chosen) override;
    TCloseChoice AskSaveBeforeClosing(const std::string& Question) override;
    void Tell(const std::string& Title, const std::string& Text) override;
    void Close() override;
    void ShowFold(bool Folded) override;

    HFONT Font = nullptr;
    HMENU Menus = nullptr;
    int MenuGrowth = 0;  // how much taller the window is for its menu bar
    HWND LastFocus = nullptr;
    HCURSOR Before = nullptr;  // the cursor a press's wait cursor replaced
    bool Busy = false;
    int Dpi = 96;
    SIZE DesignedClient{};
    std::unique_ptr<TRecordView> Record;
    std::unique_ptr<TDatagramPane> Pane;
    TDesk Logic;
};

// Shows the message of an exception that reached the message loop; the
// program then goes on.
void ShowError(HWND Owner, const std::string& Message);

}  // namespace kerrowan
