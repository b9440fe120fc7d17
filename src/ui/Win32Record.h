// The Windows window's record: its rich edit control, into which lines go as
// paragraphs, every row after a line's first set in, room between rows for
// combining marks and a gap above an attempt's first line, the newest line
// kept wholly in view; the oldest lines leave from its start.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <string>
#include <optional>
#include <vector>

#include "desk/DeskView.h"

#include "desk/Commands.h"

namespace kerrowan {

class TRecordView {
public:
    // Makes the control, read-only and scrolled when longer than it is tall.
    TRecordView(HWND Parent, RECT Place, int Id, HFONT Font);
    HWND Handle() const { return Control; }

    // Appends attempts' lines in one edit; the first attempt's continue the
    // last one already there unless NewAttempt.
    // A heading's line is set in bold.
    void Append(const std::vector<TShownLines>& Attempts, bool NewAttempt);
    // Takes the lines of attempts dropped from the record's start out of the control.
    void DropFirst(const std::vector<const TLines*>& Dropped);
    void Clear();
    void SelectAll();
    // The context menu: the record's own Copy and Select All, then More;
    // the command chosen among More, if one was.
    std::optional<TCommand> ShowMenu(HWND Owner, LPARAM Where, const std::vector<TMenuItem>& More);
    // Line (0 the first) at the top of the record.
    void ShowLine(size_t Line);
    // The newest line wholly in view, its last row too.
    void ShowEnd();
    // What the record says, greyed, while it is empty: drawn over the
    // control after it paints itself, as a rich edit control has no
    // placeholder of its own; never its text.
    void SetHint(const std::wstring& Hint);

private:
    LONG Length() const;
    static LRESULT CALLBACK Painted(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam, UINT_PTR Id, DWORD_PTR Self);
    void DrawHint();

    HWND Control;
    HFONT Font;
    LONG RowTwips = 0;  // from one row's top to the next's
    std::wstring Hint;
};

}  // namespace kerrowan
