// The program's one window, drawn with Qt: the menu bar, and below it, as
// designed, the record, a read-only text area of what each attempt
// received, and the buttons below it ("&Receive", "&Keep listening",
// "Sa&ve...", "C&lear", "SNMPv3 &users..."). What each of them does is the
// window logic's (desk/Desk.h); this window only draws. The window grows by
// the menu bar's height, so that what lies below it keeps its designed
// places and sizes.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "desk/Desk.h"
#include "desk/WindowPlace.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QTextEdit;
class QPushButton;
class QTimer;

namespace kerrowan {

class TForm1 : public QWidget, private TDeskView {
    Q_OBJECT

public:
    explicit TForm1(QWidget* Parent = nullptr, TDeskPlace Place = {});

    QMenuBar* Menus;
    // Everything below the menu bar, laid out as designed.
    QWidget* Body;
    QTextEdit* Memo1;
    QPushButton* Button1;
    QPushButton* KeepButton;
    QPushButton* SaveButton;
    QPushButton* ClearButton;
    QPushButton* UsersButton;
    // The filter of the list of datagrams, always there, and the list
    // beside the record when it is open.
    QLabel* FilterLabel;
    QLineEdit* FilterEdit;
    QCheckBox* FoldBox;
    class TDatagramPane* Pane;

    TDesk& Desk() { return Logic; }
    const TDesk& Desk() const { return Logic; }

public slots:
    // One attempt, as the window logic makes it.
    void Button1Click();

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    QPushButton* ButtonOf(TButton Which) const;
    void LayOut(const TWindowLayout& Layout);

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
    // The menu bar's menus, drawn afresh from the window logic's as each opens.
    void MakeMenus();
    int MenuHeight() const;
    QWidget* WidgetOf(TControl Control) const;
    TFocus FocusNow() const;

    QSize DesignedClient;  // known once the window is first shown
    QTimer* BatchTimer;
    TDesk Logic;
};

}  // namespace kerrowan
