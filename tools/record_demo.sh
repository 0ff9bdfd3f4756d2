#!/usr/bin/env bash
# Records tests/Fixtures/Game/Game.demo, the demo the end-to-end test plays: the game runs in a virtual
# X display with --record while xdotool plays it: the title screen, a start, a shot, a pause and a
# resume, a restart, a pause and a quit to the title, then the window closes. Each stretch of play is
# short, so that no rock reaches the ship on playback, whatever the frame rate.
# Needs: xvfb, xdotool (Debian packages). Run after a build of build/test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/tests/Fixtures/Game/Game.demo"
if [ -z "${QS_RECORD_INNER:-}" ]; then
  exec env QS_RECORD_INNER=1 xvfb-run -a -s "-screen 0 1280x720x24" "$0"
fi
save=$(mktemp -d)
trap 'rm -rf "$save"' EXIT
cd "$root"
XDG_DATA_HOME="$save" "$root/build/test/quellstorm" --fullscreen n --width 1280 --height 720 \
  --record "$out" >"$save/game.log" 2>&1 &
game=$!
window=$(xdotool search --sync --onlyvisible --classname quellstorm | head -n 1)
xdotool windowfocus --sync "$window"
sleep 5
xdotool key Return
sleep 1.2
xdotool mousemove --window "$window" 900 200 click 1
sleep 0.3
xdotool key space
sleep 0.3
xdotool key Escape
sleep 1
xdotool key Escape
sleep 0.5
xdotool key r
sleep 1
xdotool keydown Left sleep 0.3 keyup Left
xdotool key Escape
sleep 1
xdotool key q
sleep 2
xdotool key alt+F4
wait "$game"
grep -v '^\[' "$save/game.log"
echo "wrote $out"
