# The 32-bit Windows program, the one the tool was made for. The machine's
# kernel runs no 32-bit code, so its emulator is given only by the preset
# that runs it under the 32-bit Wine of tests/win32/run-in-i386-wine.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(KERROWAN_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
