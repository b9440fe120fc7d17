# The 32-bit Windows program, the one the tool was made for. It cannot run
# on these machines (their kernel runs no 32-bit code), so no emulator.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(KERROWAN_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
