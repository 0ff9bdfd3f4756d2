#!/usr/bin/env bash
# Makes the bundled sounds in Data/Sounds with sox (Debian package `sox`). The files are committed;
# run this only to change them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/Data/Sounds"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A four-second music loop: a bass note and an arpeggio over it, eight notes of half a second.
notes=(A3 C4 E4 A4 G3 B3 D4 G4)
bass=(A2 A2 A2 A2 G2 G2 G2 G2)
parts=()
for i in "${!notes[@]}"; do
  part="$work/note$i.wav"
  sox -n -r 44100 -c 1 -b 16 "$part" synth 0.5 pluck "${notes[$i]}" synth 0.5 sine mix "${bass[$i]}" \
    fade 0.005 0.5 0.05 vol 0.35
  parts+=("$part")
done
sox "${parts[@]}" -C 0 "$out/Music.ogg"

# A short rising blip for effects.
sox -n -r 22050 -c 1 -b 16 "$out/Blip.wav" synth 0.12 sine 880-1320 fade 0.005 0.12 0.06 vol 0.5
ls -l "$out"
