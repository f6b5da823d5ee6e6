#!/usr/bin/env python3
"""Runs scripts/check-hacking-paths.py on a small project tree made for each test, with a
HACKING.md that names real paths in every form the page uses and, where a test plants
one, a stale path."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "..", "..", "scripts", "check-hacking-paths.py")

TREE = ("README.md", "CMakeLists.txt", "src/app/Main.cc", "src/services/engine/loop/Loop.hpp",
        "src/services/engine/loop/Loop.cc", "tests/scripts/check_test.py", "scripts/test.sh",
        "bench/agentrun/Model.hpp", "installer/main.cc", "resources/icons.qrc")

# Every way the page names a path that exists, one line each.
GOOD_PAGE = """# Hacking
See README.md and HACKING.md.
Run `./scripts/test.sh` or `python3 tests/scripts/check_test.py`; the build writes build/tests/test_x
and `SANITIZE=1 scripts/test.sh` writes build-sanitize/, which are not checked.
| `src/app/` | main() and the wiring |
|src/services/engine/loop/Loop.hpp|the loop|
The loop is in src/services/engine/loop/Loop.cc:12, beside `src/services/engine/loop/Loop.*`.
Each area has a folder `src/services/<area>/`, its tests in `tests/<area>/`.
    cmake -S . -B build && bench/agentrun/Model.hpp installer/main.cc resources/icons.qrc CMakeLists.txt.
"""


def check(page, extra_files=()):
    with tempfile.TemporaryDirectory() as root:
        for rel in TREE + tuple(extra_files):
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "w").close()
        document = os.path.join(root, "HACKING.md")
        with open(document, "w", encoding="utf-8") as f:
            f.write(page)
        return subprocess.run([sys.executable, CHECKER, document], capture_output=True, text=True, timeout=60)


class CheckHackingPathsTest(unittest.TestCase):
    def test_a_page_naming_only_existing_paths_passes(self):
        result = check(GOOD_PAGE)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout, "")

    def test_each_stale_path_fails_with_its_line(self):
        # (line added to the page, what the checker reports for it)
        planted = [
            ("The runner is `src/services/engine/loop/Runner.cc`.", "src/services/engine/loop/Runner.cc"),
            ("| `src/views/` | the views |", "src/views/"),
            ("Its header is src/app/Main.cc/ (a file, not a folder).", "src/app/Main.cc/"),
            ("    python3 scripts/check-old.py src", "scripts/check-old.py"),
            ("The model is `bench/agentrun/Scripted.*`.", "bench/agentrun/Scripted.*"),
            ("Kept in `tests/support/<name>.h`.", "tests/support/"),
            ("Read ./resources/missing.qrc, then INSTALL.md and README.md.", "resources/missing.qrc"),
        ]
        first = GOOD_PAGE.count("\n") + 1
        page = GOOD_PAGE + "".join(line + "\n" for line, _ in planted)
        result = check(page)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines(),
                         [f"HACKING.md:{first + index}: {path}" for index, (_, path) in enumerate(planted)])
        self.assertIn("7 path(s) named in HACKING.md do not exist", result.stderr)

    def test_a_missing_page_is_a_usage_error(self):
        result = subprocess.run([sys.executable, CHECKER, os.path.join(HERE, "no-such-page.md")],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 2)
        self.assertIn("is not a file", result.stderr)


if __name__ == "__main__":
    unittest.main()
