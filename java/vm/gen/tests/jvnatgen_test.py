#!/usr/bin/env python3
"""Tests of gen/jvnatgen.py: the stub names it writes, the rows it refuses,
and the compiler's check of each row's shape against its implementation.

Usage: jvnatgen_test.py COMPILER SOURCE_DIR (the compiler to check the
written stubs with, and the tree whose headers they include)."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(os.path.dirname(HERE), "jvnatgen.py")
COMPILER, SOURCE = sys.argv[1], sys.argv[2]

HEADER = """#include "beanvm16/jvtypes.h"
extern "C" {
int32 p_A_count(HObject *self, int32 a, int64 b);
void p_A_each(void *, HObject *o);
double p_A_mix(void *, float f, double d);
}
"""


class GeneratorTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        with open(os.path.join(self.dir, "impls.h"), "w") as f:
            f.write(HEADER)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def generate(self, rows, *options):
        source = os.path.join(self.dir, "rows.tbl")
        with open(source, "w", encoding="utf-8") as f:
            f.write("include impls.h\n" + rows)
        out = os.path.join(self.dir, "out.cpp")
        done = subprocess.run([sys.executable, GENERATOR, source, out, *options], capture_output=True, text=True)
        if done.returncode != 0:
            return done, ""
        with open(out, encoding="utf-8") as f:
            return done, f.read()

    def compile(self, text):
        path = os.path.join(self.dir, "check.cpp")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        includes = ["-I" + self.dir] + ["-I" + os.path.join(SOURCE, d) for d in
                                        ("java/vm", "java/vm/include", "runtime/include", "platform/include")]
        return subprocess.run([COMPILER, "-std=c++20", "-m32", "-fsyntax-only", *includes, path],
                              capture_output=True, text=True)

    def test_stub_names_escape_every_other_character(self):
        done, text = self.generate("p/A count i3w p_A_count\n"
                                   "p/Outer$In wid_get s1v p_A_each\n", "--table", "t", "--rows", "t_rows")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn('{"Java_p_A_count_stub", reinterpret_cast<void *>(Java_p_A_count_stub)},', text)
        self.assertIn('"Java_p_Outer_00024In_wid_0005fget_stub"', text)
        self.assertIn("extern const PRStaticSymbol t[]", text)
        self.assertIn('{"p/A", "count", "Java_p_A_count_stub", \'i\', 3, \'w\'},', text)
        self.assertIn("{nullptr, nullptr},", text)

    def test_an_entry_line_puts_a_plain_function_into_the_table_in_its_place(self):
        done, text = self.generate("p/A count i3w p_A_count\nentry stopAll p_A_stop\np/A each s1v p_A_each\n",
                                   "--table", "t", "--rows", "t_rows")
        self.assertEqual(done.returncode, 0, done.stderr)
        table = text[text.index("PRStaticSymbol t[]"):text.index("NativeTableRow t_rows[]")]
        self.assertLess(table.index("Java_p_A_count_stub"), table.index('{"stopAll", reinterpret_cast<void *>(p_A_stop)},'))
        self.assertLess(table.index("stopAll"), table.index("Java_p_A_each_stub"))
        rows = text[text.index("NativeTableRow t_rows[]"):]
        self.assertNotIn("stopAll", rows)
        self.assertNotIn("uint32 *stopAll", text)
        for bad, message in (("entry stopAll\n", "an entry line is: entry NAME FUNCTION"),
                             ("entry stopAll f\nentry stopAll g\n", "stopAll again")):
            done, _ = self.generate(bad)
            self.assertNotEqual(done.returncode, 0, bad)
            self.assertIn(message, done.stderr, bad)

    def test_the_vms_own_table_is_exported_through_its_functions(self):
        done, text = self.generate("p/A count i3w p_A_count\n")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("const PRStaticSymbol *NODL_TABLE(void) { return kNativeTable; }", text)
        self.assertIn("const NativeTableRow *NativeTableRows(void) { return kNativeRows; }", text)

    def test_malformed_rows_are_refused_with_their_line(self):
        cases = [
            ("p/A count i3w\n", "rows.tbl:2: a row has four columns"),
            ("p/A count x3w p_A_count\n", "rows.tbl:2: bad shape 'x3w'"),
            ("p/A count i3q p_A_count\n", "rows.tbl:2: bad shape 'i3q'"),
            ("p/A count i3w p_A_count\np/A count s1v p_A_each\n",
             "rows.tbl:3: p/A.count again (natives are never overloaded)"),
        ]
        for rows, message in cases:
            done, _ = self.generate(rows)
            self.assertNotEqual(done.returncode, 0, rows)
            self.assertIn(message, done.stderr, rows)

    def test_the_compiler_holds_each_row_to_its_implementation(self):
        cases = [
            ("p/A count i3w p_A_count\np/A each s1v p_A_each\np/A mix s3d p_A_mix\n", None),
            ("p/A count i2w p_A_count\n", "argument words"),
            ("p/A count i3d p_A_count\n", "result"),
            ("p/A mix s3f p_A_mix\n", "result"),
            ("p/A each s2v p_A_each\n", "argument words"),
        ]
        for rows, error in cases:
            done, text = self.generate(rows, "--table", "t", "--rows", "t_rows")
            self.assertEqual(done.returncode, 0, done.stderr)
            compiled = self.compile(text)
            if error is None:
                self.assertEqual(compiled.returncode, 0, compiled.stderr)
            else:
                self.assertNotEqual(compiled.returncode, 0, rows)
                self.assertIn(error, compiled.stderr, rows)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
