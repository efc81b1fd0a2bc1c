#!/usr/bin/env bash
# Makes the Windows installer dist/goods-tools-<version>-setup.exe: both programs and their windows,
# the Qt libraries and platform plugin they load, the mingw runtime libraries Qt needs, Qt's
# Chinese translation, the ten example files and the license texts of everything shipped, packed by
# NSIS (packaging/windows/installer.nsi) into a per-user installer.
# Builds the Windows programs first when needed (scripts/lib/windows-build.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
repository=$(pwd)

# shellcheck source=scripts/lib/windows-build.sh
source scripts/lib/windows-build.sh
build_windows_programs

version=$(scripts/lib/version.sh)
stage="$repository/$windows_build/installer-stage"
installer="$repository/dist/goods-tools-$version-setup.exe"
host=x86_64-w64-mingw32
echo "== Windows installer $installer"

rm -rf "$stage"
mkdir -p "$stage/platforms" "$stage/translations" "$stage/licenses" "$repository/dist"
for program in converter/app/converter converter/app/converter-window \
               linkclient/app/linkclient linkclient/app/linkclient-window; do
  "$host-strip" -o "$stage/$(basename "$program").exe" "$windows_build/$program.exe"
done
for library in Qt6Core Qt6Gui Qt6Widgets; do
  cp "$windows_qt_prefix/bin/$library.dll" "$stage/"
done
cp "$windows_qt_prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$windows_qt_prefix/translations/qtbase_zh_CN.qm" "$stage/translations/"
cp "/usr/lib/gcc/$host/12-posix/libstdc++-6.dll" "/usr/lib/gcc/$host/12-posix/libgcc_s_seh-1.dll" \
   "/usr/$host/lib/libwinpthread-1.dll" "$stage/"

# The example files, as the converter itself writes them.
"$windows_build/run-under-wine" "$stage/converter.exe" examples --out "Z:$stage" >/dev/null

# Debian's copyright files of the sources whose code is shipped, and the license texts they name.
copy_license() {
  cp "$2" "$stage/licenses/$1.txt"
}
copy_license Qt /usr/share/doc/libqt6core6/copyright
copy_license LGPL-3 /usr/share/common-licenses/LGPL-3
copy_license GPL-3 /usr/share/common-licenses/GPL-3
copy_license gcc-runtime /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright
copy_license mingw-w64 /usr/share/doc/mingw-w64-x86-64-dev/copyright
copy_license PCRE2 /usr/share/doc/libpcre2-8-0/copyright
copy_license curl /usr/share/doc/libcurl4/copyright
copy_license zlib /usr/share/doc/libz-mingw-w64/copyright
copy_license RapidJSON /usr/share/doc/rapidjson-dev/copyright
copy_license CLI11 /usr/share/doc/libcli11-dev/copyright

# The list of installed files the installer and its uninstaller share.
files="$repository/$windows_build/installer-files.nsh"
(
  printf '\xEF\xBB\xBF'
  cd "$stage"
  find . -type f | sed 's|^\./||' | LC_ALL=C sort | while IFS= read -r file; do
    folder=$(dirname "$file")
    [ "$folder" = "." ] && folder=""
    printf '${FileEntry} "%s" "%s" "%s"\n' "$file" "${folder//\//\\}" "${file//\//\\}"
  done
) >"$files"

makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DFILES="$files" \
  -DOUTFILE="$installer" packaging/windows/installer.nsi
echo "Windows installer: $installer"
