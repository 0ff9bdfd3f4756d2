#!/usr/bin/env bash
# Fails when a layer reaches past its folder: an SDL, OpenAL or libsndfile header outside src/Platform,
# a GL header or GLFunctions.h outside src/Graphics, or (given the engine library) an SDL, OpenAL or
# libsndfile symbol that the engine uses itself instead of through the platform library.
# Usage: tools/layer-check.sh [path/to/libengine.a]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
status=0

report() {
  if [ -n "$2" ]; then
    echo "layer-check: $1" >&2
    echo "$2" >&2
    status=1
  fi
}

sources() { git ls-files --cached --others --exclude-standard -- 'src/*.cpp' 'src/*.h'; }

report "SDL, OpenAL or libsndfile header outside src/Platform:" \
  "$(sources | grep -v '^src/Platform/' | xargs grep -nE '^\s*#\s*include\s*[<"](SDL2?/|SDL[._]|AL/|sndfile)' || true)"
report "GL header outside src/Graphics (include Graphics/GLFunctions.h there):" \
  "$(sources | grep -v '^src/Graphics/' | xargs grep -nE '^\s*#\s*include\s*[<"](GL/|Graphics/GLFunctions\.h)' || true)"

if [ $# -ge 1 ]; then
  report "the engine library uses SDL, OpenAL or libsndfile symbols itself:" \
    "$(nm -A -u --format=posix "$1" | awk '$2 ~ /^(SDL_|alc?[A-Z]|sf_)/ {print $1, $2}' || true)"
fi

if [ "$status" -eq 0 ]; then
  echo "layer-check: platform libraries and GL stay in their folders"
fi
exit "$status"
