#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Exits non-zero on a failure.
# Shares build/ with ./run.sh (KESTRO_BUILD_DIR chooses another, e.g. for the sanitizer build).
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps

build_dir=${KESTRO_BUILD_DIR:-build}
# shellcheck disable=SC2086 # the extra CMake arguments are words
tools/configure-build "$build_dir" ${KESTRO_CMAKE_ARGS:-}
cmake --build "$build_dir" --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" --timeout 240

if [ "${KESTRO_FUZZ:-on}" != off ] && [ -x tests/fuzz/run-short.sh ]; then
  tests/fuzz/run-short.sh
fi
