#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, against the project's own libraries, and runs each
# for a bounded time.
#   scripts/fuzz.sh [SECONDS]    (default 60 per target)
#   scripts/fuzz.sh --check      builds them and runs each briefly (./test.sh does), so that a
#                                change that breaks them shows at once
# Crashes and mismatches are written to build-fuzz/artifacts/; the corpus grows in
# build-fuzz/corpus/, seeded from fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
seconds=${1:-60}
if [ "$seconds" = "--check" ]; then check=1; fi
scripts/install-deps.sh fuzz
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCEPTARN_FUZZ=ON >/dev/null
if [ $check -eq 1 ]; then
  cmake --build build-fuzz --target fuzz_filter fuzz_cep fuzz_rows >build-fuzz/check-build.log 2>&1 ||
    { tail -40 build-fuzz/check-build.log; echo "fuzz targets: the build failed" >&2; exit 1; }
else
  cmake --build build-fuzz --target fuzz_filter fuzz_cep fuzz_rows
fi
mkdir -p build-fuzz/artifacts
status=0
for target in filter cep rows; do
  if [ $check -eq 1 ]; then
    # New inputs go to a scratch folder, never into the seeds kept in the tree.
    rm -rf "build-fuzz/check/$target" && mkdir -p "build-fuzz/check/$target"
    if build-fuzz/fuzz_$target -runs=2000 -max_len=4096 -artifact_prefix=build-fuzz/artifacts/$target- \
      "build-fuzz/check/$target" "fuzz/corpus/$target" >"build-fuzz/check/$target.log" 2>&1; then
      echo "fuzz_$target: seeds and 2000 runs clean"
    else
      tail -30 "build-fuzz/check/$target.log"; echo "fuzz_$target: failed" >&2; status=1
    fi
    continue
  fi
  mkdir -p "build-fuzz/corpus/$target"
  cp -n fuzz/corpus/$target/* "build-fuzz/corpus/$target/" 2>/dev/null || true
  echo "== fuzz_$target for ${seconds} s"
  build-fuzz/fuzz_$target -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/artifacts/$target- "build-fuzz/corpus/$target" || status=1
done
exit $status
