#!/usr/bin/env python3
"""Runs the scripts of DUZIVE's own release and documentation steps as DUZIVE runs them,
and reads their real exit status and the lines it reads: the two smoke scripts, the
packaging step and the code documentation.

DUZIVE_BUILD_DIR is the build folder whose test programs and package the scripts use
(the test build passes its own); without it the tests that need a build are skipped.
"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKOUT = os.path.normpath(os.path.join(HERE, "..", ".."))
BUILD = os.environ.get("DUZIVE_BUILD_DIR", "")
LIMIT = 1800


def run(command, **environment):
    return subprocess.run(command, cwd=CHECKOUT, capture_output=True, text=True, timeout=LIMIT,
                          env=dict(os.environ, **environment), stdin=subprocess.DEVNULL)


def python(script, **environment):
    return run([sys.executable, os.path.join(CHECKOUT, script)], **environment)


class SmokeScriptsTest(unittest.TestCase):
    @unittest.skipUnless(BUILD, "needs DUZIVE_BUILD_DIR")
    def test_each_passes_on_this_build_with_the_lines_the_pipeline_reads(self):
        for script, closing in (("scripts/smoke_orchestration_intelligence.py", "All orchestration checks passed"),
                                ("scripts/smoke_implementation_gate.py", "All implementation gate checks passed")):
            with self.subTest(script):
                result = python(script, DUZIVE_BUILD_DIR=BUILD)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn("PASS: ", result.stdout)
                self.assertNotIn("FAIL:", result.stdout)
                self.assertIn(closing, result.stdout)

    def test_without_a_build_each_fails_and_says_so(self):
        with tempfile.TemporaryDirectory() as empty:
            for script in ("scripts/smoke_orchestration_intelligence.py", "scripts/smoke_implementation_gate.py"):
                with self.subTest(script):
                    result = python(script, DUZIVE_BUILD_DIR=empty)
                    self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                    self.assertIn("FAIL: ", result.stdout)
                    self.assertIn("is not built", result.stdout)
                    self.assertNotIn("All ", result.stdout)


class PackagingTest(unittest.TestCase):
    @unittest.skipUnless(BUILD, "needs DUZIVE_BUILD_DIR")
    def test_the_installer_archive_is_built_copied_and_announced(self):
        with tempfile.TemporaryDirectory() as releases:
            result = run(["bash", os.path.join(CHECKOUT, "make_dmg.sh")], DUZIVE_BUILD_DIR=BUILD,
                         DUZIVE_RELEASES_DIR=releases)
            self.assertEqual(result.returncode, 0, result.stdout[-2000:] + result.stderr[-2000:])
            last = result.stdout.strip().splitlines()[-1]
            self.assertTrue(last.startswith("DMG ready: " + releases + "/DuziveInstaller-"), last)
            copies = os.listdir(releases)
            self.assertEqual(len(copies), 1)
            self.assertTrue(copies[0].endswith("-linux.tar.gz"), copies)
            # The pipeline uploads the file the line names, before its remark in parentheses.
            self.assertEqual(last[len("DMG ready: "):].rsplit(" (", 1)[0], os.path.join(releases, copies[0]))


class CodeDocsTest(unittest.TestCase):
    def test_a_page_per_source_with_its_comments_and_an_index(self):
        with tempfile.TemporaryDirectory() as out:
            result = run(
                [sys.executable, os.path.join(CHECKOUT, "build_code_docs.py"),
                 "--root", os.path.join(HERE, "fixtures", "code_docs"), "--out", out])
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            markdown = os.path.join(out, "docs", "code", "duzive", "markdown")
            with open(os.path.join(markdown, "src", "area", "Widget.hpp.md"), encoding="utf-8") as page:
                text = page.read()
            self.assertIn("What a widget is for: the opening comment of the file.", text)
            self.assertIn("- `class Widget`: One widget, drawn on demand.", text)
            self.assertIn("- `draw()`: Draws the widget at its place.", text)
            with open(os.path.join(markdown, "index.json"), encoding="utf-8") as index:
                self.assertEqual(json.load(index),
                                 [{"source": "src/area/Widget.hpp", "markdown": "src/area/Widget.hpp.md",
                                   "declarations": 2}])

    def test_a_tree_without_sources_fails(self):
        with tempfile.TemporaryDirectory() as empty:
            result = run([sys.executable, os.path.join(CHECKOUT, "build_code_docs.py"), "--root", empty,
                          "--out", empty])
            self.assertEqual(result.returncode, 1)


if __name__ == "__main__":
    unittest.main()
