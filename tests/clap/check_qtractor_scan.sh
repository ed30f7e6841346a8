#!/bin/sh
# Runs qtractor's plug-in scanner (qtractor_plugin_scan, which loads a file
# as qtractor does and prints one line per plug-in) on a Korvane.clap and
# checks both plug-ins' lines: name, audio ins:outs, MIDI ins:outs,
# parameter ins:outs (the four controls in, the read-only gain-change meter
# out), flags, file and index (the last field, a hash of the rest, is left
# out).
# Usage: check_qtractor_scan.sh SCANNER FILE.clap
set -eu
export LC_ALL=C
scanner=$1 file=$(realpath "$2")
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The scanner needs no display; offscreen keeps Qt from looking for one.
echo "CLAP:$file" | QT_QPA_PLATFORM=offscreen timeout 60 "$scanner" >"$out" 2>/dev/null ||
  { echo "$scanner failed on $file" >&2; exit 1; }
got=$(grep '^CLAP|' "$out" | cut -d'|' -f1-8)
want=$(printf 'CLAP|Korvane|2:2|0:0|4:1|EXT,RT|%s|0\nCLAP|Korvane Mono|1:1|0:0|4:1|EXT,RT|%s|1' "$file" "$file")
if [ "$got" != "$want" ]; then
  echo "$scanner on $file printed:" >&2
  cat "$out" >&2
  echo "expected:" >&2
  echo "$want" >&2
  exit 1
fi
echo "$scanner lists both plug-ins of $file"
