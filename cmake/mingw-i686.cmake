# 32-bit Windows (for a 32-bit vendor SDTAPI.DLL, which a 64-bit program cannot load):
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(VESKAR_WINDOWS_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/MinGWToolchain.cmake)
