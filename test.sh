#!/usr/bin/env bash
# Builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
scripts/build.sh
# The fuzz targets are built and run briefly, so that they cannot rot unseen.
scripts/fuzz.sh --check
ctest --test-dir build --output-on-failure -j "$(nproc)"
