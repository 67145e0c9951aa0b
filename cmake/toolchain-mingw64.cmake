# 64-bit Windows: the same sources, tested under 64-bit Wine where a machine runs no 32-bit code.
set(ZELVAN_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
