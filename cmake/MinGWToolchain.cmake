# Shared part of the two Windows toolchain files: MinGW-w64 with posix threads (the SDK's C++
# runtime) for ${VESKAR_WINDOWS_ARCH}, finding Qt, Crypto++ and libqrencode in the Windows SDK.
# The SDK is the unpacked folder holding qt5/, deps/ and runtime/: VESKAR_WINSDK_ROOT, by default
# where scripts/setup-windows unpacks it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VESKAR_WINDOWS_ARCH})
set(veskar_triplet ${VESKAR_WINDOWS_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${veskar_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${veskar_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${veskar_triplet}-windres)

set(VESKAR_WINSDK_VERSION qt5.15.8-cryptopp8.7.0-qrencode4.1.1-1)
if(NOT VESKAR_WINSDK_ROOT)
    set(VESKAR_WINSDK_ROOT
        $ENV{HOME}/.cache/veskar/winsdk-${VESKAR_WINDOWS_ARCH}-${VESKAR_WINSDK_VERSION}/veskar-winsdk)
endif()
if(NOT EXISTS ${VESKAR_WINSDK_ROOT}/qt5/lib/cmake/Qt5)
    message(FATAL_ERROR "No Windows SDK in ${VESKAR_WINSDK_ROOT}: run scripts/setup-windows")
endif()
# try_compile runs this file again in a project of its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VESKAR_WINSDK_ROOT)

set(CMAKE_FIND_ROOT_PATH /usr/${veskar_triplet} ${VESKAR_WINSDK_ROOT}/qt5 ${VESKAR_WINSDK_ROOT}/deps)
set(CMAKE_PREFIX_PATH ${VESKAR_WINSDK_ROOT}/qt5)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest runs the test programs under Wine; scripts/test-windows prepares the prefix and display.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-test)
