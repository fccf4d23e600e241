#!/usr/bin/env bash
# Builds the project and runs the benchmarks: loading and typing on the demo database (made if
# absent) or the one named by CEPTARN_BENCH_DB, then building a national-size database with
# ceptarn-mkdb. Extra arguments go to each (e.g. --benchmark_filter=Street).
set -euo pipefail
cd "$(dirname "$0")/.."
had=$(dpkg-query -W -f='${Status}' libbenchmark-dev libxtst-dev libxdamage-dev 2>/dev/null | grep -c "ok installed" || true)
scripts/install-deps.sh bench
[ "$had" = 3 ] || rm -f build/CMakeCache.txt # the benchmarks' libraries are looked for again
scripts/build.sh
if [ -z "${CEPTARN_BENCH_DB:-}" ]; then
  export CEPTARN_BENCH_DB="$PWD/build/bin/Dados/CEPTARN.FDB"
  [ -f "$CEPTARN_BENCH_DB" ] || build/bin/ceptarn-mkdb --demo "$CEPTARN_BENCH_DB"
fi
build/bin/bench_load "$@"
QT_QPA_PLATFORM=offscreen build/bin/bench_keystroke "$@"
build/bin/bench_mkdb "$@"
# The real window on its own Xvfb, beside a bare text box (needs the read-only database above).
if [ -x build/bin/bench_window ]; then build/bin/bench_window "$@"; fi
