# Cross-builds for 64-bit Windows with Debian's MinGW-w64, in its POSIX thread model (std::thread
# and std::mutex need it), against Debian's MinGW zlib and the libraries scripts/windows-deps.sh
# builds from Debian's source packages into VORLA_WINDOWS_DEPS. Programs built here run under
# Wine, which ctest and the build's own steps go through.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT VORLA_WINDOWS_DEPS)
    set(VORLA_WINDOWS_DEPS "$ENV{VORLA_WINDOWS_DEPS}")
endif()
# CMake's own checks read this file again in projects of their own, in the same process: they
# must not point pkg-config elsewhere.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORLA_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${VORLA_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

include("${CMAKE_CURRENT_LIST_DIR}/BuildMachineJuce.cmake")

# pkg-config describes those libraries, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${VORLA_WINDOWS_DEPS}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Programs need only the system's DLLs: the C++ runtime and its threads linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Debian's wine64 without its recommends installs no `wine` in PATH. Each build tree has a Wine
# prefix of its own, quiet, and without the .NET and browser engines Wine would offer to install.
find_program(VORLA_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VORLA_WINE64 NAMES wine64 wine)
if(VORLA_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR env "WINEPREFIX=${CMAKE_BINARY_DIR}/wine" WINEDEBUG=-all
                                          "WINEDLLOVERRIDES=mscoree,mshtml=" "${VORLA_WINE64}")
endif()
