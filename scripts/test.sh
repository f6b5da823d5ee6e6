#!/usr/bin/env bash
# Sets up, builds and runs every test; SANITIZE=1 builds and runs them all with
# AddressSanitizer and UndefinedBehaviorSanitizer (in ./build-sanitize).
set -euo pipefail
cd "$(dirname "$0")/.."
# A warning fails the test build (DUZIVE_WARNINGS_AS_ERRORS=OFF lets a newer compiler through).
export DUZIVE_WARNINGS_AS_ERRORS=${DUZIVE_WARNINGS_AS_ERRORS:-ON}
scripts/setup.sh
source scripts/build-folder.sh

# The reference MCP servers the tool-layer tests drive, at the versions the lock file
# pins; without node the tests that need them skip and say why. The program needs none
# of them, so only the tests fetch them.
if command -v npm >/dev/null 2>&1; then
  mcp=tests/mcp-servers
  if [[ ! -f $mcp/node_modules/.package-lock.json || $mcp/package-lock.json -nt $mcp/node_modules/.package-lock.json ]]; then
    npm ci --prefix "$mcp" --ignore-scripts --no-audit --no-fund --loglevel=error
  fi
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
status=0
(cd "$build_dir" && ctest --output-on-failure --timeout 600 --parallel "$(nproc)" "$@") || status=$?
# Only reports: they never change the outcome. The failures' digest comes last, where
# a log cut to its end still shows it.
scripts/slowest-tests.sh "$build_dir" || true
[[ $status -eq 0 ]] || scripts/failure-digest.sh "$build_dir" || true
exit $status
