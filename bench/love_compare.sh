#!/usr/bin/env bash
# Draws the benchmark scene (1,000, 10,000 and 50,000 squares and sprites of 32 by 32 pixels at random
# places, turns and colours; 1280x720, vsync off) with our engine and with the Debian package love, both
# under xvfb-run on the same software OpenGL, and prints the frame times and their ratio (love / ours:
# above 1 means ours is faster). The two alternate, each configuration ROUNDS times (default 3), and the
# best median of each side counts, since the machine is shared. Installs love with apt-get when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${ROUNDS:-3}
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ! command -v love >/dev/null 2>&1; then
  $sudo apt-get install -y love >/dev/null || { $sudo apt-get update >/dev/null && $sudo apt-get install -y love >/dev/null; }
fi
command -v xvfb-run >/dev/null 2>&1 || $sudo apt-get install -y xvfb xauth >/dev/null

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j8 --target bench_draw SpriteBench >/dev/null

screen=(-s "-screen 0 1280x720x24")
# Our median frame time of one count: the second column of the benchmark's row.
ours_ms() {
  local program=bench_draw
  [ "$2" = sprites ] && program=SpriteBench
  xvfb-run -a "${screen[@]}" env SDL_VIDEODRIVER=x11 "$build/bench/$program" "$root/Data" "$1" 2>/dev/null |
    awk '$1 ~ /^[0-9]+$/ {print $2}'
}
love_ms() {
  xvfb-run -a "${screen[@]}" env QS_COUNT="$1" QS_MODE="$2" love "$root/bench/love" 2>/dev/null |
    awk '$1 == "frame_ms" {print $2}'
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

printf "%-8s %9s %16s %14s %12s\n" kind count "ours ms/frame" "love ms/frame" "love/ours"
for kind in squares sprites; do
  for count in 1000 10000 50000; do
    ours="" theirs=""
    for _ in $(seq "$rounds"); do
      ours=$(min "$ours" "$(ours_ms "$count" "$kind")")
      theirs=$(min "$theirs" "$(love_ms "$count" "$kind")")
    done
    awk -v k="$kind" -v n="$count" -v o="$ours" -v l="$theirs" \
      'BEGIN { printf "%-8s %9d %16.2f %14.2f %12.2f\n", k, n, o, l, l / o }'
  done
done

# The physics step against LÖVE's physics and the bare sort and sweep.
"$root/bench/love_compare_physics.sh"
