#!/usr/bin/env bash
set -euo pipefail
xcodegen generate
xcodebuild -scheme __STRUCT__ -destination 'platform=macOS' build
echo "✅ Dual Tone Generator build OK"
