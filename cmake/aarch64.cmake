# Cross build for aarch64 Linux with Debian's cross compiler and the arm64
# libraries of the multiarch folders (scripts/setup.sh --aarch64 installs
# both); scripts/check_aarch64.sh runs what it builds under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# pkg-config finds OpenSSL and zstd: only their arm64 files, never the
# machine's own.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
