// "MIB folder..." of the Windows window's system menu: which folders the
// MIB files are read from, how many modules loaded and every file that
// could not be read; then another folder, the default one again, or none.
#pragma once

#include <windows.h>

namespace kerrowan {

class TDesk;

void ShowMibFolder(HWND Owner, TDesk& Desk);

}  // namespace kerrowan
