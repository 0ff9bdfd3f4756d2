#!/usr/bin/env bash
# Sets up the machine, builds the game and runs it on the bundled Data folder.
# Extra arguments go to the game (try --help). Without a display: SDL_VIDEODRIVER=offscreen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/bootstrap.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DQS_TESTS=OFF >/dev/null
cmake --build "$root/build/release" -j"$(nproc)" --target quellstorm
cd "$root"
exec "$root/build/release/quellstorm" "$@"
