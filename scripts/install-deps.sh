#!/usr/bin/env bash
# Installs the Debian packages the project needs and the machine lacks.
#   scripts/install-deps.sh build   compiler, Qt (with lupdate/lrelease), Firebird client and embedded engine
#   scripts/install-deps.sh run     build + fonts, Qt's own translations (+ Xvfb when there is no display)
#   scripts/install-deps.sh test    build + what the tests use (Xvfb, MinGW-w64, Wine, clang's libFuzzer)
#   scripts/install-deps.sh windows MinGW-w64, Qt's host tools, NSIS for scripts/windows.sh
#   scripts/install-deps.sh package build + what scripts/package.sh uses (dpkg-dev, lintian)
#   scripts/install-deps.sh fresh-root  debootstrap, for the package test in a fresh Debian root
#   scripts/install-deps.sh fuzz    clang and libFuzzer for scripts/fuzz.sh
#   scripts/install-deps.sh bench   build + Google Benchmark, and Xvfb with Xlib's XTest and Damage for bench_window
set -euo pipefail

build=(cmake ninja-build pkg-config g++ qt6-base-dev qt6-l10n-tools libxcb1-dev libzip-dev firebird-dev libfbclient2 firebird3.0-server-core)
packages=("${build[@]}")
case "${1:-build}" in
  build) ;;
  run)
    packages+=(fonts-liberation2 qt6-translations-l10n)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then packages+=(xvfb xauth); fi ;;
  test)
    # Xvfb, xdotool, xclip, xprop, real fonts and Qt's own translations for the X11, end-to-end and
    # translation tests; MinGW-w64, NSIS and Wine for the Windows tests; the Firebird server and
    # isql-fb for the office-server test (it runs a private server of its own; the system's is not
    # used); the validators of the install tree, and what makes the package and a fresh Debian root
    # for it; clang and libFuzzer, so that the fuzz targets are built too (clang itself comes with
    # clang-tidy on these machines).
    packages+=(xvfb xauth xdotool xclip x11-utils fonts-liberation2 qt6-translations-l10n wine wine64
      g++-mingw-w64-x86-64 nsis zip firebird3.0-server firebird3.0-utils
      desktop-file-utils appstream file man-db bsdextrautils dpkg-dev fakeroot lintian debootstrap
      clang libclang-rt-14-dev) ;;
  fresh-root)
    packages=(debootstrap) ;;
  package)
    packages+=(dpkg-dev fakeroot file lintian) ;;
  windows)
    # The program cross-built for Windows: the Firebird headers come from firebird-dev, the licence
    # texts shipped with fbclient.dll, the engine's ICU and zlib1.dll from libfbclient2, libicu72 and
    # libz-mingw-w64; dpkg-dev
    # unpacks the sources of zlib and libzip (scripts/windows-libzip.sh). The translations are
    # compiled with the host's lrelease (qt6-l10n-tools): the Qt for Windows has none. The programs'
    # icon is drawn by the icon code built for this machine (g++, pkg-config, qt6-base-dev, whose
    # libqt6core6 also gives Qt's licence texts with those of the MinGW-w64 runtime's packages).
    packages=(cmake ninja-build g++-mingw-w64-x86-64-posix qt6-base-dev-tools qt6-l10n-tools firebird-dev nsis
      libfbclient2 libicu72 libz-mingw-w64 dpkg-dev g++ pkg-config qt6-base-dev) ;;
  bench)
    # bench_window types into the real window on Xvfb through the X test extension and times its
    # repaints from the server's damage events.
    packages+=(libbenchmark-dev xvfb xauth libxtst-dev libxdamage-dev fonts-liberation2) ;;
  fuzz)
    # The fuzz targets link the project's own libraries, so they need what the build needs;
    # libFuzzer comes with clang's runtime libraries.
    packages+=(clang libclang-rt-14-dev) ;;
  *) echo "usage: $0 build|run|test|fuzz|bench" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
