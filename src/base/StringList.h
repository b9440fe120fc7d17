// An ordered list of byte texts: the shape in which a trap's binding names
// and values travel from the receiver to whoever shows them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kerrowan {

// Raised when a list is read at an index it does not hold.
class EStringListError : public std::out_of_range {
public:
    explicit EStringListError(int32_t Index);
};

class TStringList {
public:
    void Clear();
    void Add(const std::string& Text);
    int32_t Count() const;
    // Throws EStringListError when Index is not in 0 .. Count() - 1.
    const std::string& operator[](int32_t Index) const;

private:
    std::vector<std::string> Items;
};

}  // namespace kerrowan
