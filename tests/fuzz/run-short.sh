#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each briefly. Skipped without clang.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! command -v clang++ >/dev/null || ! pkg-config --exists Qt6Core; then
  echo "fuzz: clang++ or Qt6Core missing, skipped"
  exit 0
fi

# Allocation stack traces are only needed in a report; recording them for every allocation
# halves the search speed. Run a target by hand on a finding to see them.
export ASAN_OPTIONS=${ASAN_OPTIONS-malloc_context_size=0}

out=${KESTRO_FUZZ_DIR:-build-fuzz}
seconds=${KESTRO_FUZZ_SECONDS:-10}
mkdir -p "$out"
flags=(-std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined -Isrc/core)
read -r -a qt <<<"$(pkg-config --cflags --libs Qt6Core)"

build() { # name, sources...
  local name=$1
  shift
  clang++ "${flags[@]}" "$@" "${qt[@]}" -o "$out/$name"
}

build fuzz_lng tests/fuzz/fuzz_lng.cpp src/core/settings/LanguageTable.cpp \
  src/core/settings/CodePage.cpp
# Classes with signals need their meta-object code.
moc=$(pkg-config --variable=libexecdir Qt6Core)/moc
for header in src/core/calibration/CorrectionTable.h src/core/calibration/CorrectionTables.h; do
  "$moc" -Isrc/core "$header" -o "$out/moc_$(basename "$header" .h).cpp"
done
build fuzz_cfg tests/fuzz/fuzz_cfg.cpp src/core/config/ConfigFile.cpp src/core/config/Key_Store.cpp \
  src/core/config/ConfigFieldTable.cpp src/core/config/ConfigField.cpp \
  src/core/config/Configuration_Class.cpp src/core/config/Catalogues.cpp \
  src/core/settings/CodePage.cpp src/core/calibration/MapFileKeys.cpp \
  src/core/calibration/CorrectionTables.cpp src/core/calibration/CorrectionTable.cpp \
  src/core/calibration/CorrectionFactory.cpp src/core/link/Frame.cpp \
  "$out/moc_CorrectionTable.cpp" "$out/moc_CorrectionTables.cpp"
build fuzz_firmware tests/fuzz/fuzz_firmware.cpp src/core/link/FirmwareFile.cpp \
  src/core/link/FirmwareScrambler.cpp src/core/link/FirmwareCheck.cpp
build fuzz_osc tests/fuzz/fuzz_osc.cpp src/core/scope/OscFileReader.cpp \
  src/core/scope/OscFileWriter.cpp src/core/scope/TraceSample.cpp src/core/scope/TraceScale.cpp \
  src/core/scope/TraceViewSettings.cpp src/core/scope/TraceValueText.cpp

for target in "$out"/fuzz_*; do
  corpus="$out/corpus_$(basename "$target")"
  mkdir -p "$corpus"
  cp -n Language/*.lng "$corpus/" 2>/dev/null || true
  [[ $target != *fuzz_cfg ]] || cp -n tests/fuzz/corpus_cfg/* "$corpus/" 2>/dev/null || true
  dict=()
  [[ $target != *fuzz_cfg ]] || dict=(-dict=tests/fuzz/cfg.dict)
  "$target" "${dict[@]}" -max_total_time="$seconds" -max_len=4096 "$corpus" 2>&1 | tail -2
done
