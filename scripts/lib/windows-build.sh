# Sourced by scripts/test-windows and scripts/lib/package-windows.sh: the cross-build of both
# programs, their windows and the service simulator for 64-bit Windows (mingw-w64).
#   build_windows_programs   installs what the build needs, builds the libraries once (see
#                            windows-deps.sh) and the project into $windows_build
# Expects $repository (the checkout) to be set.

windows_build=${WINDOWS_BUILD_DIR:-build-windows}
windows_build_jobs=$(nproc 2>/dev/null || echo 2)

# Debian's mingw-w64 toolchain, zlib for mingw, wine, NSIS, and the Linux Qt whose moc, uic and
# rcc build the Windows windows; only the missing ones are asked for.
install_windows_build_packages() {
  local packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 wine dpkg-dev
                  cmake ninja-build pkg-config rapidjson-dev libcli11-dev libcpp-httplib-dev
                  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n nsis
                  fonts-dejavu-core fonts-noto-cjk xvfb)
  local missing=() package
  for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "windows build: installing ${missing[*]}" >&2
    local as_root=()
    [ "$(id -u)" -ne 0 ] && as_root=(sudo)
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# A wine prefix made once in FOLDER, quiet and never waiting for a display.
make_wine_prefix() {
  local folder=$1
  if [ ! -f "$folder/system.reg" ]; then
    echo "== wine prefix ($folder)"
    mkdir -p "$folder"
    (unset DISPLAY WAYLAND_DISPLAY; WINEPREFIX=$folder WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
      wineboot -i >/dev/null 2>&1 || true
     WINEPREFIX=$folder wineserver -w || true)
  fi
}

build_windows_programs() {
  install_windows_build_packages
  # shellcheck source=scripts/lib/windows-deps.sh
  source "$repository/scripts/lib/windows-deps.sh"
  prepare_windows_deps
  make_wine_prefix "$repository/$windows_build/wine-prefix"
  echo "== build ($windows_build, x86_64-w64-mingw32)"
  cmake -S "$repository" -B "$repository/$windows_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$repository/cmake/mingw-w64-x86_64.cmake" \
    -DGOODS_WINDOWS_DEPS_PREFIXES="$windows_deps_prefixes" -DGOODS_WINDOWS_QT_PREFIX="$windows_qt_prefix"
  cmake --build "$repository/$windows_build" --parallel "$windows_build_jobs"
}
