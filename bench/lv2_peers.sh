#!/usr/bin/env bash
# Peer benchmark: renders one 60-second stereo file through Korvane and the
# peer compressors Debian ships as LV2, all with the same host
# (korvane-lv2-peer-host: blocks of 512 frames, or of N with -b N; only the
# run() calls timed, less the clock's own cost), and prints each one's
# real-time factor on one core and its ratio to Korvane's. Installs the peers
# when they are missing. Not part of the tests.
#   ./bench/lv2_peers.sh [-b FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."

block=512
while getopts b: option; do
  case $option in
    b) block=$OPTARG ;;
    *) echo "usage: $0 [-b FRAMES]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -gt 0 ] || ! [[ $block =~ ^[1-9][0-9]{0,5}$ ]]; then
  echo "usage: $0 [-b FRAMES]  (FRAMES: a whole number from 1 to 999999)" >&2
  exit 2
fi
./scripts/setup.sh

peers=(x42-plugins calf-plugins zam-plugins lsp-plugins-lv2)
missing=()
for p in "${peers[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y --no-install-recommends \
    "${missing[@]}"
fi

cmake --preset bench >/dev/null
cmake --build --preset bench --target korvane_lv2 korvane-lv2-peer-host

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Pink noise, different on each channel, with a slow swell of about 20 dB so
# every compressor moves its gain.
sox -q -n -r 48000 -b 32 -e floating-point -c 2 "$work/in.wav" synth 60 pinknoise pinknoise tremolo 1.5 90 gain -3

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
# Korvane in wet mode ("Thresh" 0.5; at its default of 1.0 it bypasses) and
# in inverse mode ("Inv/Wet" 0.2); the peers at their defaults. The stereo
# forms of each.
LV2_PATH="$PWD/build/bench/lv2/bundles:/usr/lib/lv2" ./build/bench/bench/korvane-lv2-peer-host -b "$block" -r "${ROUNDS:-5}" \
  "$work/in.wav" \
  "urn:mossgate:korvane,thresh=0.5" \
  "urn:mossgate:korvane,thresh=0.5,inv_wet=0.2" \
  "http://gareus.org/oss/lv2/darc#stereo" \
  "http://calf.sourceforge.net/plugins/Compressor" \
  "urn:zamaudio:ZamCompX2" \
  "http://lsp-plug.in/plugins/lv2/compressor_stereo" 2> >(grep -v '^lilv_' >&2)
