#!/bin/sh
# Checks what a plug-in library shows a host's loader: exactly its entry
# names exported and, for Windows DLLs, only Windows' own libraries imported.
# Usage: check_exports.sh elf|pe LIBRARY OBJDUMP EXPORTED_NAME...
set -eu
export LC_ALL=C
[ $# -ge 4 ] || { echo "usage: check_exports.sh elf|pe LIBRARY OBJDUMP EXPORTED_NAME..." >&2; exit 2; }
kind=$1 lib=$2 objdump=$3
shift 3
expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
fail() { echo "$lib: $*" >&2; exit 1; }

if [ "$kind" = elf ]; then
  exports=$("$objdump" -T "$lib" | awk '$2 == "g" && $4 != "*UND*" {print $NF}' | sort | tr '\n' ' ')
  [ "$exports" = "$expected" ] || fail "exports are '$exports'"
else
  dump=$("$objdump" -p "$lib")
  exports=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    awk '/^\t\[/ {print $NF}' | sort | tr '\n' ' ')
  [ "$exports" = "$expected" ] || fail "exports are '$exports'"
  imports=$(printf '%s\n' "$dump" | awk '/DLL Name:/ {print $3}' | sort | tr '\n' ' ')
  [ "$imports" = "KERNEL32.dll msvcrt.dll " ] || fail "imports are '$imports'"
fi
echo "$lib: exports $exports${imports:+; imports $imports}"
