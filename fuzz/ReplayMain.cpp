// Runs a fuzz target over every file in the directories or files named on
// the command line, so the corpus is checked as an ordinary test.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "FuzzCheck.h"

namespace fs = std::filesystem;

namespace {

void Replay(const fs::path& File) {
    std::ifstream In(File, std::ios::binary);
    const std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    size_t Count = 0;
    for (int Index = 1; Index < argc; ++Index) {
        const fs::path Path(argv[Index]);
        if (fs::is_directory(Path)) {
            for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(Path))
                if (Entry.is_regular_file()) Replay(Entry.path()), ++Count;
        } else {
            Replay(Path), ++Count;
        }
    }
    std::cout << "replayed " << Count << " inputs\n";
    // An empty corpus would pass without checking anything.
    return Count == 0 ? 1 : 0;
}
