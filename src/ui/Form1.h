// The program's one window, drawn with Qt: the record, a read-only text area
// of what each attempt received, and the buttons below it ("&Receive",
// "&Keep listening", "Sa&ve...", "C&lear", "SNMPv3 &users..."), with "MIB
// &folder..." in the record's context menu and on Ctrl+M. What each of
// them does is the window logic's (desk/Desk.h); this window only draws.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "desk/Desk.h"
#include "desk/WindowPlace.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class QPushButton;
class QTimer;

namespace kerrowan {

class TForm1 : public QWidget, private TDeskView {
    Q_OBJECT

public:
    explicit TForm1(QWidget* Parent = nullptr, TDeskPlace Place = {});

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

private:
    QPushButton* ButtonOf(TButton Which) const;
    void LayOut(const TWindowLayout& Layout);

    void AppendToRecord(const std::vector<TShownLines>& Attempts, bool NewAttempt) override;
    void DropFromRecord(const std::vector<const TLines*>& Oldest) override;
    void ClearRecord() override;
    void SetTitle(const std::string& Title) override;
    void ShowButton(TButton Which, const TButtonFace& Face) override;
    void FocusReceive() override;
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
    QWidget* WidgetOf(TControl Control) const;
    TFocus FocusNow() const;

    QSize DesignedClient;  // known once the window is first shown
    QTimer* BatchTimer;
    TDesk Logic;
};

}  // namespace kerrowan
