#include "cli/WindowsConsole.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

namespace kerrowan {
namespace {

std::string Utf8(const wchar_t* Text) {
    const int Size = WideCharToMultiByte(CP_UTF8, 0, Text, -1, nullptr, 0, nullptr, nullptr);
    if (Size <= 1) return {};
    std::string Bytes(static_cast<size_t>(Size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text, -1, Bytes.data(), Size, nullptr, nullptr);
    Bytes.pop_back();  // the terminating zero
    return Bytes;
}

bool Usable(DWORD Which) {
    const HANDLE Handle = GetStdHandle(Which);
    return Handle != nullptr && Handle != INVALID_HANDLE_VALUE && GetFileType(Handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

std::vector<std::string> WindowsArguments() {
    int Count = 0;
    wchar_t** Words = CommandLineToArgvW(GetCommandLineW(), &Count);
    std::vector<std::string> Arguments;
    for (int Index = 1; Words != nullptr && Index < Count; ++Index) Arguments.push_back(Utf8(Words[Index]));
    if (Words != nullptr) LocalFree(Words);
    return Arguments;
}

bool ReachConsole() {
    // Redirected to a file or a pipe: written there as it is.
    if (Usable(STD_OUTPUT_HANDLE)) return true;
    // Started from a console: written to it, read from it. That console's
    // shell does not wait for a program with a window, so its prompt may
    // come back before the answer.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    std::FILE* Ignored = nullptr;
    freopen_s(&Ignored, "CONOUT$", "w", stdout);
    freopen_s(&Ignored, "CONOUT$", "w", stderr);
    freopen_s(&Ignored, "CONIN$", "r", stdin);
    std::cout.clear();
    std::cerr.clear();
    std::cin.clear();
    SetConsoleOutputCP(CP_UTF8);
    return true;
}

}  // namespace kerrowan
