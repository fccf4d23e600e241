#!/usr/bin/env bash
# Builds the project and runs the benchmarks: loading and typing on the demo database (made if
# absent) or the one named by CEPTARN_BENCH_DB, then building a national-size database with
# ceptarn-mkdb. Extra arguments go to each (e.g. --benchmark_filter=Street).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q "ok installed" || {
  sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends libbenchmark-dev
  rm -f build/CMakeCache.txt
}
scripts/build.sh
if [ -z "${CEPTARN_BENCH_DB:-}" ]; then
  export CEPTARN_BENCH_DB="$PWD/build/bin/Dados/CEPTARN.FDB"
  [ -f "$CEPTARN_BENCH_DB" ] || build/bin/ceptarn-mkdb --demo "$CEPTARN_BENCH_DB"
fi
build/bin/bench_load "$@"
QT_QPA_PLATFORM=offscreen build/bin/bench_keystroke "$@"
build/bin/bench_mkdb "$@"
