# Cross build for 64-bit Windows with Debian's mingw-w64 GCC (posix threads), everything linked
# statically so that the programs run on a Windows machine as single files. Tests run through
# wine. The libraries built from source (PCRE2, GoogleTest, curl) and the folder of header-only
# links come in as GOODS_WINDOWS_DEPS_PREFIXES (a CMake list), set by scripts/test-windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(goods_windows_host x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${goods_windows_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${goods_windows_host}-g++-posix)
set(CMAKE_RC_COMPILER ${goods_windows_host}-windres)

# Passed on to try_compile projects, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GOODS_WINDOWS_DEPS_PREFIXES)
if(NOT GOODS_WINDOWS_DEPS_PREFIXES AND DEFINED ENV{GOODS_WINDOWS_DEPS_PREFIXES})
  set(GOODS_WINDOWS_DEPS_PREFIXES "$ENV{GOODS_WINDOWS_DEPS_PREFIXES}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${goods_windows_host} ${GOODS_WINDOWS_DEPS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries only, zlib included.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ZLIB_USE_STATIC_LIBS ON)

# The runtime (libgcc, libstdc++, winpthread) goes into each program; PCRE2 is linked statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_C_FLAGS_INIT "-DPCRE2_STATIC")
set(CMAKE_CXX_FLAGS_INIT "-DPCRE2_STATIC")

# pkg-config looks at the libraries built for Windows only.
set(goods_windows_pkg_config_path "")
foreach(prefix IN LISTS GOODS_WINDOWS_DEPS_PREFIXES)
  list(APPEND goods_windows_pkg_config_path "${prefix}/lib/pkgconfig")
endforeach()
string(REPLACE ";" ":" goods_windows_pkg_config_path "${goods_windows_pkg_config_path}")
set(ENV{PKG_CONFIG_LIBDIR} "${goods_windows_pkg_config_path}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Tests and test discovery run under wine, in a prefix of the build's own, quiet about wine's
# internals and never waiting for a display (scripts/test-windows makes the prefix first).
find_program(GOODS_WINE NAMES wine wine64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/bin/env -u DISPLAY -u WAYLAND_DISPLAY
    WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    ${GOODS_WINE})

# The windows need Qt for Windows, which no package here provides.
set(GOODS_BUILD_UI OFF CACHE BOOL "Build the windows (Qt 6 Widgets)" FORCE)
set(GOODS_BUILD_BENCHMARKS OFF CACHE BOOL "Build the benchmarks" FORCE)
