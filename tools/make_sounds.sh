#!/usr/bin/env bash
# Makes the game's sounds in Data/Sounds with sox (Debian package `sox`). The files are committed;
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

# A short rising blip: the game starts.
sox -n -r 22050 -c 1 -b 16 "$out/Blip.wav" synth 0.12 sine 880-1320 fade 0.005 0.12 0.06 vol 0.5

# The beam: a falling square wave.
sox -n -r 22050 -c 1 -b 16 "$out/Shoot.wav" synth 0.16 square 1600-400 fade 0 0.16 0.1 vol 0.25

# A rock breaking: low noise with a falling rumble.
sox -n -r 22050 -c 1 -b 16 "$work/noise.wav" synth 0.7 brownnoise fade 0 0.7 0.6 vol 0.9
sox -n -r 22050 -c 1 -b 16 "$work/rumble.wav" synth 0.7 sine 120-40 fade 0 0.7 0.5 vol 0.6
sox -m "$work/noise.wav" "$work/rumble.wav" "$out/Explode.wav" lowpass 1800 norm -3

# The end of a run: three falling notes.
over=(E4 C4 A3)
for i in 0 1 2; do
  sox -n -r 22050 -c 1 -b 16 "$work/over$i.wav" synth 0.3 triangle "${over[$i]}" fade 0.01 0.3 0.12 vol 0.5
done
sox "$work/over0.wav" "$work/over1.wav" "$work/over2.wav" "$out/GameOver.wav"
ls -l "$out"
