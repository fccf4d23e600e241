#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   scripts/fuzz.sh [SECONDS]    (default 60 per target)
# Crashes and mismatches are written to build-fuzz/artifacts/; the corpus grows in
# build-fuzz/corpus/, seeded from fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/install-deps.sh fuzz
cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz
mkdir -p build-fuzz/artifacts
status=0
for target in filter cep; do
  mkdir -p "build-fuzz/corpus/$target"
  cp -n fuzz/corpus/$target/* "build-fuzz/corpus/$target/" 2>/dev/null || true
  echo "== fuzz_$target for ${seconds} s"
  build-fuzz/fuzz_$target -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/artifacts/$target- "build-fuzz/corpus/$target" || status=1
done
exit $status
