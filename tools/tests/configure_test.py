#!/usr/bin/env python3
"""Configuring stops, saying why, where a build would otherwise go on with
less than it was asked for:
  - on a machine that lacks one of the Java tools (without ecj there would
    be no class library and no Java test, without jasmin no class-file
    fixture, and the build would pass with a fraction of its tests); each
    case configures a fresh build tree with the tool hidden: PATH is a
    folder of links to every program of the real PATH but that one, and
    CMake is told to ignore the real folders;
  - where the build helpers are handed a folder that does not exist or an
    option they do not read (small projects over cmake/corvane.cmake and
    cmake/components.cmake)."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SYSTEM_DIRS = ["/usr/local/bin", "/usr/bin", "/bin"]


def path_without(tool, farm):
    """Fills `farm` with links to every program on PATH except `tool`; the
    folders it took them from."""
    dirs = [d for d in os.environ.get("PATH", "").split(os.pathsep) if os.path.isdir(d)]
    for d in dirs + SYSTEM_DIRS:
        if not os.path.isdir(d):
            continue
        for name in os.listdir(d):
            link = os.path.join(farm, name)
            if name != tool and not os.path.lexists(link):
                os.symlink(os.path.join(d, name), link)
    return dirs + SYSTEM_DIRS


class MissingJavaToolTest(unittest.TestCase):
    def configure_without(self, tool):
        with tempfile.TemporaryDirectory() as scratch:
            farm = os.path.join(scratch, "bin")
            os.mkdir(farm)
            hidden = path_without(tool, farm)
            env = dict(os.environ, PATH=farm)
            return subprocess.run(
                [shutil.which("cmake"), "-S", TOP, "-B", os.path.join(scratch, "build"), "-G", "Ninja",
                 f"-DCMAKE_TOOLCHAIN_FILE={TOP}/cmake/i386-linux.cmake",
                 "-DCMAKE_IGNORE_PATH=" + ";".join(hidden)],
                env=env, capture_output=True, text=True)

    def test_configuring_without_a_java_tool_stops_and_names_it(self):
        cases = [("ecj", "ecj is missing: the Java class library and every Java test"),
                 ("jasmin", "jasmin is missing: the VM tests' class-file fixtures")]
        for tool, message in cases:
            with self.subTest(tool):
                result = self.configure_without(tool)
                self.assertNotEqual(result.returncode, 0, result.stdout)
                self.assertIn(message, " ".join(result.stderr.split()))

    def test_the_same_configuration_with_every_tool_succeeds(self):
        result = self.configure_without("no-such-tool")
        self.assertEqual(result.returncode, 0, result.stderr)


HELPERS = """cmake_minimum_required(VERSION 3.25)
project(helpers LANGUAGES NONE)
include({top}/cmake/components.cmake)
include({top}/cmake/corvane.cmake)
"""
TABLE = """@layers low
# name kind folder layer links loads prefix state what
lib   library  lib   low  -  - - built a library
"""


class BuildHelperTest(unittest.TestCase):
    def configure(self, calls, table=TABLE):
        with tempfile.TemporaryDirectory() as scratch:
            os.makedirs(os.path.join(scratch, "cmake"))
            os.makedirs(os.path.join(scratch, "lib", "tests"))
            with open(os.path.join(scratch, "cmake", "components.tbl"), "w") as f:
                f.write(table)
            with open(os.path.join(scratch, "CMakeLists.txt"), "w") as f:
                f.write(HELPERS.format(top=TOP) + calls)
            result = subprocess.run([shutil.which("cmake"), "-S", scratch,
                                     "-B", os.path.join(scratch, "build")],
                                    capture_output=True, text=True)
            return result.returncode, " ".join(result.stderr.split())

    def test_a_missing_folder_or_an_unread_option_stops_configuring(self):
        cases = [
            ("a library folder", "cv_library(lib DIRS ../native)", TABLE,
             "cv_library: no folder"),
            ("a test folder", "cv_tests(lib_tests DIRS gone)", TABLE, "cv_tests: no folder"),
            ("an option", "cv_tests(lib_tests STANDINS DIRS lib)", TABLE,
             "cv_tests: unknown arguments: STANDINS"),
            ("a built component's folder", "cv_add_components()",
             TABLE + "gone  library  gone  low  -  - - built not written\n",
             "gone is built but gone/ does not exist"),
        ]
        for what, calls, table, message in cases:
            with self.subTest(what):
                status, errors = self.configure(calls, table)
                self.assertNotEqual(status, 0)
                self.assertIn(message, errors)

    def test_folders_that_exist_and_planned_components_pass(self):
        table = TABLE + "later  library  later  low  -  - - planned not written yet\n"
        status, errors = self.configure("cv_add_components()\ncv_tests(lib_tests DIRS lib)\n", table)
        self.assertEqual(status, 0, errors)


if __name__ == "__main__":
    unittest.main()
