# Cross-building for another of Debian's architectures with Debian's cross compilers, against that
# architecture's libraries from Debian, and with Bullet from ZOVORE1_LIBRARIES. Each architecture's
# preset (CMakePresets.json) sets these:
#   ZOVORE1_CROSS_ARCH       Debian's name of the architecture: arm64, armhf, i386, ...
#   ZOVORE1_CROSS_TRIPLET    the cross compilers' prefix: aarch64-linux-gnu, i686-linux-gnu, ...
#   ZOVORE1_CROSS_MULTIARCH  the folder of its libraries under /usr/lib: i386-linux-gnu, ...
#   ZOVORE1_CROSS_PROCESSOR  its processor, as uname -m names it
#   ZOVORE1_CROSS_EMULATOR   the qemu-user program that runs what is built, called by name: no
#                            binfmt handler is registered
#   ZOVORE1_CROSS_SYSROOT    where the libraries were unpacked, if not installed beside the
#                            machine's own (multiarch); scripts/cross passes it in the
#                            environment
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZOVORE1_CROSS_ARCH ZOVORE1_CROSS_TRIPLET
    ZOVORE1_CROSS_MULTIARCH ZOVORE1_CROSS_PROCESSOR ZOVORE1_CROSS_EMULATOR ZOVORE1_CROSS_SYSROOT)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${ZOVORE1_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${ZOVORE1_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ZOVORE1_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${ZOVORE1_CROSS_MULTIARCH})
if(ZOVORE1_CROSS_SYSROOT)
    set(CMAKE_SYSROOT ${ZOVORE1_CROSS_SYSROOT})
    # qemu-user looks for the dynamic linker and the libraries there.
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZOVORE1_CROSS_EMULATOR} -L ${ZOVORE1_CROSS_SYSROOT})
    set(ENV{PKG_CONFIG_SYSROOT_DIR} ${ZOVORE1_CROSS_SYSROOT})
else()
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZOVORE1_CROSS_EMULATOR})
endif()
# pkg-config must describe that architecture's libraries, not the machine's own.
set(ENV{PKG_CONFIG_LIBDIR}
    "${ZOVORE1_CROSS_SYSROOT}/usr/lib/${ZOVORE1_CROSS_MULTIARCH}/pkgconfig:${ZOVORE1_CROSS_SYSROOT}/usr/share/pkgconfig")
