#!/bin/bash
# Builds the ROM, then points at the debug state the Games panel writes.
set -euo pipefail
cd "$(dirname "$0")"
./build_rom.sh
echo "Debug state → debug/state.json (use Duzive Debug ROM button)"
