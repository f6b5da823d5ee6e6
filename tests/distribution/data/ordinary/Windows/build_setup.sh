#!/usr/bin/env bash
set -euo pipefail
DIR="$(cd "$(dirname "$0")" && pwd)"
cd "$DIR"
DIST="$DIR/dist"
mkdir -p "$DIST"
MODE="${1:---build-local}"
if [ "$MODE" = "--build-local" ]; then
  bash "$DIR/build_windows.sh"
else
  echo "Skipping local dotnet build; packaging existing stage/publish payload."
fi

if [ ! -d "$DIR/stage/publish" ]; then
  echo "stage/publish missing. Run build on a Windows host (or Windows CI runner) to produce payload."
  exit 1
fi

if command -v iscc >/dev/null 2>&1; then
  echo "Using Inno Setup compiler (iscc)..."
  iscc "$DIR/installer.iss"
  echo "✅ Inno Setup package in $DIST"
  exit 0
fi

if command -v makensis >/dev/null 2>&1; then
  echo "Using NSIS compiler (makensis)..."
  makensis "$DIR/installer.nsi"
  echo "✅ NSIS package in $DIST"
  exit 0
fi

echo "No installer compiler found."
echo "- Install Inno Setup (iscc) on Windows, or"
echo "- Install NSIS: sudo apt install nsis"
exit 1