#!/usr/bin/env bash
# Sets up, builds and starts DUZIVE: the optimised program and the installer it can
# start, without the tests, in ./build-release.
set -euo pipefail
cd "$(dirname "$0")/.."
export DUZIVE_RELEASE=1
export DUZIVE_BUILD_TARGETS=${DUZIVE_BUILD_TARGETS:-"duzive DuziveInstaller"}
scripts/setup.sh
source scripts/build-folder.sh
exec "$build_dir/duzive" "$@"
