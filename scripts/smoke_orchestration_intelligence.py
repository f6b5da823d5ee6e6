#!/usr/bin/env python3
"""Smoke test of the orchestration intelligence: how DUZIVE reads a request to
orchestrate, test or ship itself, writes an end-to-end harness and runs its release
steps. Runs this program's own tests of those parts, headless, in a few seconds.

Prints "PASS: <check>" or "FAIL: <check>" per check and, when all passed,
"All orchestration checks passed"; exits 0 only then. Needs a build (scripts/setup.sh);
DUZIVE_BUILD_DIR names another build folder.
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from smoke_checks import run_all  # noqa: E402

CHECKS = [
    ("orchestration requests and playbook", "test_understanding", "OrchestrationPlaybook*"),
    ("end-to-end harness writer", "test_release", "E2EOrchestratorTest.*"),
    ("release pipeline steps", "test_release", "DeploymentPipelineTest.*"),
]

if __name__ == "__main__":
    sys.exit(run_all("orchestration", CHECKS))
