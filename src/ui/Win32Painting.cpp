#include "ui/Win32Painting.h"

#include <memory>

namespace kerrowan {
namespace {

bool IsInput(UINT Message) {
    return (Message >= WM_KEYFIRST && Message <= WM_KEYLAST) || (Message >= WM_MOUSEFIRST && Message <= WM_MOUSELAST) ||
           (Message >= WM_NCMOUSEMOVE && Message <= WM_NCXBUTTONDBLCLK);
}

}  // namespace

void PostWork(HWND Window, std::function<void()> Work) {
    auto Posted = std::make_unique<std::function<void()>>(std::move(Work));
    if (PostMessageW(Window, PostedWorkMessage, 0, reinterpret_cast<LPARAM>(Posted.get()))) Posted.release();
}

void RunPostedWork(LPARAM Work) {
    const std::unique_ptr<std::function<void()>> Taken(reinterpret_cast<std::function<void()>*>(Work));
    (*Taken)();
}

void PaintUntil(HWND Window, const std::atomic<bool>& Done) {
    bool Quit = false;
    int QuitCode = 0;
    while (!Done) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
        MSG Message;
        while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
            if (Message.message == WM_QUIT) Quit = true, QuitCode = static_cast<int>(Message.wParam);
            else if (!IsInput(Message.message)) DispatchMessageW(&Message);
        }
    }
    MSG Posted;
    while (PeekMessageW(&Posted, Window, PostedWorkMessage, PostedWorkMessage, PM_REMOVE)) DispatchMessageW(&Posted);
    if (Quit) PostQuitMessage(QuitCode);
}

void DropQueuedInput() {
    MSG Dropped;
    while (PeekMessageW(&Dropped, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&Dropped, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
}

}  // namespace kerrowan
