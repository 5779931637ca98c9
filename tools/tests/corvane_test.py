#!/usr/bin/env python3
"""tools/corvane on a fresh build folder, as a new user's first command: it
builds what `corvane java` needs (the program, the libraries it loads, the
class library) and no test program, with the build tool's progress lines on
stderr; a second run with nothing to build prints only what the program
does."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
STEP = re.compile(r"^\[(\d+)/(\d+)\] ")


class FreshBuildTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="corvane-fresh-")
        self.tree = os.path.join(self.root, "rel")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def corvane(self, *args):
        env = dict(os.environ, CV_BUILD_ROOT=self.root)
        env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        env.pop("CLASSPATH", None)
        return subprocess.run([os.path.join(TOP, "tools", "corvane")] + list(args), cwd=TOP, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True)

    def built(self):
        """Every output the build tool made, from its log."""
        with open(os.path.join(self.tree, ".ninja_log")) as log:
            return [line.rstrip("\n").split("\t")[3] for line in log if not line.startswith("#")]

    def test_the_first_run_builds_what_the_command_needs_and_shows_its_progress(self):
        first = self.corvane("java", "-classpath", "examples/java", "Hello")
        self.assertEqual(first.returncode, 0, first.stderr[-3000:])
        self.assertEqual(first.stdout, "Hello from Java\n")

        steps = [STEP.match(line) for line in first.stderr.splitlines()]
        steps = [(int(m.group(1)), int(m.group(2))) for m in steps if m]
        self.assertTrue(steps, "no progress lines on stderr:\n" + first.stderr[-3000:])
        total = steps[-1][1]
        self.assertEqual(steps, [(n, total) for n in range(1, total + 1)])

        outputs = self.built()
        tests = [o for o in outputs if re.search(r"_tests\b|_bench\b|/tests/|javafix|libsim\.so", o)]
        self.assertEqual(tests, [])
        for needed in ("bin/corvane", "bin/libbeanui16.so", "bin/libcharmaps.so", "bin/basis40.jar"):
            self.assertIn(needed, outputs)

        again = self.corvane("info")
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual(again.stderr, "")
        self.assertTrue(again.stdout.startswith("host name: "), again.stdout)


if __name__ == "__main__":
    unittest.main()
