/*
 * js_command_test.cpp: `corvane js`, its command line, and the engine's
 * script tables run through it (the tables stay beside the engine, in
 * js/tests/scripts and js/classes/tests/scripts, and are read by path).
 *
 * Each file holds cases of one feature:
 *
 *   === case name
 *   @ versions 100 110     (optional; the case runs once per version,
 *                           default 0)
 *   @ size 1000000 500     (optional; the script's global SIZE, the second
 *                           number when every allocation collects)
 *   @ unstressed           (optional; the case runs without JS_GC_STRESS,
 *                           for sizes the stressed collector would take
 *                           hours over)
 *   script lines ...       (passed as one -e TEXT)
 *   --- out                (expected stdout lines)
 *   --- err                (expected stderr lines)
 *   --- status N           (optional; default 1 with an err block, else 0)
 *
 * The program runs as a child process, so these cases also run under the
 * stressed collector when JS_GC_STRESS is set.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corvanerun.h"
#include "cvtest/casefile.h"

namespace {

struct ScriptCase {
    std::string name;
    size_t line;
    std::vector<std::string> versions;
    std::string size, stressedSize;  /* of SIZE; empty when not given */
    std::string script;
    std::string out;
    std::string err;
    int status = -1;
    bool unstressed = false;
};

std::vector<ScriptCase> ReadCases(const std::string &path)
{
    std::vector<ScriptCase> cases;
    for (const cvtest_Case &file : cvtest_ReadCases(path).cases) {
        ScriptCase c;
        c.name = file.name;
        c.line = file.line;
        if (const cvtest_Option *o = file.option("versions"))
            c.versions = o->words;
        if (const cvtest_Option *o = file.option("size")) {
            c.size = o->words.size() > 0 ? o->words[0] : "";
            c.stressedSize = o->words.size() > 1 ? o->words[1] : "";
        }
        c.unstressed = file.option("unstressed") != nullptr;
        c.script = file.body;
        for (const cvtest_Section &s : file.sections) {
            if (s.head == "out")
                c.out += s.text;
            else if (s.head == "err")
                c.err += s.text;
            else if (s.head.rfind("status ", 0) == 0)
                c.status = atoi(s.head.c_str() + 7);
        }
        if (c.versions.empty())
            c.versions.push_back("0");
        if (c.status < 0)
            c.status = c.err.empty() ? 0 : 1;
        if (!c.script.empty())
            c.script.pop_back();
        cases.push_back(c);
    }
    return cases;
}

using Result = CorvaneRun;

/* Runs the corvane program with args; unstressed, without the collector's
 * stress switch. */
Result RunCorvane(const std::vector<std::string> &args, bool unstressed = false)
{
    const std::vector<std::string> drop = unstressed ? std::vector<std::string>{"JS_GC_STRESS"}
                                                     : std::vector<std::string>{};
    return RunCorvaneIn(".", args, CorvaneEnvironment(drop));
}

class ScriptTable : public ::testing::TestWithParam<std::string> {};

TEST_P(ScriptTable, RunsAsExpected)
{
    std::vector<ScriptCase> cases = ReadCases(GetParam());
    ASSERT_FALSE(cases.empty());
    for (const ScriptCase &c : cases) {
        for (const std::string &v : c.versions) {
            std::vector<std::string> args = {"js", "-v", v};
            if (!c.size.empty()) {
                const char *stress = getenv("JS_GC_STRESS");
                bool stressed = stress && atoi(stress) != 0;
                args.insert(args.end(),
                            {"-e", "var SIZE = " + (stressed ? c.stressedSize : c.size)});
            }
            args.insert(args.end(), {"-e", c.script});
            Result r = RunCorvane(args, c.unstressed);
            std::string where = GetParam() + ":" + std::to_string(c.line) + ": " + c.name +
                                " (version " + v + ")";
            EXPECT_EQ(r.out, c.out) << where;
            EXPECT_EQ(r.err, c.err) << where;
            EXPECT_EQ(r.status, c.status) << where;
        }
    }
}

/* The tables of the core and of the standard classes. */
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptTable,
                         ::testing::ValuesIn(cvtest_CaseFiles(
                             {CV_SOURCE_DIR "/js/tests/scripts",
                              CV_SOURCE_DIR "/js/classes/tests/scripts"})),
                         cvtest_CaseFileName);

/* The command line itself. */

std::string WriteTemp(const std::string &name, const std::string &text)
{
    std::string path = ::testing::TempDir() + name + "_" + std::to_string(getpid());
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(JsCommand, RunsFilesInOrderThenTexts)
{
    std::string a = WriteTemp("a.js", "var x = 1; print('a', x)\n");
    std::string b = WriteTemp("b.js", "x++; print('b', x); x\n");
    Result r = RunCorvane({"js", b, a, "-e", "x * 10", "-e", "print('e')"});
    /* A file prints only what print writes; a text prints its result. */
    EXPECT_EQ(r.err, b + ":1: x is not defined\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
    r = RunCorvane({"js", a, b, "-e", "x * 10", "-e", "print('e')"});
    EXPECT_EQ(r.out, "a 1\nb 2\n20\ne\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    unlink(a.c_str());
    unlink(b.c_str());
}

TEST(JsCommand, ReadsAndWritesUtf8)
{
    /* Characters of one, two, three and four bytes (the last a surrogate
     * pair inside), a lone surrogate, and a byte that is no UTF-8. */
    std::string f = WriteTemp("u.js", "print('a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80', "
                                      "'\\ud800', 'x\xff')\n");
    Result r = RunCorvane({"js", f});
    EXPECT_EQ(r.out, "a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80 \xef\xbf\xbd x\xef\xbf\xbd\n");
    EXPECT_EQ(r.status, 0);
    unlink(f.c_str());
}

/* A bad command line runs nothing: its line (host/tests/cmdlines/js.txt
 * has them), then the usage. */
TEST(JsCommand, UsageAndUnreadableFiles)
{
    const std::string usage =
        "usage: corvane js [-v VERSION] [--java [-classpath PATH]] [-e TEXT]... [FILE]...\n"
        "  -v VERSION  the language version: 0 (the default), 100, 110, 120 or 130\n"
        "  -e TEXT     a script run after the files; its value is printed unless undefined\n"
        "  --java      scripts may reach Java: the VM starts when a script first does\n"
        "  -classpath PATH  with --java, the class path after the class library (';' between entries)\n";
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"js"}, {"js", "-v"}, {"js", "-v", "150", "-e", "print(1)"}, {"js", "-e", "print(1)", "-x", "f"}}) {
        Result r = RunCorvane(args);
        EXPECT_EQ(r.status, 2);
        ASSERT_GT(r.err.size(), usage.size()) << args.back();
        EXPECT_EQ(r.err.substr(0, 12), "corvane js: ") << args.back();
        EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), usage) << args.back();
        EXPECT_EQ(r.out, "");
    }
    Result r = RunCorvane({"js", "/nonexistent/x.js", "-e", "print(1)"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "corvane: /nonexistent/x.js: No such file or directory\n");
    EXPECT_EQ(r.out, "");
}

/* --java prepares the global for Java (which starts only when a script
 * reaches it); without it nothing of Java is there. */
TEST(JsCommand, JavaPackagesAreThereOnlyWithJava)
{
    const std::string kScript =
        "print(typeof Packages, typeof java, typeof basis, typeof corvane, typeof getClass, typeof JavaArray)";
    Result with = RunCorvane({"js", "--java", "-classpath", "classes", "-e", kScript});
    EXPECT_EQ(with.out, "object object object object function function\n");
    EXPECT_EQ(with.err, "");
    EXPECT_EQ(with.status, 0);
    Result without = RunCorvane({"js", "-e", kScript});
    EXPECT_EQ(without.out, "undefined undefined undefined undefined undefined undefined\n");
    EXPECT_EQ(without.status, 0);
    Result failing = RunCorvane({"js", "--java", "-e", "getClass(1)"});
    EXPECT_EQ(failing.err, "-e:1: getClass expects a Java object argument\n");
    EXPECT_EQ(failing.status, 1);
}

TEST(JsCommand, AClassPathJoinedWithColonsIsRefused)
{
    Result r = RunCorvane({"js", "--java", "-classpath", "/tmp:/usr", "-e", "print('ran')"});
    EXPECT_EQ(r.err, "corvane js: entry /tmp:/usr joins host paths with ':'; class path entries are separated by ';'\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
}

TEST(JsCommand, TheLastVersionWins)
{
    Result r = RunCorvane({"js", "-v", "100", "-v", "120", "-e", "1 == '1'"});
    EXPECT_EQ(r.out, "false\n");
    r = RunCorvane({"js", "-v", "120", "-v", "100", "-e", "1 == '1'"});
    EXPECT_EQ(r.out, "true\n");
}

/* The embedding interface's 16-bit lengths bind no text the command runs:
 * a text past 65,535 characters compiles whole. */
TEST(JsCommand, ATextLongerThanSixtyFourThousandCharactersRuns)
{
    Result r = RunCorvane({"js", "-e", "var s = 1;" + std::string(70000, ' ') + "s + 1"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "2\n");
    EXPECT_EQ(r.status, 0);
}

/* A script file of many thousand lines, its bytecode and notes far past
 * 64 KB, compiles and runs whole. */
TEST(JsCommand, AScriptOfSixtyThousandLinesRuns)
{
    std::string text = "var total = 0; function add(x, y) { return x + y; }\n";
    long expected = 0;
    for (int i = 0; i < 60000; i++) {
        text += "total = add(total, " + std::to_string(i % 100) +
                "); if (total < 0) { print('negative'); }\n";
        expected += i % 100;
    }
    text += "print(total);\n";
    std::string f = WriteTemp("lines.js", text);
    Result r = RunCorvane({"js", f}, true);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, std::to_string(expected) + "\n");
    EXPECT_EQ(r.status, 0);
    unlink(f.c_str());
}

}  // namespace

namespace {

/* n copies of s. */
std::string Repeat(const std::string &s, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; i++)
        out += s;
    return out;
}

/* A script's literals are numbered with 16 bits: a file of 60,000
 * different names compiles and runs, each name keeping its own value; past
 * 65,536 literals it is "script too large". */
TEST(JsCommand, AScriptNamesAsManyLiteralsAsSixteenBitsNumber)
{
    struct Case {
        int names;  // distinct variable names
        const char *out;
        const char *err;
        int status;
    };
    const Case cases[] = {{32000, "ok\n", "", 0}, {60000, "ok\n", "", 0}, {70000, "", "script too large", 1}};
    for (const Case &c : cases) {
        std::string text;
        for (int i = 0; i < c.names; i++)
            text += "var n" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
        text += "print(n0 + n" + std::to_string(c.names - 1) + " == " + std::to_string(c.names - 1) +
                " && n12345 == 12345 ? 'ok' : 'wrong');\n";
        std::string f = WriteTemp("names.js", text);
        Result r = RunCorvane({"js", f}, true);
        EXPECT_EQ(r.out, c.out) << c.names;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.names << ": " << r.err;
        EXPECT_EQ(r.status, c.status) << c.names;
        unlink(f.c_str());
    }
}

}  // namespace

/* Whatever a file is, reading it ends with a report and status 2, or with
 * its text: no file is read past the longest text the command takes, none
 * hangs the command, none aborts it. */
TEST(JsCommand, InputsThatAreNoScriptAreRefusedWithAReason)
{
    std::string dir = ::testing::TempDir() + "dir_" + std::to_string(getpid());
    std::string fifo = ::testing::TempDir() + "fifo_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const size_t most = size_t{1} << 24;
    std::string huge = WriteTemp("huge.js", std::string(1 << 20, ' ') + ";");
    /* Three-byte characters: counted as characters, not bytes; one more
     * than the longest text is too long. */
    std::string euro = "\xe2\x82\xac";
    std::string longest = WriteTemp("longest.js", "//" + Repeat(euro, 70000));
    std::string over = WriteTemp("over.js", "//" + std::string(most - 1, 'x'));
    const std::string tooLong = ": longer than 16777216 characters\n";
    const struct {
        std::string file;
        std::string err;
        int status;
    } rows[] = {
        {"/dev/zero", "corvane: /dev/zero" + tooLong, 2},
        {huge, "", 0},
        {over, "corvane: " + over + tooLong, 2},
        {dir, "corvane: " + dir + ": Is a directory\n", 2},
        {fifo, "", 0},  // no writer: an empty script
        {longest, "", 0},
    };
    for (const auto &row : rows) {
        Result r = RunCorvane({"js", row.file, "-e", "print('ran')"});
        EXPECT_EQ(r.err, row.err) << row.file;
        EXPECT_EQ(r.status, row.status) << row.file;
        EXPECT_EQ(r.out, row.status == 0 ? "ran\n" : "") << row.file;
    }
    for (const std::string &f : {huge, longest, over, fifo})
        unlink(f.c_str());
    rmdir(dir.c_str());
}

/* A UTF-8 byte-order mark opens a file without being a character of it;
 * anywhere else it is one. */
TEST(JsCommand, AByteOrderMarkAtTheStartOfAFileIsSkipped)
{
    std::string marked = WriteTemp("bom.js", "\xef\xbb\xbfprint('a');\nnosuch\n");
    Result r = RunCorvane({"js", marked});
    EXPECT_EQ(r.out, "a\n");
    EXPECT_EQ(r.err, marked + ":2: nosuch is not defined\n");
    std::string twice = WriteTemp("bom2.js", "\xef\xbb\xbf\xef\xbb\xbfprint('a')\n");
    r = RunCorvane({"js", twice});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, twice + ":1: illegal character\n");
    unlink(marked.c_str());
    unlink(twice.c_str());
}

/* Every report of a running file carries its name and the line of the
 * script that made it, also when a native or the compiler makes it. */
TEST(JsCommand, ReportsOfARunningFileCarryItsPlace)
{
    const std::string big = "var s = 'x'; for (var i = 0; i < 15; i++) s += s;\n";
    const struct {
        std::string text;
        std::string err;
    } rows[] = {
        {"\nfunction f() { return f() }\nf()\n", ":2: too much recursion"},
        {big + "\ns.concat(s, s)\n", ":3: out of memory"},
        {big + "[s, s].join('')\n", ":2: out of memory"},
        {big + "s.replace(/x/g, 'yy')\n", ":2: out of memory"},
        {"var a = 1;\n\nnew RegExp('[ab')\n", ":3: unterminated character class [ab"},
        {"print('never');\nvar r = /[ab/;\n", ":2: unterminated character class [ab"},
        {"var a = [];\nfor (var i = 0; i < 1000; i++) a = [a];\na.toSource()\n",
         ":3: too much recursion"},
        {"var o = {};\nfor (var i = 0; i < 1000; i++) o = {p: o};\no.toSource()\n",
         ":3: too much recursion"},
        {"var a = [];\nfor (var i = 0; i < 1000; i++) a = [a];\n\nString(a)\n",
         ":4: too much recursion"},
        {"var x = 1;\neval('\\n\\nvar r = /(/')\n", ":4: unterminated parenthetical ("},
    };
    for (const auto &row : rows) {
        std::string f = WriteTemp("place.js", row.text);
        Result r = RunCorvane({"js", f});
        EXPECT_EQ(r.err, f + row.err + "\n") << row.text;
        EXPECT_EQ(r.status, 1) << row.text;
        unlink(f.c_str());
    }
}
