#!/bin/bash
# Opens the ROM preview page in the default browser.
set -euo pipefail
page="$(cd "$(dirname "$0")" && pwd)/preview/index.html"
if command -v xdg-open >/dev/null 2>&1; then
    xdg-open "$page"
elif [ "$(uname)" = "Darwin" ]; then
    open "$page"
else
    echo "No browser opener found: open $page in a browser."
    exit 1
fi
