#!/usr/bin/env bash
# Prints, for each test of the last ctest run that did not pass, its failed checks and
# sanitizer reports: a few lines each, so that the end of a long log still says why.
# Usage: scripts/failure-digest.sh BUILD_DIR
set -euo pipefail
log="$1/Testing/Temporary/LastTest.log"
[[ -f $log ]] || exit 0
awk '
function flush() {
    if (name != "" && result ~ /^Test Failed/ && shown < 12) {
        shown++
        print "--- " name " (" result ")"
        printf "%s", lines
    }
    name = ""; lines = ""; kept = 0; after = 0; result = ""
}
/^[0-9]+\/[0-9]+ Testing: / { flush(); sub(/^[0-9]+\/[0-9]+ Testing: /, ""); name = $0; next }
/^<end of output>$/ { after = 0; next }
/^Test (Passed|Failed)/ { result = $0; next }
name != "" && result == "" {
    if ($0 ~ /: Failure$|runtime error:|^==[0-9]+==ERROR|^SUMMARY: |^\[  FAILED  \] .*\(/) after = 6
    if (after > 0 && kept < 40) { lines = lines "    " substr($0, 1, 300) "\n"; kept++; after-- }
}
END { flush() }
' "$log" | { shown=$(cat); [[ -z $shown ]] || { echo "Why the failed tests failed:"; echo "$shown"; }; }
