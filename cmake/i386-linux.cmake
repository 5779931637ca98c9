# Toolchain for the 32-bit x86 Linux target (i386 ABI) on a 64-bit Debian
# machine with the i386 multiarch packages installed.
#
# The components keep addresses in 32-bit words and rely on 32-bit far
# pointers, so the whole project builds -m32.  SSE2 arithmetic keeps every
# double rounded once (x87 extended precision would round twice and break
# correctly rounded number conversion).  Large-file and 64-bit time keep the
# C library's files and clocks usable past 2 GB and 2038.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

set(_cv_arch "-m32 -msse2 -mfpmath=sse -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
set(CMAKE_C_FLAGS_INIT "${_cv_arch}")
set(CMAKE_CXX_FLAGS_INIT "${_cv_arch}")
set(CMAKE_ASM_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")

set(CMAKE_FIND_ROOT_PATH /usr/lib/i386-linux-gnu /usr)
set(CMAKE_PREFIX_PATH /usr/lib/i386-linux-gnu/cmake)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
