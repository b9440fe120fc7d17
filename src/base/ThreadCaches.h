// Whether a thread may keep what it uses again in objects of its own
// (thread_local) that are destroyed as the thread ends. Not on Windows:
// MinGW-w64's runtime crashes destroying a thread_local std::shared_ptr as
// its thread ends (seen under Wine with several threads ending), so there
// each use takes the shared way, under a lock, instead.
#pragma once

namespace kerrowan {

#ifdef _WIN32
inline constexpr bool ThreadCaches = false;
#else
inline constexpr bool ThreadCaches = true;
#endif

}  // namespace kerrowan
