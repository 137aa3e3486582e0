# Cross-building for 64-bit ARM Linux (Raspberry Pi OS, Debian arm64) with Debian's
# g++-aarch64-linux-gnu, against the arm64 libraries that Debian installs beside the machine's own
# (multiarch), and with Bullet from ZOVORE1_BULLET_ROOT, where scripts/arm64 builds it. The
# programs and tests run under qemu-aarch64, called by name: no binfmt handler is registered.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# pkg-config must describe the arm64 libraries, not the machine's own.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
