#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")"
xcodegen generate
xcodebuild -scheme __STRUCT__ -destination 'platform=macOS' -configuration Release build
