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

# Each target is one compiler run over its sources; they run side by side, one per core or
# more, and a failed one fails the script.
pids=()
targets=()
build() { # name, sources...
  local name=$1
  shift
  clang++ "${flags[@]}" "$@" "${qt[@]}" -o "$out/$name" &
  pids+=($!)
  targets+=("$out/$name")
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

for pid in "${pids[@]}"; do wait "$pid"; done

# The targets run side by side too, one per core so each still gets its whole time; each
# one's last lines are shown, and a finding (a non-zero exit) fails the script.
fuzz() { # target
  local target=$1 corpus dict=()
  corpus="$out/corpus_$(basename "$target")"
  mkdir -p "$corpus"
  cp -n Language/*.lng "$corpus/" 2>/dev/null || true
  [[ $target != *fuzz_cfg ]] || cp -n tests/fuzz/corpus_cfg/* "$corpus/" 2>/dev/null || true
  [[ $target != *fuzz_cfg ]] || dict=(-dict=tests/fuzz/cfg.dict)
  "$target" "${dict[@]}" -max_total_time="$seconds" -max_len=4096 "$corpus" >"$target.log" 2>&1
}
failed=0
batch=$(nproc)
for ((i = 0; i < ${#targets[@]}; i += batch)); do
  running=("${targets[@]:i:batch}")
  pids=()
  for target in "${running[@]}"; do
    fuzz "$target" &
    pids+=($!)
  done
  for j in "${!running[@]}"; do
    if wait "${pids[j]}"; then
      tail -n 2 "${running[j]}.log"
    else
      failed=1
      tail -n 40 "${running[j]}.log"
    fi
  done
done
exit "$failed"
