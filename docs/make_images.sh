#!/bin/sh
# Makes the pictures of the user's guide (docs/images/*.svg) from a build:
# korvane-guide-images renders test signals and the built-in example
# through that build's korvane-render and draws what came out.
# Usage: docs/make_images.sh [BUILD_FOLDER [IMAGES_FOLDER]]
#        (defaults: build/release, docs/images)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
images=${2:-$here/images}
for tool in korvane-guide-images korvane-render; do
  [ -x "$build/tools/$tool" ] || { echo "make_images.sh: $build/tools/$tool not built" >&2; exit 1; }
done
"$build/tools/korvane-guide-images" "$build/tools/korvane-render" "$images"
