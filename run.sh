#!/usr/bin/env bash
# Installs what is missing, builds KestroGAS (Release) and starts it in the working folder work/.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRO_BUILD_TESTS=OFF
cmake --build build-release --parallel "$(nproc)" --target KestroGAS kestro-ecusim

mkdir -p work/Language
# Shipped language files; the user's own copies are kept.
cp -n Language/*.lng work/Language/ 2>/dev/null || true
# First start: settings that reach the simulated ECU, and its temperature curve so its
# temperatures show (an existing table, e.g. a real ECU's, is kept).
if [ -x tools/write-default-settings ] && [ ! -e work/KestroGAS.ini ]; then
  tools/write-default-settings work/KestroGAS.ini
  [ -e work/KestroGAS.dat ] || build-release/src/kestro-ecusim --write-temperature-table work/KestroGAS.dat
fi

cd work
exec ../build-release/src/KestroGAS "$@"
