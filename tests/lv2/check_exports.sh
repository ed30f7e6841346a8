#!/bin/sh
# Checks that the LV2 library shows a host's loader exactly one name,
# lv2_descriptor. Usage: check_exports.sh LIBRARY OBJDUMP
set -eu
export LC_ALL=C
lib=$1 objdump=$2
exports=$("$objdump" -T "$lib" | awk '$2 == "g" && $4 != "*UND*" {print $NF}' | sort | tr '\n' ' ')
[ "$exports" = "lv2_descriptor " ] || { echo "$lib: exports are '$exports'" >&2; exit 1; }
echo "$lib: exports $exports"
