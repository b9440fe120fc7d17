// A count as every line writes it, its thousands set apart: "158,370".
#pragma once

#include <cstdint>
#include <string>

namespace kerrowan {

std::string Counted(uint64_t Count);

}  // namespace kerrowan
