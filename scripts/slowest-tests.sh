#!/usr/bin/env bash
# Prints the ten slowest tests by ctest's cost data (the mean time of each test over the
# runs of this build folder), so that a slow test is seen the day it lands.
# Usage: scripts/slowest-tests.sh BUILD_DIR
set -euo pipefail
cost="$1/Testing/Temporary/CTestCostData.txt"
[[ -f $cost ]] || exit 0
echo "Ten slowest tests (seconds):"
# The failed tests follow a "---" line; only the timings before it count.
awk '$0 == "---" { exit } NF == 3 { printf "%8.2f  %s\n", $3, $1 }' "$cost" | sort -rn | awk 'NR <= 10'
