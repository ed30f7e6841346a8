#!/bin/sh
# Runs what the Debian package installed, from the scratch root it was
# unpacked into: korvane-render (its help, its manual page, and a render that
# must load the installed plug-in and match the build's own render bit for
# bit), the LV2 bundle in lv2ls and lv2info, and the VST 2.4, VST3 and CLAP
# test suites on the installed libraries (the VST3 and CLAP suites load the
# VST 2.4 library beside their own).
# The installed korvane-render holds no path of the source or build folders
# (it must never load a plug-in from there), and a copy of it with no plug-in
# where it installs fails with a clear message.
# Usage: check_installed_deb.sh ROOT SOURCE_DIR BUILD_DIR VST3_ARCH BUILT_RENDER EXAMPLE_WRITER VST_TEST...
# A cross build's programs run under the emulator KORVANE_EMULATOR names
# (its words, e.g. "qemu-aarch64 -L /"); the LV2 hosts, which only read the
# bundle's description here, are the machine's own.
set -eu
export LC_ALL=C
root=$(cd "$1" && pwd) source_dir=$2 build_dir=$3 vst3_arch=$4 built=$5 example=$6
shift 6
run=${KORVANE_EMULATOR:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "installed package: $*" >&2; exit 1; }
render=$root/usr/bin/korvane-render
vst=$(realpath "$root/usr/lib/vst/Korvane.so")
vst3=$(realpath "$root/usr/lib/vst3/Korvane.vst3/Contents/$vst3_arch/Korvane.so")
clap=$(realpath "$root/usr/lib/clap/Korvane.clap")
bundle=$root/usr/lib/lv2/korvane.lv2

# The Korvane.so and Korvane.clap files a program loaded, as LD_DEBUG=files
# reports them.
loaded_plugins() {
  sed -n 's/.*file=\([^ ]*Korvane\.\(so\|clap\)\) .*/\1/p' "$1" | xargs -r realpath | sort -u
}

$run "$render" --help >"$scratch/help" || fail "korvane-render --help failed"
grep -q '^usage: korvane-render' "$scratch/help" || fail "korvane-render --help printed no usage"
man --warnings -E UTF-8 -l "$root/usr/share/man/man1/korvane-render.1.gz" >/dev/null 2>"$scratch/man"
[ ! -s "$scratch/man" ] || fail "man warns: $(cat "$scratch/man")"

for dir in "$source_dir" "$build_dir"; do
  ! grep -qF "$dir" "$render" || fail "korvane-render holds the build machine's folder $dir"
done

# A stereo render goes through the installed plug-in, found beside the
# installed tool, and gives the build's bits.
$run "$example" "$scratch/in.wav"
options="--quiet --seed 5 --thresh 0.3 --attack 0.2"
# shellcheck disable=SC2086
LD_DEBUG=files $run "$render" $options "$scratch/in.wav" "$scratch/installed.wav" >/dev/null 2>"$scratch/render.log" ||
  { cat "$scratch/render.log" >&2; fail "korvane-render failed"; }
[ "$(loaded_plugins "$scratch/render.log")" = "$vst" ] ||
  fail "korvane-render loaded '$(loaded_plugins "$scratch/render.log")', not $vst"
# shellcheck disable=SC2086
$run "$built" $options "$scratch/in.wav" "$scratch/built.wav" >/dev/null
cmp -s "$scratch/installed.wav" "$scratch/built.wav" || fail "the installed render differs from the build's"

# Alone, it names where it looked; exit status 1, no output written.
mkdir "$scratch/alone"
cp "$render" "$scratch/alone/korvane-render"
status=0
$run "$scratch/alone/korvane-render" --quiet "$scratch/in.wav" "$scratch/alone/out.wav" 2>"$scratch/alone.log" || status=$?
[ "$status" = 1 ] || fail "korvane-render with no plug-in beside it exited $status"
want="korvane-render: Korvane.so not found at $scratch/alone/../lib/vst/Korvane.so (install it there with korvane-render, or give --plugin PATH)"
[ "$(cat "$scratch/alone.log")" = "$want" ] || fail "korvane-render with no plug-in beside it said: $(cat "$scratch/alone.log")"
[ ! -e "$scratch/alone/out.wav" ] || fail "korvane-render with no plug-in beside it wrote its output"

# The LV2 hosts find both plug-ins in the installed bundle and nothing else.
LV2_PATH=$root/usr/lib/lv2 lv2ls >"$scratch/lv2ls"
printf 'urn:mossgate:korvane\nurn:mossgate:korvane-mono\n' | cmp -s - "$scratch/lv2ls" ||
  fail "lv2ls lists: $(cat "$scratch/lv2ls")"
for uri in urn:mossgate:korvane urn:mossgate:korvane-mono; do
  LV2_PATH=$root/usr/lib/lv2 lv2info "$uri" >"$scratch/lv2info" || fail "lv2info $uri failed"
  grep -q "Binary: *file://$bundle/korvane.so" "$scratch/lv2info" || fail "lv2info $uri: $(cat "$scratch/lv2info")"
done

# The host-level suites, on the installed libraries.
for suite in "$@"; do
  case $(basename "$suite") in
    vst3_*) want=$(printf '%s\n' "$vst" "$vst3" | sort) ;;
    clap_*) want=$(printf '%s\n' "$vst" "$clap" | sort) ;;
    *) want=$vst ;;
  esac
  KORVANE_VST_PATH=$vst KORVANE_VST3_PATH=$vst3 KORVANE_CLAP_PATH=$clap LD_DEBUG=files $run "$suite" >"$scratch/suite.out" 2>"$scratch/suite.log" ||
    { cat "$scratch/suite.out" >&2; fail "$suite failed on the installed libraries"; }
  [ "$(loaded_plugins "$scratch/suite.log")" = "$want" ] ||
    fail "$suite loaded '$(loaded_plugins "$scratch/suite.log")', not $want"
  echo "$(basename "$suite") on $(echo $want): $(tail -1 "$scratch/suite.out")"
done
echo "installed package: korvane-render, its manual page, the LV2 bundle and the VST, VST3 and CLAP plug-ins work"
