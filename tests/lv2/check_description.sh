#!/bin/sh
# Validates a bundle's description files against the LV2 schemas installed
# with the LV2 development package (sord_validate).
# Usage: check_description.sh BUNDLE_DIR
set -eu
bundle=$1
schemas=$(dpkg -L lv2-dev | grep '\.ttl$')
sord_validate $schemas "$bundle"/manifest.ttl "$bundle"/korvane.ttl
