#!/usr/bin/env bash
# Installs what is missing, builds KestroGAS and starts it in the working folder work/.
# Shares build/ with ./test.sh: whichever runs second compiles only what the first did not.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps

build_dir=build
# shellcheck disable=SC2086 # the extra CMake arguments are words
tools/configure-build "$build_dir" ${KESTRO_CMAKE_ARGS:-}
cmake --build "$build_dir" --parallel "$(nproc)" --target KestroGAS kestro-ecusim

mkdir -p work/Language
# Shipped language files; the user's own copies are kept.
cp -n Language/*.lng work/Language/ 2>/dev/null || true
# First start: settings that reach the simulated ECU, and its temperature curve so its
# temperatures show (an existing table, e.g. a real ECU's, is kept).
if [ -x tools/write-default-settings ] && [ ! -e work/KestroGAS.ini ]; then
  tools/write-default-settings work/KestroGAS.ini
  [ -e work/KestroGAS.dat ] || "$build_dir"/src/kestro-ecusim --write-temperature-table work/KestroGAS.dat
fi

cd work
exec ../"$build_dir"/src/KestroGAS "$@"
