# WebAssembly with the machine's clang and lld. Nothing of a C library is linked: web/ brings the
# few memory routines the core needs. The WASI headers of libc++ are only read, for <array>,
# <algorithm> and the like, which the core uses entirely at compile time or inline.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_AR llvm-ar)
set(CMAKE_RANLIB llvm-ranlib)
# There is no C library to link a test program against.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# Bulk memory turns every memcpy and memset into one instruction; every browser and Node of the
# last years has it.
# The formats' strings are made in the module: libc++ otherwise leaves their members to its library.
set(CMAKE_CXX_FLAGS_INIT "-mbulk-memory -fno-exceptions -fno-rtti -D_LIBCPP_DISABLE_EXTERN_TEMPLATE=1")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -Wl,--no-entry")
