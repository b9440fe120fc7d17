#include "settings/PortSetting.h"

#include "settings/PrivateFile.h"

namespace kerrowan {
namespace {

constexpr char PortFile[] = "port";
constexpr size_t MostPortBytes = 64;

}  // namespace

uint16_t ReadListenPort(const std::filesystem::path& Settings, std::string& Problem) {
    std::string Text;
    bool Missing = false;
    if (!ReadSetting(Settings, PortFile, MostPortBytes, Text, Missing, Problem) || Missing) return 0;
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r')) Text.pop_back();
    // Written empty: back to the trap port.
    if (Text.empty()) return 0;
    uint32_t Port = 0;
    for (const char Digit : Text) {
        if (Digit < '0' || Digit > '9' || Port > 65535) {
            Problem = "the port setting (" + PathText(Settings / PortFile) + ") holds no port number";
            return 0;
        }
        Port = Port * 10 + static_cast<uint32_t>(Digit - '0');
    }
    if (Port == 0 || Port > 65535) {
        Problem = "the port setting (" + PathText(Settings / PortFile) + ") holds no port number";
        return 0;
    }
    return static_cast<uint16_t>(Port);
}

bool WriteListenPort(const std::filesystem::path& Settings, uint16_t Port, std::string& Why, int WaitMs) {
    const TSettingsLock Held(Settings, WaitMs);
    if (!Held.Held()) {
        Why = Held.Why();
        return false;
    }
    return WriteSetting(Settings, PortFile, Port == 0 ? std::string() : std::to_string(Port) + "\n", Why);
}

}  // namespace kerrowan
