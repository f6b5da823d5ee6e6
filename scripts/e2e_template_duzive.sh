#!/usr/bin/env bash
# End-to-end harness template. DUZIVE copies it to e2e_<slug>_duzive.sh and fills in the
# four values below (always inside double quotes, escaped, so a request stays text).
# The harness starts DUZIVE in its end-to-end mode with the prompt for a fresh project
# and waits until a file of that project mentions the needle.
#   TIMEOUT_SEC  how long to wait (default 900)
#   DUZIVE_BIN   the program to start (default: duzive on PATH)
set -euo pipefail

SLUG="__SLUG__"
TARGET="__TARGET__"
PROMPT="__PROMPT__"
NEEDLE="__NEEDLE__"

TIMEOUT_SEC="${TIMEOUT_SEC:-900}"
DUZIVE_BIN="${DUZIVE_BIN:-duzive}"

# A fresh scaffold every run.
rm -rf -- "${TARGET:?}"

DUZIVE_E2E_PROMPT="$PROMPT" DUZIVE_E2E_PROJECT="$TARGET" "$DUZIVE_BIN" &
app=$!
trap 'kill "$app" 2>/dev/null || true' EXIT

deadline=$((SECONDS + TIMEOUT_SEC))
while ((SECONDS < deadline)); do
    if [ -d "$TARGET" ] && grep -rqiF -- "$NEEDLE" "$TARGET" 2>/dev/null; then
        echo "PASS: $SLUG — \"$NEEDLE\" found in $TARGET"
        exit 0
    fi
    if ! kill -0 "$app" 2>/dev/null; then
        echo "FAIL: $SLUG — DUZIVE exited before the project was ready"
        exit 1
    fi
    sleep 5
done
echo "FAIL: $SLUG — no \"$NEEDLE\" in $TARGET after ${TIMEOUT_SEC}s"
exit 1
