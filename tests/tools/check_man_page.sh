#!/bin/sh
# Checks korvane-render's manual page: groff formats it without a warning,
# and it documents exactly the options that `korvane-render --help` lists.
# Usage: check_man_page.sh MAN_PAGE KORVANE_RENDER (with a cross build's
# emulator words before it: the command that runs the tool)
set -eu
export LC_ALL=C
page=$1
shift
tool=$*
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

groff -ww -man -z "$page" 2>"$scratch/warnings"
if [ -s "$scratch/warnings" ]; then
  echo "$page: groff warns:" >&2
  cat "$scratch/warnings" >&2
  exit 1
fi

"$@" --help | grep -o -- '--[a-z][a-z-]*' | sort -u >"$scratch/help"
grep -v '^\.\\"' "$page" | sed 's/\\-/-/g' | grep -o -- '--[a-z][a-z-]*' | sort -u >"$scratch/page"
[ -s "$scratch/help" ] || { echo "$tool --help lists no options" >&2; exit 1; }
if ! cmp -s "$scratch/help" "$scratch/page"; then
  echo "options in --help (<) and in $page (>) differ:" >&2
  diff "$scratch/help" "$scratch/page" >&2 || true
  exit 1
fi
echo "$page: no warnings; documents the $(wc -l <"$scratch/help") options of --help"
