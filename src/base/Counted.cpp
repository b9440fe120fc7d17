#include "base/Counted.h"

namespace kerrowan {

std::string Counted(uint64_t Count) {
    std::string Digits = std::to_string(Count);
    for (size_t At = Digits.size(); At > 3; At -= 3) Digits.insert(At - 3, ",");
    return Digits;
}

}  // namespace kerrowan
