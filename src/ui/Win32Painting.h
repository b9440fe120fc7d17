// The Windows window's thread while a press listens on a thread of its own:
// work posted to it from that thread, and a message loop that keeps the
// window painted but takes no input, so that clicks and keys never reach
// the window during the wait.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <functional>

namespace kerrowan {

// The message that carries posted work to a window.
inline constexpr UINT PostedWorkMessage = WM_APP + 1;

// Posts Work to Window's thread; called from any thread.
void PostWork(HWND Window, std::function<void()> Work);
// Runs the work a PostedWorkMessage carries (its LParam).
void RunPostedWork(LPARAM Work);
// Paints and runs posted work, dropping input, until Done; then runs what
// was posted to Window before Done was set. A WM_QUIT met meanwhile is
// posted again.
void PaintUntil(HWND Window, const std::atomic<bool>& Done);
// Drops the clicks and keys queued for the thread.
void DropQueuedInput();

}  // namespace kerrowan
