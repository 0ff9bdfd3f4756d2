#!/usr/bin/env bash
# Sets up a Debian 12 machine to build the engine: packages, and Lua 5.3.6 sources
# from Debian's lua5.3 source package into the build tree (never committed).
# Idempotent: quick when everything is already there.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
lua_dir="$root/build/_deps/lua"

packages=(
  build-essential cmake pkg-config
  libsdl2-dev
  libgl-dev libegl-dev libgl1-mesa-dri
  zlib1g-dev
  libopenal-dev libsndfile1-dev libopenal1 libsndfile1
  xvfb xauth xdotool openbox
  libgtest-dev
  libpng-dev
  clang libclang-rt-14-dev
  dpkg-dev
  clang-format
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

updated=0
apt_update() {
  if [ "$updated" -eq 0 ]; then
    "${sudo_cmd[@]}" apt-get update -qq
    updated=1
  fi
}

if [ "${#missing[@]}" -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  apt_update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

# Source entries derived from the machine's own Debian sources: same URIs, Types deb-src.
enable_sources() {
  local out=/etc/apt/sources.list.d/engine-deb-src.sources
  [ -f "$out" ] && return 0
  local tmp
  tmp=$(mktemp)
  local found=0
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    if grep -qE '^URIs:.*debian' "$f"; then
      sed -E 's/^Types:.*/Types: deb-src/' "$f" >>"$tmp"
      echo >>"$tmp"
      found=1
    fi
  done
  if [ -f /etc/apt/sources.list ]; then
    if grep -qE '^deb [^#]*debian' /etc/apt/sources.list; then
      grep -E '^deb [^#]*debian' /etc/apt/sources.list | sed -E 's/^deb /deb-src /' |
        "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/engine-deb-src.list >/dev/null
      found=1
    fi
  fi
  if [ "$found" -eq 1 ] && [ -s "$tmp" ]; then
    "${sudo_cmd[@]}" cp "$tmp" "$out"
  fi
  rm -f "$tmp"
  updated=0
}

if [ ! -f "$lua_dir/src/lua.h" ]; then
  enable_sources
  apt_update
  # Run as root, apt downloads as its user _apt, and warns (harmlessly) when _apt cannot write the
  # folder; a temporary folder owned by _apt avoids that.
  download=$(mktemp -d)
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$download"; fi
  (cd "$download" && apt-get source --download-only -qq lua5.3)
  orig=$(ls "$download"/lua5.3_*.orig.tar.* | head -n 1)
  rm -rf "$lua_dir/src" "$lua_dir/extract"
  mkdir -p "$lua_dir/extract"
  tar -xf "$orig" -C "$lua_dir/extract"
  top=$(ls "$lua_dir/extract" | head -n 1)
  mv "$lua_dir/extract/$top/src" "$lua_dir/src"
  rm -rf "$lua_dir/extract" "$download"
fi

# The engine is built against exactly Lua 5.3.6.
lua_version() {
  sed -nE 's/^#define[[:space:]]+LUA_VERSION_(MAJOR|MINOR|RELEASE)[[:space:]]+"([0-9]+)".*/\2/p' "$lua_dir/src/lua.h" |
    paste -sd.
}
found_version=$(lua_version)
if [ "$found_version" != "5.3.6" ]; then
  echo "bootstrap: $lua_dir/src holds Lua ${found_version:-of unknown version}, not 5.3.6;" \
    "remove $lua_dir and run again, or provide the 5.3.6 sources there" >&2
  exit 1
fi
echo "bootstrap: ready"
