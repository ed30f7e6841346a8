#!/bin/sh
# Checks that the built core holds no fused multiply-add instruction (x86's
# vfmadd..., ARM's fmadd, fmsub, fnmadd, fnmsub, fmla, fmls): every product
# and sum is rounded on its own, as -ffp-contract=off asks on every target.
# Usage: check_no_fused_multiply_add.sh LIBRARY DISASSEMBLER... (the command
# that prints LIBRARY's instructions: objdump -d, or otool -arch arm64 -tv)
set -eu
library=$1
shift
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
"$@" "$library" >"$listing"
grep -q . "$listing" || { echo "$*: no disassembly of $library" >&2; exit 1; }
if grep -E -i '[[:space:]](v?fn?m(add|sub)[0-9a-z]*|fml[as])[[:space:]]' "$listing" >&2; then
  echo "$library: fused multiply-add instructions (above)" >&2
  exit 1
fi
echo "$library: no fused multiply-add among $(wc -l <"$listing") lines"
