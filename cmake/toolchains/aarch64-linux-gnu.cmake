# Cross-builds for arm64 Linux with Debian's cross compiler, against the :arm64 development
# packages (multiarch) that scripts/install-deps.sh installs. Programs built here run under
# qemu-user, which ctest and the build's own steps go through.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The arm64 libraries' own loader and search paths, from the multiarch libc6:arm64.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)

# pkg-config describes the arm64 libraries, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

include("${CMAKE_CURRENT_LIST_DIR}/BuildMachineJuce.cmake")
