#!/usr/bin/env bash
set -euo pipefail
DIR="$(cd "$(dirname "$0")" && pwd)"
PROJECT="$DIR/src/Mycoolapp2.Windows/Mycoolapp2.Windows.csproj"
command -v dotnet >/dev/null || { echo "dotnet SDK not found. Install from https://dotnet.microsoft.com/download"; exit 1; }

OS="$(uname -s)"
TARGET="net8.0-windows10.0.19041.0"
if [ "$OS" = "Darwin" ]; then
  TARGET="net8.0-maccatalyst"
  echo "macOS detected -> running fallback target: $TARGET"
fi

dotnet run --project "$PROJECT" -c Debug -f "$TARGET"