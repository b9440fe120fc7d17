#include "settings/PortSetting.h"

#include "settings/PrivateFile.h"
#include "snmp/Place.h"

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
    const uint16_t Port = PortNumber(Text);
    if (Port == 0) Problem = "the port setting (" + PathText(Settings / PortFile) + ") holds no port number";
    return Port;
}

bool WriteListenPort(const std::filesystem::path& Settings, uint16_t Port, std::string& Why, int WaitMs) {
    const TSettingsLock Held(Settings, WaitMs);
    if (!Held.Held()) {
        Why = Held.Why();
        return false;
    }
    // What cannot be read is not written over either (a port it does not
    // hold is this user's to choose again).
    std::string Text;
    bool Missing = false;
    if (!ReadSetting(Settings, PortFile, MostPortBytes, Text, Missing, Why)) return false;
    return WriteSetting(Settings, PortFile, Port == 0 ? std::string() : std::to_string(Port) + "\n", Why);
}

}  // namespace kerrowan
