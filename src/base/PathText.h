// A path as UTF-8 text, the encoding of every text the program shows.
#pragma once

#include <filesystem>
#include <string>

namespace kerrowan {

inline std::string PathText(const std::filesystem::path& Path) {
    const std::u8string Text = Path.u8string();
    return std::string(Text.begin(), Text.end());
}

}  // namespace kerrowan
