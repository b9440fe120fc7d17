#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "settings/PosixFiles.h"
#include "settings/SaveFile.h"

namespace kerrowan {
namespace {

// What a save's temporary file is named after, so that one left by a save
// that never ended is known as Kerrowan's own.
constexpr char SaveMark[] = ".kerrowan-save.";
// How long a temporary must have stood unwritten before it is taken for
// one left behind: one just made may not hold its writer's lock yet.
constexpr time_t LeftFor = 10;

// Whether Name is a save's temporary: "." NAME SaveMark and six characters.
bool SaveTemporary(const char* Name) {
    const std::string_view Whole(Name);
    const size_t Mark = Whole.rfind(SaveMark);
    return Whole.size() > 1 && Whole[0] == '.' && Mark != std::string_view::npos &&
           Whole.size() == Mark + sizeof SaveMark - 1 + 6;
}

// Removes the temporaries that saves into Folder left when they were
// killed: only this user's own plain files of that name, not links, that
// no writer holds and none has written lately.
void RemoveLeftTemporaries(const std::filesystem::path& Folder) {
    const int Opened = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Opened < 0) return;
    DIR* Listing = ::fdopendir(Opened);
    if (Listing == nullptr) {
        ::close(Opened);
        return;
    }
    const time_t Now = ::time(nullptr);
    while (const dirent* Entry = ::readdir(Listing)) {
        if (!SaveTemporary(Entry->d_name)) continue;
        const TDescriptor Left(::openat(Opened, Entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat Status {};
        if (!Left.Open() || ::fstat(Left.Get(), &Status) != 0 || !S_ISREG(Status.st_mode) ||
            Status.st_uid != ::geteuid() || Now - Status.st_mtime < LeftFor)
            continue;
        if (::flock(Left.Get(), LOCK_EX | LOCK_NB) == 0) ::unlinkat(Opened, Entry->d_name, 0);
    }
    ::closedir(Listing);
}

}  // namespace

bool SaveFile(const std::filesystem::path& Path, const TProduce& Produce, std::string& Why) {
    struct stat Status {};
    if (::lstat(Path.c_str(), &Status) == 0 && S_ISLNK(Status.st_mode)) {
        Why = PathText(Path) + " is " + LinkWords(Path) + ": Kerrowan does not write through a link; save to the "
              "file it points to by its own name, or choose another name";
        return false;
    }
    const std::filesystem::path Folder = Path.has_parent_path() ? Path.parent_path() : std::filesystem::path(".");
    RemoveLeftTemporaries(Folder);
    // A name no one else can guess or have planted: the folder may be shared.
    std::string Temporary = PathText(Folder / ("." + PathText(Path.filename()) + SaveMark + "XXXXXX"));
    const TDescriptor File(::mkostemp(Temporary.data(), O_CLOEXEC));
    if (!File.Open()) {
        Why = Reason(Folder, errno);
        return false;
    }
    // Held while it is written, so that no other save takes it for one left behind.
    ::flock(File.Get(), LOCK_EX | LOCK_NB);
    int Error = 0;
    const auto Write = [&](std::string_view Chunk) {
        if (WriteAll(File.Get(), Chunk)) return true;
        Error = errno;
        return false;
    };
    if (!Produce(Write) || ::fsync(File.Get()) != 0) {
        Why = Reason(Path, Error != 0 ? Error : errno);
        ::unlink(Temporary.c_str());
        return false;
    }
    if (::rename(Temporary.c_str(), Path.c_str()) != 0) {
        Why = Reason(Path, errno);
        ::unlink(Temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace kerrowan
