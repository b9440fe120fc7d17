#include "base/StringList.h"

namespace kerrowan {

EStringListError::EStringListError(int32_t Index)
    : std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")") {}

void TStringList::Clear() { Items.clear(); }

void TStringList::Add(const std::string& Text) { Items.push_back(Text); }

int32_t TStringList::Count() const { return static_cast<int32_t>(Items.size()); }

const std::string& TStringList::operator[](int32_t Index) const {
    if (Index < 0 || Index >= Count()) throw EStringListError(Index);
    return Items[static_cast<size_t>(Index)];
}

}  // namespace kerrowan
