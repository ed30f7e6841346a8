#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in every build
# we ship or check: x86-64 gcc and clang, 32-bit x86, 64-bit ARM (under
# qemu-aarch64), ASan+UBSan, TSan, and the two Windows builds under Wine;
# then a bounded libFuzzer run (fuzz).
# The Linux builds also build the Audio Unit against Apple's AudioUnitSDK and
# test it, whenever its sources are found (KORVANE_AU_SDK_DIR, or
# ../shared/third_party/AudioUnitSDK beside the project).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/check_format.sh

presets=(release clang i686 aarch64 sanitize tsan mingw64 mingw32 fuzz)
[ $# -gt 0 ] && presets=("$@")

au_sdk=${KORVANE_AU_SDK_DIR:-}
if [ -n "$au_sdk" ] && [ ! -f "$au_sdk/src/AudioUnitSDK/AUBase.cpp" ]; then
  echo "KORVANE_AU_SDK_DIR=$au_sdk holds no AudioUnitSDK sources (src/AudioUnitSDK/AUBase.cpp)" >&2
  exit 1
fi
if [ -z "$au_sdk" ] && [ -f ../shared/third_party/AudioUnitSDK/src/AudioUnitSDK/AUBase.cpp ]; then
  au_sdk=$(cd ../shared/third_party/AudioUnitSDK && pwd)
fi
if [ -n "$au_sdk" ]; then
  au_note="Audio Unit: built and tested against Apple's AudioUnitSDK ($au_sdk) and against our stand-in"
else
  au_note="Audio Unit: Apple's AudioUnitSDK NOT found (set KORVANE_AU_SDK_DIR or provide ../shared/third_party/AudioUnitSDK); only the stand-in class library is built and tested"
fi
echo "$au_note"

run_preset() {
  local p=$1
  echo "=== $p ==="
  if [ "$p" = fuzz ]; then run_fuzz; return; fi
  cmake --preset "$p" -DKORVANE_AU_SDK_DIR="$au_sdk" >/dev/null
  cmake --build --preset "$p"
  case $p in
    # Wine now and then fails to start a test program at all ("ShellExecuteEx
    # failed: Internal error") when the machine is busy; such a test gets one
    # more try. A test that runs and fails, fails twice.
    mingw*) ctest --preset "$p" --repeat until-pass:2 ;;
    *) ctest --preset "$p" ;;
  esac
}

# libFuzzer over the plug-ins' host interfaces (VST 2.4, VST3, CLAP), each
# for a bounded time.
run_fuzz() {
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz
  local corpus target
  for target in vst/vst_fuzz vst3/vst3_fuzz clap/clap_fuzz; do
    corpus=$(mktemp -d)
    "./build/fuzz/tests/$target" -max_total_time="${KORVANE_FUZZ_SECONDS:-45}" -max_len=2048 \
      -print_final_stats=1 "$corpus"
    rm -rf "$corpus"
  done
}

wine_up=0
start_wine() {
  [ $wine_up -eq 1 ] && return
  WINEPREFIX="$(mktemp -d)/wine"
  export WINEPREFIX WINEDEBUG=-all
  unset DISPLAY
  mkdir -p "$WINEPREFIX"
  # A persistent server and a booted prefix, so each test does not pay for them.
  wineserver -p </dev/null >/dev/null 2>&1 || true
  wine wineboot </dev/null >/dev/null 2>&1 || true
  wine_up=1
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
}

# The Windows archive, once both Windows builds are built and tested: made
# from the 64-bit build's package configuration, then checked.
package_windows() {
  echo "=== Windows archive ==="
  local name out=build/packages/windows
  name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' build/mingw64/CPackConfig.cmake)
  rm -rf "$out"
  cpack --config build/mingw64/CPackConfig.cmake -B "$out"
  sh tests/packaging/check_windows_zip.sh "$out/$name.zip" tests/packaging/windows_archive_files.txt \
    Korvane64.dll x86_64-w64-mingw32-objdump build/mingw64/tests/vst/vst_tests.exe \
    Korvane32.dll i686-w64-mingw32-objdump build/mingw32/tests/vst/vst_tests.exe \
    Korvane.vst3/Contents/x86_64-win/Korvane.vst3 x86_64-w64-mingw32-objdump build/mingw64/tests/vst3/vst3_tests.exe \
    Korvane.vst3/Contents/x86-win/Korvane.vst3 i686-w64-mingw32-objdump build/mingw32/tests/vst3/vst3_tests.exe \
    clap64/Korvane.clap x86_64-w64-mingw32-objdump build/mingw64/tests/clap/clap_tests.exe \
    clap32/Korvane.clap i686-w64-mingw32-objdump build/mingw32/tests/clap/clap_tests.exe
}

windows_built=""
for p in "${presets[@]}"; do
  case $p in mingw*) start_wine; windows_built+=" $p" ;; esac
  run_preset "$p"
done
case "$windows_built " in *" mingw64 "*) case "$windows_built " in *" mingw32 "*) package_windows ;; esac ;; esac
# The benchmarks are only built here, never run (see bench/).
if [ $# -eq 0 ]; then
  echo "=== bench (build only) ==="
  cmake --preset bench >/dev/null
  cmake --build --preset bench
fi
echo "$au_note"
echo "all test builds passed: ${presets[*]}"
