#!/usr/bin/env bash
# Builds the program for Windows x86-64 (MinGW-w64, Qt 6 cross-built for Windows) and lays out
# what a Windows user gets:
#   build-windows/CepTarnCon/                   the folder: CepTarnCon.exe, the Qt and MinGW DLLs it
#                                               needs, platforms/, styles/, an empty Dados/
#   build-windows/CepTarnCon-VERSION-setup.exe  its installer (NSIS): C:\CepTarnCon, Start menu
#                                               entry "Consulta CEP", uninstaller; /S runs it silently
#   scripts/windows.sh [--window-check]
# --window-check also builds window_check.exe, the window without its database check, for the
# test under Wine (tests/wine/run_windows_test.sh).
#
# Qt for Windows: unpacked once per machine into the cache folder (CEPTARN_WINDOWS_QT_CACHE,
# default ~/.cache/ceptarncon) from qt6-mingw-6.4.2.tar.gz in ../shared/windows-qt (or the folder
# named by CEPTARN_WINDOWS_QT_SOURCE); without the archive, rebuilt there from Debian's Qt source
# with build-qt6-mingw.sh from that folder (about 30 minutes, once).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
window_check=OFF
[ "${1:-}" = "--window-check" ] && window_check=ON

scripts/install-deps.sh windows

cache=${CEPTARN_WINDOWS_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ceptarncon}
source=${CEPTARN_WINDOWS_QT_SOURCE:-$root/../shared/windows-qt}
archive=$source/qt6-mingw-6.4.2.tar.gz
qt=$cache/qt6-mingw
if [ ! -x "$qt/bin/qt-cmake" ]; then
  mkdir -p "$cache"
  if [ -f "$archive" ]; then
    echo "Unpacking Qt for Windows into $cache"
    rm -rf "$cache/unpack" && mkdir -p "$cache/unpack"
    tar xzf "$archive" -C "$cache/unpack"
    rm -rf "$qt" && mv "$cache/unpack/qt6-mingw" "$qt" && rmdir "$cache/unpack"
  else
    rebuild=$source/build-qt6-mingw.sh
    [ -x "$rebuild" ] || { echo "No Qt for Windows: neither $archive nor $rebuild" >&2; exit 1; }
    echo "Rebuilding Qt for Windows from Debian's source into $cache (about 30 minutes, once)"
    "$rebuild" "$cache/rebuild"
    tar xzf "$cache/rebuild/qt6-mingw-6.4.2.tar.gz" -C "$cache"
    rm -rf "$cache/rebuild"
  fi
fi

# The Firebird headers are the same for every platform; only they are taken from the system's
# include folder, so that none of its other headers reach the Windows compiler.
out=$root/build-windows
headers=$out/firebird-include
mkdir -p "$headers"
cp -r /usr/include/firebird "$headers/"
cp /usr/include/ibase.h /usr/include/iberror.h "$headers/"

"$qt/bin/qt-cmake" -S . -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCEPTARN_WERROR=ON \
  -DFIREBIRD_INCLUDE_DIR="$headers" -DCEPTARN_WINDOW_CHECK=$window_check >/dev/null
cmake --build "$out/build"

# The folder as a Windows user gets it.
folder=$out/CepTarnCon
rm -rf "$folder"
mkdir -p "$folder/platforms" "$folder/styles" "$folder/Dados"
cp "$out/build/bin/CepTarnCon.exe" "$folder/"
cp "$qt"/bin/Qt6{Core,Gui,Widgets}.dll "$folder/"
cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"
gcc_dlls=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
cp "$gcc_dlls/libstdc++-6.dll" "$gcc_dlls/libgcc_s_seh-1.dll" /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$folder/"
find "$folder" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip --strip-unneeded
if [ "$window_check" = ON ]; then
  cp "$out/build/bin/window_check.exe" "$out/"
  x86_64-w64-mingw32-strip --strip-unneeded "$out/window_check.exe"
fi

version=$(sed -n 's/^project(CepTarnCon VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
makensis -V2 -DVERSION="$version" -DSOURCE="$folder" -DOUTFILE="$out/CepTarnCon-$version-setup.exe" \
  packaging/windows/CepTarnCon.nsi
echo "Windows folder: $folder ($(du -sh "$folder" | cut -f1))"
echo "Installer: $out/CepTarnCon-$version-setup.exe ($(du -h "$out/CepTarnCon-$version-setup.exe" | cut -f1))"
