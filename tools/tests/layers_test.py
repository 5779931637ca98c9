#!/usr/bin/env python3
"""Tests of tools/layers on small trees made for each case: an include
upward, into another component's private header, through what a component
links, an inner layer and the one file that may include it, the exemption
comment, a link that goes up, and the README table."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "layers")

TABLE = """@layers low mid top
@entry midcls mid/init.cpp
# name kind folder layer links loads prefix state what
lowlib   library  low   low  -       - - built the low one
midlib   library  mid   mid  lowlib  - - built the middle one
midcls   inner:midlib mid/cls mid - - - built the middle one's upper half
toplib   library  top   top  midlib  - - built the top one
"""


class LayersTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.write("cmake/components.tbl", TABLE)
        self.write("low/include/lowlib/low.h", "int low();\n")
        self.write("low/lowpriv.h", "int lowPrivate();\n")
        self.write("mid/include/midlib/mid.h", '#include "lowlib/low.h"\n')
        self.write("mid/midpriv.h", "int midPrivate();\n")
        self.write("mid/cls/cls.h", '#include "midpriv.h"\n')
        self.write("mid/cls/cls.cpp", '#include "cls/cls.h"\n#include "midpriv.h"\n'
                   '#include "lowlib/low.h"\n')
        self.write("mid/init.cpp", '#include "midpriv.h"\n#include "cls/cls.h"\n')
        self.write("top/top.cpp", '#include "midlib/mid.h"\n#include "lowlib/low.h"\n')
        self.write("README.md", "<!-- components -->\n<!-- /components -->\n")
        self.run_tool("--write-readme")

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def run_tool(self, *args):
        return subprocess.run([sys.executable, TOOL, "--root", self.root, *args],
                              capture_output=True, text=True)

    def test_a_tree_that_follows_its_layers_passes(self):
        result = self.run_tool()
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_offences_are_named_by_file_and_line(self):
        cases = [
            ("an include upward", "low/low.cpp", '#include <stdio.h>\n#include "midlib/mid.h"\n',
             "low/low.cpp:2: includes mid/include/midlib/mid.h of midlib (mid), which lowlib (low) does not link"),
            ("another component's private header", "mid/mid.cpp", '#include "lowpriv.h"\n',
             "mid/mid.cpp:1: includes low/lowpriv.h, a private header of lowlib"),
            ("a test including upward", "low/tests/low_test.cpp", '\n\n#include "midlib/mid.h"\n',
             "low/tests/low_test.cpp:3: includes mid/include/midlib/mid.h of midlib"),
            ("an inner layer from a file of its library other than the entry",
             "mid/mid.cpp", '#include "midpriv.h"\n#include "cls/cls.h"\n',
             "mid/mid.cpp:2: includes mid/cls/cls.h of midcls, an inner layer of midlib, "
             "which midlib may include only from mid/init.cpp"),
            ("a test of the library including its inner layer", "mid/tests/mid_test.cpp",
             '#include "cls/cls.h"\n', "mid/tests/mid_test.cpp:1: includes mid/cls/cls.h of midcls"),
            ("an inner layer from a component above", "top/more.cpp", '#include "cls/cls.h"\n',
             "top/more.cpp:1: includes mid/cls/cls.h of midcls (mid), which toplib (top) does not link"),
            ("an inner layer into another component's private header", "mid/cls/more.cpp",
             '#include "lowpriv.h"\n', "mid/cls/more.cpp:1: includes low/lowpriv.h, a private header of lowlib"),
        ]
        for what, rel, text, expected in cases:
            with self.subTest(what):
                self.write(rel, text)
                result = self.run_tool()
                self.assertEqual(result.returncode, 1)
                self.assertIn(expected, result.stdout)
                os.remove(os.path.join(self.root, rel))

    def test_an_exemption_comment_lets_one_include_pass(self):
        self.write("low/tests/low_test.cpp", '#include "midlib/mid.h"  // layers: drives the middle\n')
        self.assertEqual(self.run_tool().returncode, 0)

    def test_an_entry_line_must_name_an_inner_layer(self):
        self.write("cmake/components.tbl", TABLE.replace("@entry midcls", "@entry midlib"))
        result = self.run_tool()
        self.assertEqual(result.returncode, 1)
        self.assertIn("@entry midlib: no inner layer of that name", result.stdout)

    def test_a_link_that_goes_up_is_refused(self):
        self.write("cmake/components.tbl", TABLE.replace("lowlib   library  low   low  -",
                                                         "lowlib   library  low   low  toplib"))
        result = self.run_tool()
        self.assertEqual(result.returncode, 1)
        self.assertIn("lowlib (low) links toplib (top), which is not below it", result.stdout)

    def test_a_stale_readme_table_is_reported(self):
        self.write("cmake/components.tbl", TABLE.replace("the top one", "the top one, renamed"))
        result = self.run_tool()
        self.assertEqual(result.returncode, 1)
        self.assertIn("the Layout table differs", result.stdout)


if __name__ == "__main__":
    unittest.main()
