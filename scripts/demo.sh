#!/usr/bin/env bash
# Installs what is missing, builds, and renders the built-in example through
# Korvane with settings that compress it audibly: the output file and a plot
# of its levels land in build/release/example/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
out=build/release/example
mkdir -p "$out"
./build/release/tools/korvane-example "$out/korvane-example.wav"
./build/release/tools/korvane-render --thresh 0.2 --attack 0.3 --release 0.5 --seed 1 \
  --plot "$out/out.svg" "$out/korvane-example.wav" "$out/out.wav"
echo
echo "input:  $out/korvane-example.wav (the built-in example: drum-like bursts over a sweep)"
echo "output: $out/out.wav"
echo "plot:   $out/out.svg (open it in a browser)"
