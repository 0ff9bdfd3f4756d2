#!/usr/bin/env bash
# Plays the game for a while (default 600 seconds) under the sanitizer build in a virtual X display,
# with random keys, pointer moves and clicks from xdotool, then reports the resident memory after the
# first minute and at the end, and any sanitizer or leak report. Not part of CI.
# Needs: xvfb, xdotool (Debian packages). Usage: tools/soak.sh [seconds]
# QS_SOAK_BUILD=test plays the plain Debug build of build/test instead, as a peer for the memory figures;
# extra ASAN_OPTIONS (for example quarantine_size_mb=16) come from QS_SOAK_ASAN.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
build=${QS_SOAK_BUILD:-asan}
if [ -z "${QS_SOAK_INNER:-}" ]; then
  options=(-DCMAKE_BUILD_TYPE=Debug)
  [ "$build" = asan ] && options+=(-DQS_SANITIZE=ON)
  cmake -S "$root" -B "$root/build/$build" "${options[@]}" >/dev/null
  cmake --build "$root/build/$build" -j"$(nproc)" --target quellstorm >/dev/null
  exec env QS_SOAK_INNER=1 xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$seconds"
fi

work=$(mktemp -d)
log="$work/game.log"
export XDG_DATA_HOME="$work/save"
export ASAN_OPTIONS=detect_leaks=1${QS_SOAK_ASAN:+:$QS_SOAK_ASAN}
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$root"
"$root/build/$build/quellstorm" --fullscreen n --width 1280 --height 720 >"$log" 2>&1 &
game=$!

window=$(xdotool search --sync --onlyvisible --classname quellstorm | head -n 1)
xdotool windowfocus --sync "$window" || true

rss() { awk '/^VmRSS/ { print $2 }' "/proc/$game/status" 2>/dev/null || echo 0; }

keys=(Left Right Up Down w a s d space space space Return Escape r q)
start=$SECONDS
first=""
samples=()
while [ $((SECONDS - start)) -lt "$seconds" ] && kill -0 "$game" 2>/dev/null; do
  case $((RANDOM % 4)) in
    0) xdotool mousemove --window "$window" $((RANDOM % 1280)) $((RANDOM % 720)) click 1 || true ;;
    1) key=${keys[$((RANDOM % ${#keys[@]}))]}
       xdotool keydown "$key" sleep 0.$((RANDOM % 5)) keyup "$key" || true ;;
    *) key=${keys[$((RANDOM % 9))]}
       xdotool key "$key" || true ;;
  esac
  elapsed=$((SECONDS - start))
  if [ -z "$first" ] && [ "$elapsed" -ge 60 ]; then
    first=$(rss)
  fi
  if [ $((elapsed % 60)) -eq 0 ] && [ "${#samples[@]}" -lt $((elapsed / 60 + 1)) ]; then
    samples+=("$(rss)")
  fi
done

alive=yes
kill -0 "$game" 2>/dev/null || alive=no
last=$(rss)
kill -TERM "$game" 2>/dev/null || true
wait "$game" && status=0 || status=$?

echo "played $((SECONDS - start)) s; game still running at the end: $alive; exit status $status"
echo "resident memory each minute (kB): ${samples[*]}"
echo "resident memory after minute 1: ${first:-?} kB, at the end: $last kB"
echo "runs started: $(grep -c '^Play level started' "$log" || true), titles: $(grep -c '^Title screen' "$log" || true), pauses: $(grep -c '^Paused' "$log" || true), game overs: $(grep -c '^Game over' "$log" || true)"
reports=$(grep -cE 'ERROR: (Address|Leak)Sanitizer|runtime error:|\[Error\]|\[Fatal\]' "$log" || true)
echo "sanitizer, leak, Error and Fatal lines: $reports"
if [ "$reports" != "0" ]; then
  grep -E -A20 'ERROR: (Address|Leak)Sanitizer|runtime error:|\[Error\]|\[Fatal\]' "$log" | head -n 80
fi
echo "log: $log"
[ "$reports" = "0" ] && [ "$alive" = yes ]
