/*
 * Opens one regular file for reading from front to back, with Win32 calls or POSIX ones as _WIN32
 * chooses. Open first closes what was held, then opens the path, refuses whatever is not a regular
 * file and notes its size. Read gives out bytes only up to that size, counting them in Done.
 * Failures are put into words: Open hands them to its caller, while Read keeps them in Problem and
 * returns 0, as it also does at the end.
 */
#include "capture/CaptureInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kerrowan {
namespace {

constexpr const char* NotAFile = "it is not a regular file (a FIFO, a device or a folder), which is no capture to read";

}  // namespace

TCaptureInput::~TCaptureInput() { Close(); }

#ifdef _WIN32

void TCaptureInput::Close() {
    // nullptr alone stands for nothing held: Open returns on INVALID_HANDLE_VALUE before it sets
    // Handle, so that value never gets here.
    if (Handle != nullptr) CloseHandle(Handle);
    Handle = nullptr;
}

bool TCaptureInput::Open(const std::filesystem::path& Path, std::string& Why) {
    Close();
    // Others may go on writing it: it is read as far as it was.
    const HANDLE File = CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (File == INVALID_HANDLE_VALUE) {
        const DWORD Error = GetLastError();
        Why = Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND ? "there is no such file"
              : Error == ERROR_ACCESS_DENIED                                  ? "it may not be read (access denied)"
                                                                              : "it could not be opened (error " + std::to_string(Error) + ")";
        return false;
    }
    // Held before the checks below, so that Close can release it when one of them fails.
    Handle = File;
    BY_HANDLE_FILE_INFORMATION Information{};
    LARGE_INTEGER Bytes{};
    if (GetFileType(File) != FILE_TYPE_DISK || !GetFileInformationByHandle(File, &Information) ||
        (Information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !GetFileSizeEx(File, &Bytes)) {
        Why = NotAFile;
        Close();
        return false;
    }
    Length = static_cast<uint64_t>(Bytes.QuadPart);
    Done = 0;
    return true;
}

size_t TCaptureInput::Read(char* Into, size_t Most) {
    // Cannot wrap below zero: each request is capped at Left, so Done never passes Length.
    const uint64_t Left = Length - Done;
    if (Handle == nullptr || Left == 0) return 0;
    // A DWORD has 32 bits, so the request is capped at 1 GiB before the cast, which then cannot
    // cut it.
    const DWORD Asked = static_cast<DWORD>(std::min<uint64_t>({Left, Most, 1u << 30}));
    DWORD Got = 0;
    if (!ReadFile(Handle, Into, Asked, &Got, nullptr)) {
        Problem = "reading it failed (error " + std::to_string(GetLastError()) + ")";
        return 0;
    }
    Done += Got;
    return Got;
}

#else

void TCaptureInput::Close() {
    // 0 is a valid descriptor, so nothing held is -1, not 0.
    if (Handle >= 0) close(Handle);
    Handle = -1;
}

bool TCaptureInput::Open(const std::filesystem::path& Path, std::string& Why) {
    Close();
    // Not blocking: a FIFO would wait here for a writer.
    const int File = open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (File < 0) {
        const int Error = errno;
        Why = Error == ENOENT ? "there is no such file" : Error == EACCES ? "it may not be read (permission denied)"
                                                                          : std::string("it could not be opened: ") + std::strerror(Error);
        return false;
    }
    Handle = File;
    struct stat Status {};
    // Asked of the open descriptor, not of the path, so the answer is about the very file that
    // will be read.
    if (fstat(File, &Status) != 0 || !S_ISREG(Status.st_mode)) {
        Why = NotAFile;
        Close();
        return false;
    }
    Length = static_cast<uint64_t>(Status.st_size);
    Done = 0;
    return true;
}

size_t TCaptureInput::Read(char* Into, size_t Most) {
    const uint64_t Left = Length - Done;
    if (Handle < 0 || Left == 0) return 0;
    for (;;) {
        const ssize_t Got = read(Handle, Into, static_cast<size_t>(std::min<uint64_t>(Left, Most)));
        // A signal came before any byte did: nothing was read, so the same request is made again.
        if (Got < 0 && errno == EINTR) continue;
        if (Got < 0) {
            Problem = std::string("reading it failed: ") + std::strerror(errno);
            return 0;
        }
        Done += static_cast<uint64_t>(Got);
        return static_cast<size_t>(Got);
    }
}

#endif

}  // namespace kerrowan
