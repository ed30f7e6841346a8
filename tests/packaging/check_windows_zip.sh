#!/bin/sh
# Checks the Windows archive: its files (in one top folder named after the
# archive), README.txt with Windows line ends naming every library, and each
# archived library (a VST 2.4 .dll, a VST3 .vst3 or a .clap) with the export and
# import check and its build's test suite, run under Wine on the archived copy.
# Usage: check_windows_zip.sh ARCHIVE.zip EXPECTED_FILES [LIBRARY OBJDUMP SUITE.exe]...
set -eu
export LC_ALL=C
zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1") expected=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
top=$(basename "$zip" .zip)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$zip: $*" >&2; exit 1; }

cmake -E tar tf "$zip" | sed '/\/$/d' | sort >"$scratch/listed"
sed "s|^|$top/|" "$expected" | sort >"$scratch/expected"
if ! cmp -s "$scratch/expected" "$scratch/listed"; then
  echo "$zip: files expected (<) and archived (>) differ:" >&2
  diff "$scratch/expected" "$scratch/listed" >&2 || true
  exit 1
fi
(cd "$scratch" && cmake -E tar xf "$zip")
readme=$scratch/$top/README.txt
[ "$(grep -c "$(printf '\r')\$" "$readme")" -eq "$(wc -l <"$readme")" ] || fail "README.txt has lines without CRLF"

# Wine at times fails to start a program at all on a busy machine: one more
# try, as for the Windows builds' own tests.
wine_run() { "$@" || "$@"; }
while [ $# -ge 3 ]; do
  dll=$scratch/$top/$1 objdump=$2 suite=$3
  shift 3
  grep -q "$(basename "$dll")" "$readme" || fail "README.txt does not name $(basename "$dll")"
  # The suite takes its library from KORVANE_VST_PATH, KORVANE_VST3_PATH or
  # KORVANE_CLAP_PATH (empty: the build's own).
  case $dll in
    *.vst3) vst_path="" vst3_path="Z:$dll" clap_path="" exports="GetPluginFactory InitDll ExitDll" ;;
    *.clap) vst_path="" vst3_path="" clap_path="Z:$dll" exports="clap_entry" ;;
    *) vst_path="Z:$dll" vst3_path="" clap_path="" exports="VSTPluginMain main" ;;
  esac
  # shellcheck disable=SC2086
  sh "$here/../support/check_exports.sh" pe "$dll" "$objdump" $exports
  KORVANE_VST_PATH=$vst_path KORVANE_VST3_PATH=$vst3_path KORVANE_CLAP_PATH=$clap_path WINEDEBUG=+loaddll wine_run wine "$suite" \
    >"$scratch/suite.out" 2>"$scratch/suite.log" ||
    { cat "$scratch/suite.out" >&2; fail "$(basename "$suite") failed on the archived $(basename "$dll")"; }
  loaded=$(grep -i "Loaded .*$(basename "$dll")" "$scratch/suite.log" | tr -s '\\' / || true)
  case $loaded in *"Z:$dll"*) ;; *) fail "$(basename "$suite") did not load the archived DLL: '$loaded'" ;; esac
  echo "$(basename "$suite") on the archived $(basename "$dll"): $(tail -1 "$scratch/suite.out")"
done
echo "$zip: $(wc -l <"$scratch/listed") files as expected"
