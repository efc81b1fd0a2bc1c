# Sourced by scripts/test-windows: the libraries the Windows build links, each built once from
# Debian's source package with the mingw-w64 toolchain and kept outside the clone, so that fresh
# clones (as CI makes) reuse them.
#   prepare_windows_deps     sets $windows_deps_prefixes (a CMake list of install prefixes) and
#                            $windows_qt_prefix (Qt for Windows, shared libraries and plugins)
#
# The cache lives in ${GOODS_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/goods-windows-deps},
# one folder per source package and version; a folder counts only once its ".complete" mark exists.

windows_deps_cache=${GOODS_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/goods-windows-deps}
windows_deps_jobs=$(nproc 2>/dev/null || echo 2)
windows_host=x86_64-w64-mingw32

# deb-src entries next to Debian's own deb822 sources, so that "apt-get source" finds the packages.
ensure_source_entries() {
  local list=/etc/apt/sources.list.d/goods-deb-src.sources
  if apt-cache showsrc pcre2 2>/dev/null | grep -q '^Package: pcre2'; then
    return
  fi
  if [ ! -f "$list" ]; then
    local as_root=()
    [ "$(id -u)" -ne 0 ] && as_root=(sudo)
    "${as_root[@]}" tee "$list" >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  fi
  apt-get update -qq
}

# The newest version of a source package that apt lists.
source_version() {
  apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -V -r | head -n 1
}

# Unpacks PACKAGE's source (Debian's patches applied) into FOLDER. A version listed in one suite
# but missing from its pool falls back to the next older one apt lists.
unpack_source() {
  local package=$1 folder=$2 version
  mkdir -p "$folder"
  for version in $(apt-cache showsrc "$package" | awk '/^Version:/ { print $2 }' | sort -V -r -u); do
    if (cd "$folder" && apt-get source -qq "$package=$version" >/dev/null 2>&1); then
      return 0
    fi
    rm -rf "${folder:?}"/*
  done
  echo "test-windows: could not fetch the source of $package" >&2
  return 1
}

# A CMake project's source package, built static unless its options say otherwise, and installed
# into PREFIX.
build_cmake_source() {
  local package=$1 prefix=$2
  shift 2
  local work
  work=$(mktemp -d)
  unpack_source "$package" "$work/source"
  local tree
  tree=$(find "$work/source" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  echo "test-windows: building $package for Windows ($(basename "$prefix"))" >&2
  cmake -S "$tree" -B "$work/build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$repository/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/configure.log" 2>&1 || {
    cat "$work/configure.log" >&2
    return 1
  }
  cmake --build "$work/build" --parallel "$windows_deps_jobs" >"$work/build.log" 2>&1 || {
    tail -n 60 "$work/build.log" >&2
    return 1
  }
  cmake --install "$work/build" >/dev/null
  touch "$prefix/.complete"
  rm -rf "$work"
}

# The cache folder of PACKAGE's source version; fails when apt lists no source package for it.
cached_prefix() {
  local version
  version=$(source_version "$1")
  if [ -z "$version" ]; then
    echo "test-windows: apt lists no source package $1" >&2
    return 1
  fi
  echo "$windows_deps_cache/$1-$version"
}

# Builds PACKAGE once per version; appends its prefix to $windows_deps_prefixes.
ensure_windows_dep() {
  local package=$1
  shift
  local prefix
  prefix=$(cached_prefix "$package") || return 1
  if [ ! -f "$prefix/.complete" ]; then
    rm -rf "$prefix"
    build_cmake_source "$package" "$prefix" "$@"
  fi
  windows_deps_prefixes="$windows_deps_prefixes;$prefix"
}

# The header-only libraries, from Debian's packages: a folder of links to their headers alone, so
# that the cross build never sees the Linux include folder as a whole.
ensure_header_links() {
  local folder="$windows_deps_cache/headers"
  mkdir -p "$folder/include"
  ln -sfn /usr/include/rapidjson "$folder/include/rapidjson"
  ln -sfn /usr/include/CLI "$folder/include/CLI"
  rm -f "$folder/include/httplib.h"
  windows_deps_prefixes="$windows_deps_prefixes;$folder"
}

# cpp-httplib as the whole header from its source package: Debian's -dev package ships the
# declarations only, with the code in a Linux library. Its pkg-config file names the Winsock
# libraries it needs on Windows; no TLS, no compression.
ensure_httplib_header() {
  local prefix work version
  prefix=$(cached_prefix cpp-httplib) || return 1
  version=${prefix##*/cpp-httplib-}
  if [ ! -f "$prefix/.complete" ]; then
    rm -rf "$prefix"
    work=$(mktemp -d)
    unpack_source cpp-httplib "$work/source"
    local header
    header=$(find "$work/source" -mindepth 2 -maxdepth 2 -name httplib.h | head -n 1)
    if [ -z "$header" ]; then
      echo "test-windows: the cpp-httplib source has no httplib.h" >&2
      return 1
    fi
    mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
    cp "$header" "$prefix/include/httplib.h"
    cat >"$prefix/lib/pkgconfig/cpp-httplib.pc" <<PKGCONFIG
prefix=$prefix
includedir=\${prefix}/include

Name: cpp-httplib
Description: A C++ HTTP server and client library (header only)
Version: ${version%%+*}
Libs: -lws2_32 -lcrypt32
Cflags: -I\${includedir}
PKGCONFIG
    touch "$prefix/.complete"
    rm -rf "$work"
  fi
  windows_deps_prefixes="$windows_deps_prefixes;$prefix"
}

# Qt for Windows from Debian's qt6-base source: shared libraries, only what the windows use (Core,
# Gui, Widgets, Test; the windows, offscreen and minimal platforms; the vista style). Debian's own
# Qt of the same version serves as the host tools (moc, uic, rcc). The source leaves out the tablet
# header the Windows platform includes, and without OpenGL that platform compiles only without
# dynamic GL.
ensure_windows_qt() {
  ensure_windows_dep qt6-base \
    -DBUILD_SHARED_LIBS=ON -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_icu=OFF -DFEATURE_system_zlib=OFF -DINPUT_openssl=no \
    -DFEATURE_tabletevent=OFF -DFEATURE_dynamicgl=OFF
  windows_qt_prefix=$(cached_prefix qt6-base)
  # Qt's Chinese texts for its dialogs, where the Windows Qt looks for them first (the file is the
  # same on every system; Debian's qt6-translations-l10n has it).
  mkdir -p "$windows_qt_prefix/translations"
  cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$windows_qt_prefix/translations/"
}

prepare_windows_deps() {
  windows_deps_prefixes=
  mkdir -p "$windows_deps_cache"
  ensure_source_entries
  ensure_windows_dep pcre2 \
    -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF \
    -DPCRE2_BUILD_TESTS=OFF -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_SUPPORT_JIT=ON \
    -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBZ=OFF -DPCRE2_SUPPORT_LIBREADLINE=OFF \
    -DPCRE2_SUPPORT_LIBEDIT=OFF
  ensure_windows_dep googletest -DBUILD_GMOCK=ON -Dgtest_force_shared_crt=ON
  # Schannel (the system's own TLS): no TLS library to build. http and https only, with zlib.
  ensure_windows_dep curl \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_MBEDTLS=OFF -DCURL_USE_WOLFSSL=OFF \
    -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DCURL_USE_GSSAPI=OFF -DUSE_NGHTTP2=OFF \
    -DUSE_LIBIDN2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DCURL_ZLIB=ON \
    -DZLIB_LIBRARY=/usr/$windows_host/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$windows_host/include \
    -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DENABLE_MANUAL=OFF -DCURL_CA_PATH=none -DCURL_CA_BUNDLE=none -DENABLE_UNICODE=ON
  ensure_httplib_header
  ensure_windows_qt
  ensure_header_links
  windows_deps_prefixes=${windows_deps_prefixes#;}
}
