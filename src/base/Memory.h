// Memory the program freed handed back to the system, where its C library
// keeps freed memory for itself otherwise: so that what was let go of a
// bounded store shows as gone, not only as free within the program.
#pragma once

namespace kerrowan {

void GiveBackFreedMemory();

}  // namespace kerrowan
