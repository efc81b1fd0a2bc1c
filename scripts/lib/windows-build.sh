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
  "$repository/scripts/lib/install-packages.sh" "windows build" \
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 wine dpkg-dev \
    cmake ninja-build pkg-config rapidjson-dev libcli11-dev libcpp-httplib-dev \
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n nsis \
    fonts-dejavu-core fonts-noto-cjk xvfb
}

# Makes FOLDER the wine prefix of what follows: quiet about wine's internals, and without the
# browser and .NET stand-ins wine would offer to install.
use_wine_prefix() {
  export WINEPREFIX=$1
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

# Starts a virtual X display of its own (Xvfb picks a free number); sets $virtual_display (":N")
# and $virtual_display_process. Fails when it does not come up within ten seconds.
start_virtual_display() {
  local display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  virtual_display_process=$!
  for _ in $(seq 1 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$display_file" ]; then
    rm -f "$display_file"
    echo "windows build: the virtual display did not start" >&2
    return 1
  fi
  virtual_display=":$(cat "$display_file")"
  rm -f "$display_file"
}

# A wine prefix made once in FOLDER, never waiting for a display.
make_wine_prefix() {
  local folder=$1
  if [ ! -f "$folder/system.reg" ]; then
    echo "== wine prefix ($folder)"
    mkdir -p "$folder"
    (unset DISPLAY WAYLAND_DISPLAY
     use_wine_prefix "$folder"
     wineboot -i >/dev/null 2>&1 || true
     wineserver -w || true)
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
