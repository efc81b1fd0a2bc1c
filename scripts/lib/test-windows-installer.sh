#!/usr/bin/env bash
# Installs dist/goods-tools-<version>-setup.exe silently into a fresh wine of its own, as a user
# without administrator rights gets it, and checks the installed programs: the converter turns the
# examples into the same records as the Linux build, the link client answers --version, each window
# starts and is closed, and the uninstaller leaves no program file behind. Run by scripts/test-windows
# after scripts/lib/package-windows.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
repository=$(pwd)
windows_build=${WINDOWS_BUILD_DIR:-build-windows}
linux_build=${BUILD_DIR:-build}
version=$(scripts/lib/version.sh)
installer="$repository/dist/goods-tools-$version-setup.exe"
work="$repository/$windows_build/installer-test"

fail() {
  echo "installer test: $*" >&2
  exit 1
}

[ -f "$installer" ] || fail "no installer at $installer (scripts/lib/package-windows.sh makes it)"
# The Linux converter the records are compared with.
if [ ! -x "$linux_build/converter/app/converter" ]; then
  cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$linux_build" --target converter >/dev/null
fi

# shellcheck source=scripts/lib/windows-build.sh
source scripts/lib/windows-build.sh
rm -rf "$work"
mkdir -p "$work"
use_wine_prefix "$work/wine-prefix"
unset WAYLAND_DISPLAY
make_wine_prefix "$WINEPREFIX"

# The windows open with Qt's Windows platform, as installed, on a virtual display of their own.
# Wine's desktop process starts with the first program and serves every later one, so the display
# is there from the start.
start_virtual_display || fail "the virtual display did not start"
trap 'wineserver -k 2>/dev/null || true; kill "$virtual_display_process" 2>/dev/null || true' EXIT
export DISPLAY=$virtual_display
wineserver -p

user_folder="$WINEPREFIX/drive_c/users/$(id -un)"
programs="$user_folder/AppData/Local/Programs/goods-tools"
start_menu="$user_folder/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"

echo "== installing $(basename "$installer") silently"
wine "$installer" /S </dev/null
for file in converter.exe converter-window.exe linkclient.exe linkclient-window.exe Qt6Widgets.dll \
            platforms/qwindows.dll translations/qtbase_zh_CN.qm licenses/Qt.txt uninstall.exe \
            "格式1示例.txt" "格式10示例.txt"; do
  [ -f "$programs/$file" ] || fail "$file was not installed under $programs"
done
for shortcut in "转换器.lnk" "链接客户端.lnk"; do
  [ -f "$start_menu/$shortcut" ] || fail "no Start-menu shortcut $shortcut"
done

echo "== the installed converter converts the examples as the Linux build does"
"$linux_build/converter/app/converter" examples --out "$work/examples" >/dev/null
"$linux_build/converter/app/converter" convert --out "$work/linux-records" "$work/examples" >/dev/null || true
wine "$programs/converter.exe" convert --out "Z:$work/windows-records" "Z:$work/examples" >/dev/null </dev/null || true
# A stock of 0 becomes a random number in every record, so quantities are left out of the comparison.
masked() {
  sed 's/"quantity":[0-9]*/"quantity":0/g' "$1"
}
compared=0
for record in "$work/linux-records"/*; do
  name=$(basename "$record")
  [ -f "$work/windows-records/$name" ] || fail "the installed converter wrote no $name"
  cmp -s <(masked "$record") <(masked "$work/windows-records/$name") || fail "$name differs from the Linux record"
  compared=$((compared + 1))
done
[ "$compared" -ge 9 ] || fail "only $compared records to compare"
[ "$(ls "$work/windows-records" | wc -l)" -eq "$compared" ] || fail "the installed converter wrote other records"

echo "== the installed link client answers, and both windows open and close"
# GOODS_QUIT_WHEN_SHOWN ends each program once its window has been drawn.
answer=$(wine "$programs/linkclient.exe" --version </dev/null | tr -d '\r')
[ "$answer" = "linkclient $version" ] || fail "linkclient --version said: $answer"
# converter.exe and linkclient.exe without a command start their window programs, as the Start menu does.
for window in converter-window linkclient-window converter linkclient; do
  status=0
  GOODS_QUIT_WHEN_SHOWN=1 timeout 120 wine "$programs/$window.exe" </dev/null || status=$?
  [ "$status" -eq 0 ] || fail "$window did not open its window and close (exit status $status)"
done

echo "== uninstalling silently"
# A record of the user's in the converter's result folder beside the program stays.
mkdir -p "$programs/转换成功目录/run"
echo '{"record":1}' >"$programs/转换成功目录/run/record.txt"
wine "$programs/uninstall.exe" /S </dev/null
# The uninstaller runs on from a copy of itself in the temporary folder; it is done when its own
# file has gone (bounded, so a hanging one fails the run).
for _ in $(seq 1 600); do
  [ -e "$programs/uninstall.exe" ] || break
  sleep 0.1
done
[ ! -e "$programs/uninstall.exe" ] || fail "the uninstaller did not finish"
left=$(cd "$programs" 2>/dev/null && find . -type f | sed 's|^\./||' | LC_ALL=C sort || true)
[ "$left" = "转换成功目录/run/record.txt" ] ||
  fail "the uninstaller should leave the user's record alone and nothing else; left: ${left:-nothing}"
for shortcut in "转换器.lnk" "链接客户端.lnk"; do
  [ ! -e "$start_menu/$shortcut" ] || fail "the shortcut $shortcut is still there"
done
echo "installer test: installed, used and removed ($compared records as the Linux build writes them)"
