#!/usr/bin/env python3
"""Tests of tools/layers on a small tree made for each case: one offence of
every kind is planted and must be refused by file and line (includes upward,
into private headers, round an inner layer, from VM code into the host, of
what names nothing, of test files from library code, through a shared test
helper, between modules round a loop; files outside every component; links
and test links that go up; lines of the list that name nothing), while what
the layers allow passes (a test program's own links, shared helpers, headers
the build writes, a module's own private header, the exemption comment)."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "layers")

TABLE = """@layers low mid|side top
@entry midcls mid/init.cpp
@tests mid lowsvc
@generated mid/include/midlib/made.h
# name kind folder layer links loads prefix state what
lowlib   library  low     low  -       - - built the low one
lowsvc   static   low/svc low  lowlib  - - built the low one's services
midlib   library  mid     mid  lowlib  - - built the middle one
midcls   inner:midlib mid/cls mid - - - built the middle one's upper half
sidelib  library  side    side lowlib  - - built the one beside the middle
toplib   library  top     top  midlib  - - built the top one
helpers  testing  testing top  midlib  - - built the tests' shared helpers
"""

FILES = {
    "low/include/lowlib/low.h": "int low();\n",
    "low/low.cpp": '#include "lowlib/low.h"\n#include <stdio.h>\n#include <vector>\n',
    "low/lowpriv.h": "int lowPrivate();\n",
    "low/lowpriv.tbl": "ROW(1)\n",
    "low/svc/include/lowsvc/svc.h": '#include "lowlib/low.h"\n',
    "low/svc/svc.cpp": '#include "lowsvc/svc.h"\n',
    "mid/include/midlib/mid.h": '#include "lowlib/low.h"\n',
    "mid/midpriv.h": "int midPrivate();\n",
    "mid/mid.cpp": '#include "midlib/mid.h"\n#include "midpriv.h"\n',
    "mid/cls/cls.h": '#include "midpriv.h"\n',
    "mid/cls/cls.cpp": '#include "cls/cls.h"\n#include "midpriv.h"\n#include "lowlib/low.h"\n',
    "mid/init.cpp": '#include "midpriv.h"\n#include "cls/cls.h"\n',
    "mid/tests/mid_fixture.h": "int fixture();\n",
    "mid/tests/mid_test.cpp": '#include "mid_fixture.h"\n#include "midlib/mid.h"\n',
    "side/side.cpp": '#include "lowlib/low.h"\n',
    "top/include/toplib/top.h": '#include "midlib/mid.h"\n',
    "top/top.cpp": '#include "toplib/top.h"\n#include "lowlib/low.h"\n',
    "testing/cvt/check.h": "#include <string>\n",
    "testing/cvt/midstart.h": '#include "cvt/check.h"\n#include "midlib/mid.h"\n',
    "README.md": "<!-- components -->\n<!-- /components -->\n",
}


class LayersTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.write("cmake/components.tbl", TABLE)
        for rel, text in FILES.items():
            self.write(rel, text)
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

    def plant(self, files):
        """Writes the files (path -> text; None removes one) and runs the
        check; the result, the tree restored afterwards."""
        saved = {}
        for rel, text in files.items():
            path = os.path.join(self.root, rel)
            saved[rel] = open(path).read() if os.path.exists(path) else None
            if text is None:
                os.remove(path)
            else:
                self.write(rel, text)
        result = self.run_tool()
        for rel, text in saved.items():
            if text is None:
                os.remove(os.path.join(self.root, rel))
            else:
                self.write(rel, text)
        return result

    def test_a_tree_that_follows_its_layers_passes(self):
        result = self.run_tool()
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_every_kind_of_offence_is_refused_by_file_and_line(self):
        cases = [
            ("an include upward", {"low/up.cpp": '#include <stdio.h>\n#include "midlib/mid.h"\n'},
             "low/up.cpp:2: includes mid/include/midlib/mid.h of midlib (mid), which lowlib (low) does not link"),
            ("another component's private header", {"top/peek.cpp": '#include "midpriv.h"\n'},
             "top/peek.cpp:1: includes mid/midpriv.h, a private header of midlib"),
            ("another component's private table", {"mid/rows.cpp": '#include "lowpriv.tbl"\n'},
             "mid/rows.cpp:1: includes low/lowpriv.tbl, a private header of lowlib"),
            ("a component of the sibling layer", {"side/more.cpp": '#include "midlib/mid.h"\n'},
             "side/more.cpp:1: includes mid/include/midlib/mid.h of midlib (mid), which sidelib (side) does not link"),
            ("a test including upward", {"low/tests/low_test.cpp": '\n\n#include "midlib/mid.h"\n'},
             "low/tests/low_test.cpp:3: includes mid/include/midlib/mid.h of midlib"),
            ("an inner layer from a file of its library other than the entry",
             {"mid/more.cpp": '#include "midpriv.h"\n#include "cls/cls.h"\n'},
             "mid/more.cpp:2: includes mid/cls/cls.h of midcls, an inner layer of midlib, "
             "which midlib may include only from mid/init.cpp"),
            ("a test of the library including its inner layer", {"mid/tests/cls_test.cpp": '#include "cls/cls.h"\n'},
             "mid/tests/cls_test.cpp:1: includes mid/cls/cls.h of midcls"),
            ("an inner layer from a component above", {"top/more.cpp": '#include "cls/cls.h"\n'},
             "top/more.cpp:1: includes mid/cls/cls.h of midcls (mid), which toplib (top) does not link"),
            ("an inner layer into another component's private header", {"mid/cls/more.cpp": '#include "lowpriv.h"\n'},
             "mid/cls/more.cpp:1: includes low/lowpriv.h, a private header of lowlib"),
            ("a host header included by VM code", {"mid/cls/natives.cpp": '#include "toplib/top.h"\n'},
             "mid/cls/natives.cpp:1: includes top/include/toplib/top.h of toplib (top), which midcls (mid) does not link"),
            ("a source file in no component's folder", {"tools/helper.cpp": "int helper();\n"},
             "tools/helper.cpp: belongs to no component"),
            ("an include that names no file", {"low/lost.cpp": '#include "lowlib/low.h"\n#include "nowhere.h"\n'},
             "low/lost.cpp:2: includes nowhere.h, which is no file of the tree"),
            ("a system include that names no file", {"low/lost.cpp": "#include <nosuch/system.h>\n"},
             "low/lost.cpp:1: includes nosuch/system.h, which is no file of the tree"),
            ("a shared test helper in library code", {"low/checked.cpp": '#include "cvt/check.h"\n'},
             "low/checked.cpp:1: includes testing/cvt/check.h, a test helper, from code that is not a test"),
            ("a test fixture in library code", {"mid/fixed.cpp": '#include "tests/mid_fixture.h"\n'},
             "mid/fixed.cpp:1: includes mid/tests/mid_fixture.h, a test file, from code that is not a test"),
            ("a shared helper reaching what the test does not link",
             {"low/tests/start_test.cpp": '#include "cvt/midstart.h"\n'},
             "low/tests/start_test.cpp:1: includes testing/cvt/midstart.h, which includes "
             "mid/include/midlib/mid.h of midlib (mid), which lowlib (low) does not link"),
            ("a shared helper including a private header", {"testing/cvt/peek.h": '#include "midpriv.h"\n'},
             "testing/cvt/peek.h:1: includes mid/midpriv.h, a private header of midlib"),
            ("a test including what only another folder's test program links",
             {"top/tests/top_test.cpp": '#include "lowsvc/svc.h"\n'},
             "top/tests/top_test.cpp:1: includes low/svc/include/lowsvc/svc.h of lowsvc (low), "
             "which toplib (top) does not link"),
            ("two modules including each other",
             {"low/a.h": "int a();\n", "low/b.h": "int b();\n",
              "low/a.cpp": '#include "a.h"\n#include "b.h"\n', "low/b.cpp": '#include "b.h"\n#include "a.h"\n'},
             "lowlib: 2 modules include each other in a loop (a, b); one round: a (low/a.cpp:2) -> b (low/b.cpp:2) -> a"),
            ("modules including each other round a loop of headers",
             {"mid/x.h": '#include "y.h"\n', "mid/y.h": "int y();\n", "mid/y.cpp": '#include "z.h"\n',
              "mid/z.h": '#include "x.h"\n'},
             "midlib: 3 modules include each other in a loop (x, y, z); one round: "
             "x (mid/x.h:1) -> y (mid/y.cpp:1) -> z (mid/z.h:1) -> x"),
        ]
        for what, files, expected in cases:
            with self.subTest(what):
                result = self.plant(files)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(expected, result.stdout)

    def test_what_the_layers_allow_passes(self):
        cases = [
            ("the exemption comment", {"low/tests/low_test.cpp": '#include "midlib/mid.h"  // layers: drives the middle\n'}),
            ("a test of what its folder's test program links", {"mid/tests/svc_test.cpp": '#include "lowsvc/svc.h"\n'}),
            ("a shared helper whose includes the test's component links",
             {"mid/tests/start_test.cpp": '#include "cvt/midstart.h"\n', "top/tests/t_test.cpp": '#include "cvt/midstart.h"\n'}),
            ("a header the build writes", {"top/made.cpp": '#include "midlib/made.h"\n'}),
            ("a module's own files including each other",
             {"low/c.h": '#include "cpriv.h"\n', "low/cpriv.h": '#include "c.h"\n', "low/c.cpp": '#include "cpriv.h"\n'}),
            ("tests including each other's modules",
             {"low/tests/a_test.cpp": '#include "b_fixture.h"\n', "low/tests/b_fixture.h": "int b();\n",
              "low/tests/b_fixture.cpp": '#include "a_fixture.h"\n', "low/tests/a_fixture.h": "int a();\n"}),
        ]
        for what, files in cases:
            with self.subTest(what):
                result = self.plant(files)
                self.assertEqual(result.returncode, 0, result.stdout)

    def test_a_deliverable_the_loops_line_names_keeps_its_loops_until_they_go(self):
        loop = {"low/a.h": "int a();\n", "low/b.h": "int b();\n",
                "low/a.cpp": '#include "b.h"\n', "low/b.cpp": '#include "a.h"\n'}
        for rel, text in loop.items():
            self.write(rel, text)
        self.write("cmake/components.tbl", "@loops lowlib\n" + TABLE)
        self.assertEqual(self.run_tool().returncode, 0, self.run_tool().stdout)
        listed = self.run_tool("--loops")
        self.assertIn("lowlib: 2 modules include each other in a loop (a, b)", listed.stdout)
        self.write("cmake/components.tbl", TABLE)
        self.assertEqual(self.run_tool().returncode, 1)

    def test_offences_of_the_list_are_named_by_line(self):
        cases = [
            ("a link that goes up", TABLE.replace("lowlib   library  low     low  -", "lowlib   library  low     low  toplib"),
             "lowlib (low) links toplib (top), which is not below it"),
            ("a link to the sibling layer of its level",
             TABLE.replace("sidelib  library  side    side lowlib", "sidelib  library  side    side midlib"),
             "sidelib (side) links midlib (mid), which is not below it"),
            ("a test program's link that goes up", TABLE.replace("@tests mid lowsvc", "@tests mid toplib"),
             "the tests of mid (mid) links toplib (top), which is not below it"),
            ("a test program of no folder", TABLE.replace("@tests mid lowsvc", "@tests gone lowsvc"),
             "@tests gone: no tests/ folder of a component there"),
            ("an entry line of no inner layer", TABLE.replace("@entry midcls", "@entry midlib"),
             "@entry midlib: no inner layer of that name"),
            ("a loops line of no component", "@loops nolib\n" + TABLE, "@loops nolib: no component of that name"),
            ("a generated header in no component", TABLE + "@generated elsewhere/made.h\n",
             "@generated elsewhere/made.h: in no component's folder"),
            ("a line of no known kind", "@layer low\n" + TABLE, ":1: unknown line @layer"),
            ("a built component without its folder", TABLE + "gonelib  library  gone  low  -  - - built never written\n",
             "gonelib is built but gone/ is missing"),
        ]
        for what, table, expected in cases:
            with self.subTest(what):
                self.write("cmake/components.tbl", table)
                result = self.run_tool()
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(expected, result.stdout)

    def test_a_stale_readme_table_is_reported(self):
        self.write("cmake/components.tbl", TABLE.replace("the top one", "the top one, renamed"))
        result = self.run_tool()
        self.assertEqual(result.returncode, 1)
        self.assertIn("the Layout table differs", result.stdout)


if __name__ == "__main__":
    unittest.main()
