#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")"
xcodegen generate && xcodebuild -scheme VoiceRecorderPro -destination 'platform=macOS' -configuration Release build
