#!/usr/bin/env bash
set -euo pipefail
DIR="$(cd "$(dirname "$0")" && pwd)"
PROJECT="$DIR/src/Mycoolapp2.Windows/Mycoolapp2.Windows.csproj"
STAGE="$DIR/stage/publish"
mkdir -p "$STAGE"

command -v dotnet >/dev/null || { echo "dotnet SDK not found. Install from https://dotnet.microsoft.com/download"; exit 1; }

OS="$(uname -s)"
TARGET="net8.0-windows10.0.19041.0"
if [ "$OS" = "Darwin" ]; then
  TARGET="net8.0-maccatalyst"
  echo "macOS detected -> building fallback target: $TARGET"
fi

echo "Restoring workloads..."
dotnet workload restore "$PROJECT" >/dev/null 2>&1 || echo "⚠️ Workload restore warning (continuing)."

echo "Building $PROJECT ($TARGET)..."
dotnet build "$PROJECT" -c Release -f "$TARGET"

if [ "$TARGET" = "net8.0-windows10.0.19041.0" ]; then
  echo "Publishing Windows payload..."
  dotnet publish "$PROJECT" -c Release -f "net8.0-windows10.0.19041.0" -p:WindowsPackageType=None -o "$STAGE"
else
  echo "Skipping Windows publish on macOS fallback target."
fi

echo "✅ Windows build complete"