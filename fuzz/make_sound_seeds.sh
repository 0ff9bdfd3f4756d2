#!/usr/bin/env bash
# Writes the seeds of fuzz_sound in corpus/sound with sox (Debian package `sox`): short WAV, Ogg Vorbis
# and FLAC files of the kinds the game ships, kept small so that mutations reach their headers.
set -euo pipefail
out="$(cd "$(dirname "$0")" && pwd)/corpus/sound"
mkdir -p "$out"
sox -n -r 22050 -c 1 -b 16 "$out/mono16.wav" synth 0.02 sine 880-1320 vol 0.5
sox -n -r 8000 -c 2 -b 8 "$out/stereo8.wav" synth 0.02 square 440 vol 0.25
sox -n -r 48000 -c 1 -e floating-point -b 32 "$out/float.wav" synth 0.005 sine 440
sox -n -r 44100 -c 1 -b 16 "$out/adpcm.wav" synth 0.02 sine 440 vol 0.5 && \
  sox "$out/adpcm.wav" -e ima-adpcm "$out/ima.wav" && rm "$out/adpcm.wav"
sox -n -r 44100 -c 1 "$out/mono.ogg" synth 0.05 pluck A3 vol 0.35
sox -n -r 22050 -c 2 "$out/stereo.ogg" synth 0.05 sine 440 sine 660
sox -n -r 22050 -c 1 -b 16 "$out/mono.flac" synth 0.02 triangle 440 vol 0.5
ls -l "$out"
