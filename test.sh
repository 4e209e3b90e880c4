#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Exits non-zero on a failure.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps

build_dir=${KESTRO_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KESTRO_CMAKE_ARGS:-}
cmake --build "$build_dir" --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" --timeout 240

if [ "${KESTRO_FUZZ:-on}" != off ] && [ -x tests/fuzz/run-short.sh ]; then
  tests/fuzz/run-short.sh
fi
