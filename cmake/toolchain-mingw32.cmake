# 32-bit Windows: the program that ships.
set(ZELVAN_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
