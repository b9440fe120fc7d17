#include "settings/MibSetting.h"

#include "mib/MibFolder.h"
#include "settings/PrivateFile.h"

namespace kerrowan {
namespace {

constexpr char MibFolderFile[] = "mib-folder";
// A path, and room to spare.
constexpr size_t MostFolderBytes = 65536;

}  // namespace

std::filesystem::path ReadMibFolder(const std::filesystem::path& Settings, std::string& Problem) {
    std::string Text;
    bool Missing = false;
    if (!ReadSetting(Settings, MibFolderFile, MostFolderBytes, Text, Missing, Problem) || Missing) return {};
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r')) Text.pop_back();
    return std::filesystem::path(std::u8string(Text.begin(), Text.end()));
}

bool WriteMibFolder(const std::filesystem::path& Settings, const std::filesystem::path& Folder, std::string& Why,
                    int WaitMs) {
    const TSettingsLock Held(Settings, WaitMs);
    if (!Held.Held()) {
        Why = Held.Why();
        return false;
    }
    // What cannot be read is not written over either.
    if (ReadMibFolder(Settings, Why); !Why.empty()) return false;
    return WriteSetting(Settings, MibFolderFile, Folder.empty() ? std::string() : PathText(Folder) + "\n", Why);
}

std::vector<std::filesystem::path> MibFoldersToRead(const std::filesystem::path& Settings) {
    std::string Problem;
    // A settings folder refused is refused for its MIB files too.
    if (!SettingsFolderUsable(Settings, Problem)) {
        std::vector<std::filesystem::path> System = mib::MibFolders({});
        System.erase(System.begin());
        return System;
    }
    const std::filesystem::path Chosen = ReadMibFolder(Settings, Problem);
    return mib::MibFolders(Chosen.empty() ? Settings / "mibs" : Chosen);
}

}  // namespace kerrowan
