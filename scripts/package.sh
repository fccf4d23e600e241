#!/usr/bin/env bash
# Builds the Debian package of the program (build-package/ceptarncon_VERSION_ARCH.deb) with
# Debian's hardening flags, and runs lintian on it.
#   scripts/package.sh
# Install it with: sudo apt-get install ./build-package/ceptarncon_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCEPTARN_BUILD_TESTS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build-package
rm -f build-package/ceptarncon_*.deb
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls build-package/ceptarncon_*.deb)
echo "Package: $deb ($(du -h "$deb" | cut -f1))"
dpkg-deb --field "$deb" Depends | sed 's/^/Depends: /'
echo "lintian:"
lintian --info "$deb" || true
