#!/usr/bin/env bash
# Draws the benchmark scene (1,000, 10,000 and 50,000 squares and sprites of 32 by 32 pixels, vsync off,
# 1280x720) with our engine and with the Debian package love, both under xvfb-run on the same software
# OpenGL, and prints the frame times and their ratio (love / ours: above 1 means ours is faster).
# Installs love with apt-get when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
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
ours_squares=$(xvfb-run -a "${screen[@]}" env SDL_VIDEODRIVER=x11 "$build/bench/bench_draw" "$root/Data" 2>/dev/null |
  awk '$1 ~ /^[0-9]+$/ {print $1, $2}')
ours_sprites=$(xvfb-run -a "${screen[@]}" env SDL_VIDEODRIVER=x11 "$build/bench/SpriteBench" "$root/Data" 2>/dev/null |
  awk '$1 ~ /^[0-9]+$/ {print $1, $2}')

love_ms() {
  xvfb-run -a "${screen[@]}" env QS_COUNT="$1" QS_MODE="$2" love "$root/bench/love" 2>/dev/null |
    awk '$1 == "frame_ms" {print $2}'
}

printf "%-8s %9s %16s %14s %12s\n" kind count "ours ms/frame" "love ms/frame" "love/ours"
for kind in squares sprites; do
  if [ "$kind" = squares ]; then table=$ours_squares; else table=$ours_sprites; fi
  while read -r count ours; do
    theirs=$(love_ms "$count" "$kind")
    awk -v k="$kind" -v n="$count" -v o="$ours" -v l="$theirs" \
      'BEGIN { printf "%-8s %9d %16.2f %14.2f %12.2f\n", k, n, o, l, l / o }'
  done <<<"$table"
done
