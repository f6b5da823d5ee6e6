"""The smoke scripts' runner: each check is one of this program's own test programs,
filtered to the tests of what the script's name says, run headless from the build folder.

A check prints "PASS: <name>" or "FAIL: <name> ..." (with the end of its output); the
release pipeline reads those lines. The exit status is 0 only when every check passed.
"""

import os
import subprocess
import sys
from pathlib import Path

CHECKOUT = Path(__file__).resolve().parent.parent
# A test program that hangs must not hold a release: far above what a check takes.
CHECK_LIMIT_SECONDS = 300
TAIL_LINES = 15


def build_folder():
    chosen = os.environ.get("DUZIVE_BUILD_DIR", "").strip()
    return Path(chosen) if chosen else CHECKOUT / "build"


def run_check(name, program, test_filter):
    """Runs one test program with a filter; True when it passed."""
    executable = build_folder() / "tests" / program
    if not os.access(executable, os.X_OK):
        print(f"FAIL: {name} — {executable} is not built (run scripts/setup.sh)")
        return False
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    try:
        finished = subprocess.run(
            [str(executable), f"--gtest_filter={test_filter}", "--gtest_brief=1"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            env=environment, timeout=CHECK_LIMIT_SECONDS, check=False)
    except subprocess.TimeoutExpired:
        print(f"FAIL: {name} — still running after {CHECK_LIMIT_SECONDS} s")
        return False
    output = finished.stdout.decode("utf-8", "replace")
    ran = "[  PASSED  ]" in output
    if finished.returncode == 0 and ran:
        print(f"PASS: {name}")
        return True
    why = f"exit {finished.returncode}" if finished.returncode != 0 else "no test ran"
    print(f"FAIL: {name} ({why})")
    for line in output.splitlines()[-TAIL_LINES:]:
        print(f"    {line}")
    return False


def run_all(title, checks):
    """Runs every check (name, program, filter) and the closing line; the exit status."""
    passed = [run_check(*check) for check in checks]
    if all(passed):
        print(f"All {title} checks passed ({len(passed)})")
        return 0
    print(f"{passed.count(False)} of {len(passed)} {title} checks failed")
    return 1


if __name__ == "__main__":
    sys.exit("run smoke_orchestration_intelligence.py or smoke_implementation_gate.py")
