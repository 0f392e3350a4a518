# Cross-building for 64-bit Windows with mingw-w64 (Debian's posix-thread compilers). Libraries
# come only from the sysroot that scripts/windows/deps.sh builds, never from the host, and
# programs run under Wine through scripts/windows/wine-run.sh (so ctest and the build-time asset
# generator can run them).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(DEFINED ENV{SV_WINDOWS_SYSROOT})
  set(SV_WINDOWS_SYSROOT "$ENV{SV_WINDOWS_SYSROOT}")
else()
  get_filename_component(SV_WINDOWS_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build-windows/sysroot"
                         ABSOLUTE)
endif()
set(CMAKE_FIND_ROOT_PATH "${SV_WINDOWS_SYSROOT}")
set(CMAKE_PREFIX_PATH "${SV_WINDOWS_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives first: zlib's package also ships an import library.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .dll.a)

# The host's pkg-config files would otherwise leak in.
set(ENV{PKG_CONFIG_LIBDIR} "${SV_WINDOWS_SYSROOT}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# One self-contained executable each: no libgcc, libstdc++ or winpthread DLL to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-run.sh")
