#!/usr/bin/env python3
"""Smoke test of the implementation gate: a generated project that is still a
placeholder is sent back to the agent until it is implemented, with the checklist the
task's words call for. Runs this program's own tests of the gate, headless, in a few
seconds.

Prints "PASS: <check>" or "FAIL: <check>" per check and, when all passed,
"All implementation gate checks passed"; exits 0 only then. Needs a build
(scripts/setup.sh); DUZIVE_BUILD_DIR names another build folder.
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from smoke_checks import run_all  # noqa: E402

CHECKS = [
    ("implementation gate retries", "test_engine", "AgentEngineImplementationGateTest.*"),
    ("implementation checklist", "test_engine", "ImplementationMandateTest.*"),
]

if __name__ == "__main__":
    sys.exit(run_all("implementation gate", CHECKS))
