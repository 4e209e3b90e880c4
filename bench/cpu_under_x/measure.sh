#!/usr/bin/env bash
# CPU of the real program under X: KestroGAS on a virtual X display against kestro-ecusim on a
# pseudo-terminal, General tab shown, connected and polling; then with the pseudo-terminal gone
# (simulator stopped) and back. Prints % of one core from /proc/<pid>/stat.
# Usage: bench/cpu_under_x/measure.sh [folder with KestroGAS and kestro-ecusim]
# Environment: POLL_SECONDS (default 60), PULLED_SECONDS (default 20), DISPLAY_NUMBER (default 97),
# PAGE_NUMBER (the tab shown, default 0: General; 7 is About)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(realpath "${1:-build-release/src}")
poll=${POLL_SECONDS:-60}
pulled=${PULLED_SECONDS:-20}
display=:${DISPLAY_NUMBER:-97}
page=${PAGE_NUMBER:-0}
command -v Xvfb >/dev/null || { echo "Xvfb missing: run tools/install-deps" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

link=$work/ecu
start_sim() {
  "$bin/kestro-ecusim" --link "$link" </dev/null >"$work/sim.log" 2>&1 &
  sim=$!
  pids+=("$sim")
  for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
}
start_sim

mkdir -p "$work/run"
printf '%-29s%s {}\r\n' Port_Name "$link" Search_Port False Simulator_ON False Page_Number "$page" \
  Full_Screen False >"$work/run/KestroGAS.ini"
(cd "$work/run" && exec env DISPLAY="$display" QT_QPA_PLATFORM=xcb "$bin/KestroGAS") \
  >"$work/app.log" 2>&1 &
app=$!
pids+=("$app")

ticks() { # user + system clock ticks of a process
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}
measure() { # name, seconds
  local before after
  before=$(ticks "$app")
  sleep "$2"
  after=$(ticks "$app")
  awk -v name="$1" -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$2" \
    'BEGIN { printf "%-34s %6.2f %% of a core (%d ticks in %d s)\n", name, 100 * t / hz / s, t, s }'
}

sleep 15 # start-up, connection and the first configuration read
measure "connected, polling, tab $page" "$poll"
kill "$sim"
wait "$sim" 2>/dev/null || true
sleep 1
measure "pseudo-terminal gone" "$pulled"
start_sim
sleep 5
measure "simulator back" 5
