#!/usr/bin/env bash
# Installs what is missing, builds, and runs the built-in example through Korvane.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
./build/release/tools/korvane-demo
