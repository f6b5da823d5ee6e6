#!/usr/bin/env python3
"""Runs scripts/check-includes.py on the fixture trees beside this file.

The fixture sources end in .hpp and .cc so that the test build, which compiles every
.h and .cpp under tests/, leaves them alone; the checker reads both forms.
"""

import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "..", "..", "scripts", "check-includes.py")


def check(tree):
    return subprocess.run([sys.executable, CHECKER, os.path.join(HERE, "fixtures", tree, "src")],
                          capture_output=True, text=True, timeout=60)


def reported_sites(result):
    """The file:line of each reported include."""
    return sorted(":".join(line.split(":")[:2]) for line in result.stdout.splitlines())


class CheckIncludesTest(unittest.TestCase):
    def test_a_tree_that_keeps_the_layers_passes(self):
        # Same-layer includes, relative includes, angle-bracket includes of the tree,
        # headers outside the tree, one-way dependencies between areas (a view area on
        # views/common) and views on the theme are all fine.
        result = check("clean")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout, "")

    def test_each_include_pointing_up_a_layer_fails(self):
        result = check("upward")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(reported_sites(result), [
            "models/Record.hpp:3",
            "platform/Clock.hpp:2",
            "services/alpha/A.hpp:2",
            "services/foundation/Guard.cc:2",
            "theme/Palette.hpp:2",
            "views/Panel.hpp:2",
        ])
        self.assertIn('models/Record.hpp:3: models includes "services/foundation/Guard.hpp" '
                      "from the higher layer services/foundation", result.stdout)

    def test_a_cycle_between_areas_fails_on_every_include_that_closes_it(self):
        result = check("cycle")
        self.assertEqual(result.returncode, 1)
        # delta leans on the service circle, and both view areas on views/common, without
        # being part of a circle: not reported.
        self.assertEqual(reported_sites(result), [
            "services/alpha/A.cc:2",
            "services/beta/B.hpp:2",
            "services/gamma/C.cc:2",
            "views/agent/Card.hpp:2",
            "views/chat/Bubble.cc:2",
        ])
        for line in result.stdout.splitlines():
            circle = "views/agent, views/chat" if line.startswith("views/") else \
                "services/alpha, services/beta, services/gamma"
            self.assertTrue(line.endswith(circle), line)

    def test_a_cycle_between_the_sub_folders_of_an_area_fails(self):
        result = check("subcycle")
        self.assertEqual(result.returncode, 1)
        # runs and loop lean on live one way, the area's own folder and another area on
        # its sub-folders: not reported.
        self.assertEqual(reported_sites(result), [
            "services/engine/loop/Loop.cc:2",
            "services/engine/runs/Runs.hpp:2",
        ])
        self.assertIn("sub-folders include each other in a cycle: services/engine/loop, "
                      "services/engine/runs", result.stdout)

    def test_a_part_that_includes_its_area_s_own_folder_back_closes_a_cycle(self):
        # The files directly in an area's folder are the composition: a sub-folder that
        # includes them back is on a cycle with them; a shared leaf folder is not.
        result = check("rootcycle")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(reported_sites(result), [
            "services/engine/Engine.hpp:2",
            "services/engine/runs/Runs.cc:2",
        ])
        self.assertIn("services/engine/., services/engine/runs", result.stdout)

    def test_a_cycle_between_platform_files_through_their_sources_fails(self):
        # Sandbox.cc -> Spawn.hpp -> Runner.hpp -> Sandbox.hpp: no header includes itself
        # back, but a header and its source are one file of the floor. Policy is shared
        # one way, and Clock leans on the circle without being on it: not reported.
        result = check("platformcycle")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(reported_sites(result), [
            "platform/Runner.cc:2",
            "platform/Runner.hpp:2",
            "platform/Sandbox.cc:2",
            "platform/Spawn.hpp:2",
        ])
        self.assertIn("files include each other in a cycle: platform/Runner, platform/Sandbox, "
                      "platform/Spawn", result.stdout)

    def test_request_understanding_includes_only_the_areas_it_is_allowed(self):
        result = check("restricted")
        self.assertEqual(result.returncode, 1)
        # Its own area (relatively too), projects, jobs and the layers below the service
        # areas pass; an area without a list (chat) may include any area without a cycle.
        self.assertEqual(reported_sites(result), [
            "services/understanding/Router.cc:3",
            "services/understanding/Router.hpp:2",
        ])
        self.assertIn('services/understanding/Router.cc:3: services/understanding includes '
                      '"services/ai/Model.hpp" from services/ai; of the other service areas it '
                      "may include only services/jobs, services/projects", result.stdout)

    def test_a_missing_tree_is_a_usage_error(self):
        result = check("no-such-tree")
        self.assertEqual(result.returncode, 2)
        self.assertIn("is not a folder", result.stderr)


if __name__ == "__main__":
    unittest.main()
