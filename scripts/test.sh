#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in every build
# we ship or check: x86-64 gcc and clang, 32-bit x86, ASan+UBSan, TSan, and
# the two Windows builds under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

presets=(release clang i686 sanitize tsan mingw64 mingw32)
[ $# -gt 0 ] && presets=("$@")

run_preset() {
  local p=$1
  echo "=== $p ==="
  cmake --preset "$p" >/dev/null
  cmake --build --preset "$p"
  ctest --preset "$p"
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

for p in "${presets[@]}"; do
  case $p in mingw*) start_wine ;; esac
  run_preset "$p"
done
# The benchmarks are only built here, never run (see bench/).
if [ $# -eq 0 ]; then
  echo "=== bench (build only) ==="
  cmake --preset bench >/dev/null
  cmake --build --preset bench --target processor_bench
fi
echo "all test builds passed: ${presets[*]}"
