#!/usr/bin/env bash
# Builds the program and its tests with ThreadSanitizer into build-tsan/ and runs the tests that
# load UFs on the loader's threads (the loader alone, the window's loads, faults, two copies, the
# office server, the link to it slowed and cut, the kept rows, and the street scan and the forgiving
# search on several threads).
#   scripts/tsan.sh [CTEST-REGEX]     (default: tst_ufloader|tst_ufrows|tst_loading|tst_faults|tst_lookup|tst_sharing|tst_link|tst_ufcache|tst_grid|tst_filteredrows|tst_forgiving)
# Reports go to standard error; the run fails on any. scripts/tsan.supp lists what is suppressed
# inside the libraries that are not built with ThreadSanitizer, and why.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
# The column buffers stay on the heap (CEPTARN_HEAP_BUFFERS): ThreadSanitizer does not intercept
# mremap, and a buffer that grew by moving its mapping made its shadow bookkeeping fail at random
# ("failed to allocate" some hundreds of terabytes), one run in six of tst_lookup.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCEPTARN_HEAP_BUFFERS=ON >/dev/null
cmake --build build-tsan
# The embedded Firebird engine holds more locks at once than the deadlock detector can follow
# (its CHECK fails inside the engine): races are checked, lock order is not.
export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp detect_deadlocks=0 die_after_fork=0 exitcode=66 ${TSAN_OPTIONS:-}"
# Qt's own event dispatcher instead of GLib's: GLib is not built with ThreadSanitizer and moves
# memory between threads under locks it cannot see (Qt Test's watchdog, the pool threads Qt Gui
# paints with), and a suppression of GLib would hide the event loop's ordering along with it.
export QT_NO_GLIB=1
# A smaller demo set and no timing checks: everything runs several times slower here.
export CEPTARN_TEST_DEMO_SCALE=0.2 CEPTARN_TEST_NO_TIMING=1
ctest --test-dir build-tsan --timeout 1200 --output-on-failure -R "${1:-tst_ufloader|tst_ufrows|tst_loading|tst_faults|tst_lookup|tst_sharing|tst_link|tst_ufcache|tst_grid|tst_filteredrows|tst_forgiving}"
