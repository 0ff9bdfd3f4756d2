#!/usr/bin/env bash
# The physics step against LÖVE's physics (Box2D, Debian package love) and against a bare sort and sweep
# over flat arrays (the limit, inside bench/PhysicsBench): 1,000 and 4,000 moving circles of radius 0.5,
# one per four square units, the median step over the first second at 1/60 s. Ours and LÖVE alternate,
# ROUNDS times (default 3); every round is printed, then each count's spread. Ratios are the peer's time
# over ours: above 1 means ours is faster. Installs love with apt-get when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${ROUNDS:-3}
. "$root/bench/love_install.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j8 --target PhysicsBench >/dev/null

echo "load: $(uptime)"
printf "%-8s %6s %6s %10s %10s %10s %10s %10s\n" kind count round "ours ms" "bare ms" "love ms" \
  "bare/ours" "love/ours"
rows=""
for count in 1000 4000; do
  for round in $(seq "$rounds"); do
    # PhysicsBench's row: count, sweep ms, all-pairs ms, bare ms, tests, overlaps, bare/ours.
    read -r ours bare < <("$build/bench/PhysicsBench" "$count" | awk '$1 ~ /^[0-9]+$/ {print $2, $4}')
    theirs=$(QS_COUNT="$count" love "$root/bench/love_physics" 2>/dev/null | awk '$1 == "step_ms" {print $2}')
    row=$(awk -v n="$count" -v r="$round" -v o="$ours" -v b="$bare" -v l="$theirs" \
      'BEGIN { printf "%-8s %6d %6d %10.3f %10.3f %10.3f %10.2f %10.2f", "physics", n, r, o, b, l, b / o, l / o }')
    echo "$row"
    rows+="$row"$'\n'
  done
done
echo "load: $(uptime)"
# Each count's spread over the rounds, the ratio against LÖVE last.
printf "%s" "$rows" | awk '{ n = $2; b = $7; l = $8
  if (!(n in lmin)) { bmin[n] = bmax[n] = b; lmin[n] = lmax[n] = l; order[++k] = n }
  if (b < bmin[n]) bmin[n] = b; if (b > bmax[n]) bmax[n] = b
  if (l < lmin[n]) lmin[n] = l; if (l > lmax[n]) lmax[n] = l }
  END { for (i = 1; i <= k; ++i) { n = order[i]
    printf "%-8s %6d %6s bare/ours %.2f-%.2f, love/ours %.2f-%.2f\n", "physics", n, "all", bmin[n], bmax[n], lmin[n], lmax[n] } }'
