# Cross build for 64-bit Windows with Debian's mingw-w64 GCC (posix threads). The headless programs
# are linked statically, so that they run on a Windows machine as single files; the windows load
# Qt's shared libraries, which bring the mingw runtime libraries beside them. Tests run through
# wine. The libraries built from source (PCRE2, GoogleTest, curl, Qt) and the folder of header-only
# links come in as GOODS_WINDOWS_DEPS_PREFIXES (a CMake list), Qt's own prefix also as
# GOODS_WINDOWS_QT_PREFIX; scripts/test-windows sets both.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(goods_windows_host x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${goods_windows_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${goods_windows_host}-g++-posix)
set(CMAKE_RC_COMPILER ${goods_windows_host}-windres)

# Passed on to try_compile projects, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GOODS_WINDOWS_DEPS_PREFIXES GOODS_WINDOWS_QT_PREFIX)
if(NOT GOODS_WINDOWS_DEPS_PREFIXES AND DEFINED ENV{GOODS_WINDOWS_DEPS_PREFIXES})
  set(GOODS_WINDOWS_DEPS_PREFIXES "$ENV{GOODS_WINDOWS_DEPS_PREFIXES}")
endif()
if(NOT GOODS_WINDOWS_QT_PREFIX AND DEFINED ENV{GOODS_WINDOWS_QT_PREFIX})
  set(GOODS_WINDOWS_QT_PREFIX "$ENV{GOODS_WINDOWS_QT_PREFIX}")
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

# The mingw runtime libraries Qt's own libraries load (the programs link the runtime statically).
set(GOODS_WINDOWS_RUNTIME_DLLS
    /usr/lib/gcc/${goods_windows_host}/12-posix/libstdc++-6.dll
    /usr/lib/gcc/${goods_windows_host}/12-posix/libgcc_s_seh-1.dll
    /usr/${goods_windows_host}/lib/libwinpthread-1.dll)

# Tests and test discovery run under wine, in a prefix of the build's own, quiet about wine's
# internals and never waiting for a display (scripts/test-windows makes the prefix first). Wine
# finds Qt's libraries and the runtime's on its search path; Qt finds its plugins beside its
# libraries. The search path is a ";" list, which the emulator's own CMake list cannot hold, so a
# small script of the build's own sets it. Wine keeps the Linux QT_* variables from Windows
# programs and passes WINEQT_* on as QT_*, so the script hands each one over that way.
find_program(GOODS_WINE NAMES wine wine64 REQUIRED)
set(goods_wine_path "Z:/usr/lib/gcc/${goods_windows_host}/12-posix;Z:/usr/${goods_windows_host}/lib")
if(GOODS_WINDOWS_QT_PREFIX)
  set(goods_wine_path "Z:${GOODS_WINDOWS_QT_PREFIX}/bin;${goods_wine_path}")
endif()
string(REPLACE "/" "\\" goods_wine_path "${goods_wine_path}")
file(WRITE "${CMAKE_BINARY_DIR}/run-under-wine" "#!/bin/sh
# GOODS_WINE_DISPLAY: the X display a window may open on; without it wine never waits for one.
unset WAYLAND_DISPLAY
if [ -n \"\${GOODS_WINE_DISPLAY:-}\" ]; then export DISPLAY=\"\$GOODS_WINE_DISPLAY\"; else unset DISPLAY; fi
export WINEPREFIX='${CMAKE_BINARY_DIR}/wine-prefix' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
export WINEPATH='${goods_wine_path}'
for variable in $(env | sed -n 's/^\\(QT_[A-Za-z0-9_]*\\)=.*/\\1/p'); do
  eval \"export WINE$variable=\\\"\\$$variable\\\"\"
done
exec '${GOODS_WINE}' \"$@\"
")
file(CHMOD "${CMAKE_BINARY_DIR}/run-under-wine" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/run-under-wine")

# The windows are built when Qt for Windows is there; the benchmarks stay Linux programs.
if(NOT GOODS_WINDOWS_QT_PREFIX)
  set(GOODS_BUILD_UI OFF CACHE BOOL "Build the windows (Qt 6 Widgets)" FORCE)
endif()
set(GOODS_BUILD_BENCHMARKS OFF CACHE BOOL "Build the benchmarks" FORCE)
# Qt's build tools (moc, uic, rcc) are the Linux ones of the same version.
set(QT_HOST_PATH /usr CACHE PATH "Where Qt's host tools are")
