#!/usr/bin/env bash
# Builds the program and the database builder for Windows x86-64 (MinGW-w64, Qt 6 cross-built for
# Windows) and lays out what a Windows user gets:
#   build-windows/CepTarnCon/                   the folder: CepTarnCon.exe, CepTarnBase.exe (the
#                                               builder's window), ceptarn-mkdb.exe, the Qt
#                                               and MinGW DLLs they need, zlib1.dll, platforms/,
#                                               styles/, translations/ (Qt's Portuguese), licences/,
#                                               and Dados/ with fbclient.dll and the embedded engine
#   build-windows/CepTarnCon-VERSION-setup.exe  its installer (NSIS): C:\CepTarnCon, Start menu
#                                               entries "Consulta CEP" and "Base de CEPs", uninstaller;
#                                               /S runs it silently
#   scripts/windows.sh [--window-check]
# --window-check also builds window_check.exe, the real window driven from outside, for the test
# under Wine (tests/wine/run_windows_test.sh).
#
# What is not in Debian for MinGW is kept once per machine in the cache folder
# (CEPTARN_WINDOWS_QT_CACHE, default ~/.cache/ceptarncon):
# - Qt for Windows, unpacked from qt6-mingw-6.4.2.tar.gz in ../shared/windows-qt (or the folder
#   named by CEPTARN_WINDOWS_QT_SOURCE); without the archive, rebuilt there from Debian's Qt source
#   with build-qt6-mingw.sh from that folder (about 30 minutes, once).
# - The Firebird client library (fbclient.dll, zlib1.dll for wire compression), taken from
#   ../shared/windows-fbclient (or CEPTARN_WINDOWS_FBCLIENT_SOURCE); without the DLLs there,
#   rebuilt into the cache from Debian's Firebird source with build-fbclient-mingw.sh from that
#   folder (about 7 minutes, once). The embedded engine likewise from its engine/ folder, else
#   with build-engine-mingw.sh (about 22 minutes, once).
# - Qt's Portuguese catalogue (qtbase_pt_BR.qm) from Debian's qt6-translations-l10n of the same
#   version as the Qt for Windows, downloaded with apt-get and unpacked, not installed.
# - zlib and libzip for ceptarn-mkdb.exe, built from Debian's sources by windows-libzip.sh (about a
#   minute, once).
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

fbclient_source=${CEPTARN_WINDOWS_FBCLIENT_SOURCE:-$root/../shared/windows-fbclient}
fbclient=$fbclient_source
if [ ! -f "$fbclient/fbclient.dll" ] || [ ! -f "$fbclient/zlib1.dll" ]; then
  fbclient=$cache/fbclient-mingw
  if [ ! -f "$fbclient/fbclient.dll" ] || [ ! -f "$fbclient/zlib1.dll" ]; then
    rebuild=$fbclient_source/build-fbclient-mingw.sh
    [ -x "$rebuild" ] || { echo "No fbclient.dll: neither in $fbclient_source nor $fbclient, and no $rebuild" >&2; exit 1; }
    echo "Rebuilding the Firebird client library for Windows into $fbclient (about 7 minutes, once)"
    FBWIN_BUILD_DIR="$cache/fbclient-build" "$rebuild" "$fbclient"
    rm -rf "$cache/fbclient-build"
  fi
fi

# The embedded engine beside the client, so that a local file opens with no server.
engine=${CEPTARN_WINDOWS_ENGINE_SOURCE:-$fbclient_source/engine}
if [ ! -f "$engine/plugins/engine12.dll" ]; then
  engine=$cache/engine-mingw
  if [ ! -f "$engine/plugins/engine12.dll" ]; then
    rebuild=$fbclient_source/build-engine-mingw.sh
    [ -x "$rebuild" ] || { echo "No embedded engine for Windows: neither in $fbclient_source/engine nor $engine, and no $rebuild" >&2; exit 1; }
    echo "Rebuilding the Firebird embedded engine for Windows into $engine (about 22 minutes, once)"
    "$rebuild" "$engine"
  fi
fi

# Qt's own words in Portuguese, for the Qt shipped: Debian's catalogue of the same Qt version,
# taken from its package without installing it.
qt_version=$(sed -n 's/^#define QT_VERSION_STR "\(.*\)"/\1/p' "$qt/include/QtCore/qconfig.h")
qt_l10n=$cache/qt6-translations-$qt_version
if [ ! -f "$qt_l10n/qtbase_pt_BR.qm" ]; then
  l10nVersion() {
    apt-cache madison qt6-translations-l10n | awk -F'|' '{ gsub(/ /, "", $2); print $2 }' |
      grep -E "^([0-9]+:)?${qt_version//./\\.}([-+~]|$)" | head -1 || true
  }
  l10n_version=$(l10nVersion)
  if [ -z "$l10n_version" ]; then
    # A machine whose package lists were never fetched knows no version yet.
    if [ "$(id -u)" -eq 0 ]; then apt-get update -qq; else sudo apt-get update -qq; fi
    l10n_version=$(l10nVersion)
  fi
  if [ -z "$l10n_version" ]; then
    echo "No qt6-translations-l10n for Qt $qt_version (apt-cache madison has: $(apt-cache madison qt6-translations-l10n | awk -F'|' '{ print $2 }' | tr -d ' ' | tr '\n' ' '))" >&2
    exit 1
  fi
  rm -rf "$cache/l10n-download" && mkdir -p "$cache/l10n-download"
  (cd "$cache/l10n-download" && apt-get download -q "qt6-translations-l10n=$l10n_version" >/dev/null 2>&1) ||
    { echo "apt-get download qt6-translations-l10n=$l10n_version failed" >&2; exit 1; }
  dpkg-deb -x "$cache"/l10n-download/qt6-translations-l10n_*.deb "$cache/l10n-download/root"
  mkdir -p "$qt_l10n"
  cp "$cache/l10n-download/root/usr/share/qt6/translations/qtbase_pt_BR.qm" "$qt_l10n/"
  cp "$cache/l10n-download/root/usr/share/doc/qt6-translations-l10n/copyright" "$qt_l10n/"
  echo "$l10n_version" > "$qt_l10n/version"
  rm -rf "$cache/l10n-download"
fi

libzip=$cache/libzip-mingw
[ -f "$libzip/lib/libzip.a" ] || scripts/windows-libzip.sh "$libzip"

# The Firebird headers are the same for every platform; only they are taken from the system's
# include folder, so that none of its other headers reach the Windows compiler.
out=$root/build-windows
headers=$out/firebird-include
mkdir -p "$headers"
cp -r /usr/include/firebird "$headers/"
cp /usr/include/ibase.h /usr/include/iberror.h "$headers/"

# The programs' icon, drawn by the program's own icon code built for this machine, as an .ico the
# executables carry (the Start menu's entries and the uninstall entry show it).
icon=$out/CepTarnCon.ico
g++ -std=c++20 -O1 -fPIC -Isrc packaging/linux/make_icons.cpp src/lookup/AppIcon.cpp \
  $(pkg-config --cflags --libs Qt6Gui) -o "$out/make_icons"
"$out/make_icons" --ico "$icon" 16 24 32 48 64 256

"$qt/bin/qt-cmake" -S . -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCEPTARN_WERROR=ON \
  -DFIREBIRD_INCLUDE_DIR="$headers" -DCEPTARN_WINDOW_CHECK=$window_check -DCEPTARN_WINDOWS_ICON="$icon" \
  -DCEPTARN_BUILD_TOOLS=ON -DCEPTARN_LIBZIP_ROOT="$libzip" >/dev/null
cmake --build "$out/build" -j2

# The folder as a Windows user gets it.
folder=$out/CepTarnCon
rm -rf "$folder"
mkdir -p "$folder/platforms" "$folder/styles" "$folder/Dados" "$folder/licences" "$folder/translations"
cp "$out/build/bin/CepTarnCon.exe" "$out/build/bin/CepTarnBase.exe" "$out/build/bin/ceptarn-mkdb.exe" "$folder/"
# The client library where the program's default VendorLib looks, with the embedded engine beside
# it (plugins\engine12.dll, intl\, the ICU libraries and data, firebird.msg); zlib1.dll, which the
# client loads by name for wire compression, beside the programs. The note marks the set as the
# installer's: it replaces and removes only a set that carries it.
cp -r "$engine"/. "$folder/Dados/"
chmod -R u+w "$folder/Dados"
printf '%s\r\n' "fbclient.dll and the database engine beside it (plugins, intl, icu*, ib_util.dll, firebird.msg)" \
  "came with CepTarnCon $(sed -n 's/^project(CepTarnCon VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt): its installer replaces them and its uninstaller removes them." \
  "Delete this file to keep them as the site's own." > "$folder/Dados/CepTarnCon-client.txt"
cp "$fbclient/zlib1.dll" "$folder/"
# The licence texts of everything shipped, with a list of what each covers. One Firebird source for
# the client and the engine: the same texts.
cp /usr/share/doc/libfbclient2/copyright "$folder/licences/fbclient-copyright.txt"
cp /usr/share/doc/libicu72/copyright "$folder/licences/icu-copyright.txt"
cp "$qt_l10n/qtbase_pt_BR.qm" "$folder/translations/"
cp "$qt_l10n/copyright" "$folder/licences/qt6-translations-copyright.txt"
cp /usr/share/doc/libz-mingw-w64/copyright "$folder/licences/zlib1-copyright.txt"
cp "$libzip/licences/libzip-LICENSE.txt" "$libzip/licences/zlib-LICENSE.txt" "$folder/licences/"
# Qt: Debian's qt6-base, under the LGPL 3 (or the GPL 2), cross-built from Debian's source.
cp /usr/share/doc/libqt6core6/copyright "$folder/licences/qt6-copyright.txt"
cp /usr/share/common-licenses/LGPL-3 "$folder/licences/LGPL-3.txt"
cp /usr/share/common-licenses/GPL-3 "$folder/licences/GPL-3.txt"
cp /usr/share/common-licenses/GPL-2 "$folder/licences/GPL-2.txt"
# The MinGW-w64 runtime: GCC's libstdc++ and libgcc (GPL 3 with the GCC Runtime Library
# Exception), and winpthreads (expat and BSD licences), in the copyright files of their packages.
cp /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright "$folder/licences/mingw-gcc-runtime-copyright.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$folder/licences/mingw-w64-winpthreads-copyright.txt"
qt_debian=$(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo "$qt_version")
{
  printf '%s\r\n' "What CepTarnCon ships, and the licence of each (the files beside this one)." "" \
    "Qt $qt_version (Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll, platforms\\qwindows.dll, styles\\qwindowsvistastyle.dll)" \
    "  Under the GNU Lesser General Public License version 3 (LGPL-3.txt, which builds on GPL-3.txt), or the" \
    "  GNU General Public License version 2 (GPL-2.txt); copyright holders: qt6-copyright.txt." \
    "  Its source: Debian 12's source package qt6-base, version $qt_debian (apt-get source qt6-base=$qt_debian" \
    "  on Debian 12), cross-built for Windows with MinGW-w64 by build-qt6-mingw.sh, which comes with" \
    "  CepTarnCon's source. The DLLs may be replaced by another build of Qt $qt_version for MinGW-w64." \
    "Qt's Portuguese catalogue (translations\\qtbase_pt_BR.qm): qt6-translations-copyright.txt." \
    "The MinGW-w64 runtime (libstdc++-6.dll, libgcc_s_seh-1.dll): GPL 3 with the GCC Runtime Library" \
    "  Exception, in mingw-gcc-runtime-copyright.txt; libwinpthread-1.dll: mingw-w64-winpthreads-copyright.txt." \
    "Firebird (Dados\\fbclient.dll and the engine: plugins, intl, ib_util.dll, firebird.msg): the IDPL and" \
    "  IPL in fbclient-copyright.txt." \
    "ICU (Dados\\icu*.dll, icudt*.dat): icu-copyright.txt." \
    "zlib (zlib1.dll, and within ceptarn-mkdb.exe): zlib1-copyright.txt, zlib-LICENSE.txt." \
    "libzip (within ceptarn-mkdb.exe): libzip-LICENSE.txt."
} > "$folder/licences/README.txt"
cp "$qt"/bin/Qt6{Core,Gui,Widgets}.dll "$folder/"
cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"
gcc_dlls=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
cp "$gcc_dlls/libstdc++-6.dll" "$gcc_dlls/libgcc_s_seh-1.dll" /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$folder/"
# The client library, the engine and zlib1.dll are shipped as they were built.
find "$folder" -maxdepth 2 -path "$folder/Dados" -prune -o \( -name '*.exe' -o -name '*.dll' \) ! -name zlib1.dll -print |
  xargs x86_64-w64-mingw32-strip --strip-unneeded
if [ "$window_check" = ON ]; then
  cp "$out/build/bin/window_check.exe" "$out/"
  x86_64-w64-mingw32-strip --strip-unneeded "$out/window_check.exe"
fi

version=$(sed -n 's/^project(CepTarnCon VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
makensis -V2 -DVERSION="$version" -DSOURCE="$folder" -DOUTFILE="$out/CepTarnCon-$version-setup.exe" \
  packaging/windows/CepTarnCon.nsi
echo "Windows folder: $folder ($(du -sh "$folder" | cut -f1))"
echo "Installer: $out/CepTarnCon-$version-setup.exe ($(du -h "$out/CepTarnCon-$version-setup.exe" | cut -f1))"
