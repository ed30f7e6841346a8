#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12. Idempotent: does
# nothing but check when every package is already there.
set -euo pipefail

native=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  clang-format
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  g++-multilib libsndfile1-dev sox
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine wine64 lsp-plugins-vst
  lv2-dev lilv-utils sordi lv2file liblilv-dev
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  file lintian man-db groff-base
  ardour qtractor
  qemu-user binutils-aarch64-linux-gnu lld
)
# The aarch64 build: clang cross-compiles over Debian's arm64 libraries
# (never a gcc cross compiler: each one conflicts with g++-multilib).
foreign=(libgtest-dev:i386 libgmock-dev:i386 libbenchmark-dev:i386 wine32:i386
  libstdc++-12-dev:arm64 libgcc-12-dev:arm64 libsndfile1-dev:arm64)

missing=()
for p in "${native[@]}" "${foreign[@]}"; do
  status=$(dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null || true)
  { [ -n "$status" ] && ! grep -qv '^install ok installed$' <<<"$status"; } || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
apt_get() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 "$@"; }

echo "setup: installing ${missing[*]}" >&2
for arch in i386 arm64; do
  if ! dpkg --print-foreign-architectures | grep -qx $arch; then
    $SUDO dpkg --add-architecture $arch
  fi
done
apt_get update -qq
apt_get install -y --no-install-recommends "${native[@]}" "${foreign[@]}"
