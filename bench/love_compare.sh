#!/usr/bin/env bash
# Draws the benchmark scene (1,000, 10,000 and 50,000 squares and sprites of 32 by 32 pixels at random
# places, turns and colours, and 2,000 text strings; 1280x720, vsync off) with our engine and with the
# Debian package love (its image font for the text, made from our font), both under xvfb-run on the same
# software OpenGL, and prints the frame times and their ratio (love / ours: above 1 means ours is faster).
# The two alternate, each configuration ROUNDS times (default 3); every round's figures are printed, and
# the best median of each side counts, since the machine is shared; the load column is the one-minute load
# average when the row ends. Usage: love_compare.sh [kind [count]]
# with kind squares, sprites or text, for one row, or physics for the physics rows (1,000 and 4,000
# circles, bench/love_compare_physics.sh, which the whole comparison runs last). Installs love with
# apt-get when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${ROUNDS:-3}
. "$root/bench/love_install.sh"
command -v xvfb-run >/dev/null 2>&1 || $sudo apt-get install -y xvfb xauth >/dev/null

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j8 --target bench_draw SpriteBench TextBench >/dev/null

screen=(-s "-screen 0 1280x720x24")
# Our median frame time of one count: the second column of the benchmark's row.
ours_ms() {
  local program=bench_draw
  [ "$2" = sprites ] && program=SpriteBench
  [ "$2" = text ] && program=TextBench
  xvfb-run -a "${screen[@]}" env SDL_VIDEODRIVER=x11 "$build/bench/$program" "$root/Data" "$1" 2>/dev/null |
    awk '$1 ~ /^[0-9]+$/ {print $2}'
}
love_ms() {
  xvfb-run -a "${screen[@]}" env QS_COUNT="$1" QS_MODE="$2" QS_FONT="$root/Data/Fonts/font.png" \
    love "$root/bench/love" 2>/dev/null |
    awk '$1 == "frame_ms" {print $2}'
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

rows=("squares 1000" "squares 10000" "squares 50000" "sprites 1000" "sprites 10000" "sprites 50000" "text 2000")
if [ $# -ge 1 ]; then
  case "$1" in
    squares | sprites) counts=${2:-"1000 10000 50000"} ;;
    text) counts=${2:-2000} ;;
    physics) exec "$root/bench/love_compare_physics.sh" ;;
    *) echo "kind: squares, sprites, text or physics" >&2; exit 2 ;;
  esac
  rows=()
  for count in $counts; do rows+=("$1 $count"); done
fi

load() { awk '{ print $1 }' /proc/loadavg; }
printf "%-8s %9s %16s %14s %22s %6s %12s\n" kind count "ours ms/frame" "love ms/frame" "round ratios" load \
  "love/ours"
for row in "${rows[@]}"; do
  read -r kind count <<<"$row"
  ours="" theirs="" ratios=""
  for _ in $(seq "$rounds"); do
    o=$(ours_ms "$count" "$kind")
    l=$(love_ms "$count" "$kind")
    ours=$(min "$ours" "$o")
    theirs=$(min "$theirs" "$l")
    ratios="$ratios$(awk -v o="$o" -v l="$l" 'BEGIN { printf "%.2f ", l / o }')"
  done
  awk -v k="$kind" -v n="$count" -v o="$ours" -v l="$theirs" -v r="$ratios" -v a="$(load)" \
    'BEGIN { printf "%-8s %9d %16.2f %14.2f %22s %6s %12.2f\n", k, n, o, l, r, a, l / o }'
done

# The physics step against LÖVE's physics and the bare sort and sweep, with the whole comparison.
[ $# -ge 1 ] || "$root/bench/love_compare_physics.sh"
