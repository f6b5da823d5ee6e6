#!/usr/bin/env bash
# Sets up, builds and starts DUZIVE.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
source scripts/build-folder.sh
exec "$build_dir/duzive" "$@"
