// Cross-check against Node.js, run as a black box when it is installed:
// the cases where this engine follows the common standard (getters,
// setters, Date.UTC, the GMT text, Date.parse of the usual forms and the
// exact Math functions), under fixed zones that both read from "TZ".
#include "jsdatetest.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <cvtest/needs.h>

namespace {

// One check: the expression for Node, and how this engine computes it.
struct NodeCase {
    // RunNode wraps this text in console.log(String(...)), so it must be a single expression
    // without a semicolon.
    std::string js;
    // Runs only when the test compares results, after Cases has returned, so the lambdas capture
    // their loop values by copy.
    std::function<jsval()> ours;
};

std::string Quote(const std::string &s)
{
    // Escapes only quotes and backslashes, which is enough for one-line texts; a line break in the
    // input would end the script's string literal early.
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            q += '\\';
        q += c;
    }
    return q + "\"";
}

std::string Number(jsdouble d)
{
    // NaN and the infinities are handled first because printf would write them as nan and inf,
    // which are not JavaScript names.
    if (isnan(d))
        return "NaN";
    if (isinf(d))
        return d > 0 ? "Infinity" : "-Infinity";
    char buf[40];
    // Seventeen significant digits bring a double back exactly, so Node starts from the same
    // number as this engine.
    snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
}

std::string Args(const std::vector<jsdouble> &args)
{
    // An empty list gives an empty string, so the finished call has no arguments; {2000, 1, 29}
    // gives 2000,1,29.
    std::string s;
    for (size_t i = 0; i < args.size(); i++)
        s += (i ? "," : "") + Number(args[i]);
    return s;
}

// Node's String() of each expression, one line each; false when Node
// could not run the script.
bool RunNode(const std::vector<NodeCase> &cases, std::vector<std::string> *lines)
{
    // mkstemp replaces the X characters in place, so this has to be a writable array.
    char path[] = "/tmp/corvane-date-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return false;
    std::string script;
    for (const auto &c : cases)
        script += "console.log(String(" + c.js + "));\n";
    // A short write counts as failure: Node is then not started, but the file is still closed and
    // removed.
    bool written = write(fd, script.data(), script.size()) == (ssize_t)script.size();
    close(fd);
    // The child process inherits the environment, so Node sees the TZ value in force at this
    // moment.
    FILE *out = written ? popen(("node " + std::string(path)).c_str(), "r") : nullptr;
    if (out) {
        char line[256];
        // fgets takes at most 255 characters at a time. A longer line would become two entries and
        // upset the count that the test checks.
        while (fgets(line, sizeof line, out)) {
            std::string s(line);
            if (!s.empty() && s.back() == '\n')
                s.pop_back();
            lines->push_back(s);
        }
        // From here on the flag also holds Node's exit status, so a script that stops with an
        // exception gives false even if some lines were read.
        written = pclose(out) == 0;
    }
    unlink(path);
    return out && written;
}

}  // namespace

class DateNodeTest : public DateTest {
protected:
    jsval Result(JSObject *obj, const char *method, const std::vector<jsdouble> &args)
    {
        std::vector<jsval> argv;
        for (jsdouble d : args)
            argv.push_back(N(d));
        // A failed call is recorded as a test failure but does not stop the run; unless the call
        // stored something, the result stays undefined.
        jsval rval = JSVAL_VOID;
        EXPECT_TRUE(Call(obj, method, argv, &rval)) << method;
        return rval;
    }
    std::vector<NodeCase> Cases();
};

std::vector<NodeCase> DateNodeTest::Cases()
{
    std::vector<NodeCase> cases;
    const jsdouble times[] = {
        0, -1, 819898200000, 962452800000, 946647000000, 8.64e15, -8.64e15, 1e12 + 123,
        -62198755200000, -12219292800000, 4102444800000 - 1, 253402300799999, 951782400000,
    };
    const char *getters[] = {
        "getTime", "getTimezoneOffset", "getYear", "getFullYear", "getUTCFullYear", "getMonth",
        "getUTCMonth", "getDate", "getUTCDate", "getDay", "getUTCDay", "getHours",
        "getUTCHours", "getMinutes", "getUTCMinutes", "getSeconds", "getUTCSeconds",
        "getMilliseconds", "getUTCMilliseconds", "toUTCString", "toGMTString",
    };
    for (jsdouble t : times)
        for (const char *g : getters)
            cases.push_back({"new Date(" + Number(t) + ")." + g + "()",
                             [this, t, g] { return Result(At(t), g, {}); }});

    // Omitted and oversized arguments are both here. For example, 25, 61, 61, 1001 for setUTCHours
    // carries to 02:02:02.001 on the next day, and setHours without arguments gives NaN.
    const struct {
        const char *setter;
        std::vector<jsdouble> args;
    } setters[] = {
        {"setMilliseconds", {250}},    {"setUTCSeconds", {10, 5}},
        {"setMinutes", {45}},          {"setUTCMinutes", {0, 30, 500}},
        {"setHours", {0}},             {"setUTCHours", {25, 61, 61, 1001}},
        {"setHours", {}},              {"setDate", {0}},
        {"setUTCDate", {366}},         {"setMonth", {1}},
        {"setUTCMonth", {13, 31}},     {"setFullYear", {2000, 1, 29}},
        {"setUTCFullYear", {-5}},      {"setYear", {95}},
        {"setYear", {2005}},           {"setTime", {1.9}},
        {"setTime", {8.64e15 + 1}},    {"setUTCHours", {NAN}},
    };
    const jsdouble starts[] = {819898200000, 791510400000 + 3600000, NAN, -1};
    // At makes a fresh date for each pair, so one setter's result does not feed the next.
    for (jsdouble t : starts)
        for (const auto &s : setters)
            cases.push_back({"new Date(" + Number(t) + ")." + s.setter + "(" + Args(s.args) + ")",
                             [this, t, s] { return Result(At(t), s.setter, s.args); }});
    // With the year alone, month and date come from the starting time, or from +0 when that time
    // is NaN. The table above passes setFullYear three arguments.
    for (jsdouble t : starts)
        cases.push_back({"new Date(" + Number(t) + ").setFullYear(1999)",
                         [this, t] { return Result(At(t), "setFullYear", {1999}); }});

    // 13 September 275760 is the last valid moment, 8.64e15, and one millisecond more gives NaN.
    // Fractions are cut off, so 2000.9, 0.5, 1.9 means 1 January 2000.
    const std::vector<jsdouble> utcArgs[] = {
        {1970, 0, 1}, {2000, 0, 1, 0, 0, 0, 0.5}, {95, 11, 25, 13, 30}, {2000}, {1e20},
        {275760, 8, 13}, {275760, 8, 13, 0, 0, 0, 1}, {2000.9, 0.5, 1.9}, {-271821, 3, 20},
    };
    for (const auto &args : utcArgs)
        cases.push_back({"Date.UTC(" + Args(args) + ")",
                         [this, args] {
                             std::vector<jsval> argv;
                             for (jsdouble d : args)
                                 argv.push_back(N(d));
                             jsval rval = JSVAL_VOID;
                             EXPECT_TRUE(Call(ctor, "UTC", argv, &rval));
                             return rval;
                         }});

    // These fields are local time. Year 99 means 1999 but 100 stays 100, and 31 December 1999 at
    // hour 25 becomes 1 January 2000 at 01:00.
    const std::vector<jsdouble> ctorArgs[] = {
        {2000, 5, 15, 12, 30}, {99, 0, 1}, {100, 0, 1}, {2000, 12, 1}, {2000, -1, 31, 25},
        {1960, 6, 1}, {2040, 6, 1, 12},
    };
    for (const auto &args : ctorArgs)
        cases.push_back({"new Date(" + Args(args) + ").getTime()",
                         [this, args] {
                             std::vector<jsval> argv;
                             for (jsdouble d : args)
                                 argv.push_back(N(d));
                             return Result(New(argv), "getTime", {});
                         }});

    // Texts that name no zone are read as local time, so their expected values change with each
    // zone of the test. 5 January 1996 was a Friday, so the row that says Wednesday checks how a
    // wrong weekday is treated.
    static const char *const texts[] = {
        "Mon, 25 Dec 1995 13:30:00 GMT",
        "Mon, 25 Dec 1995 13:30:00 GMT+0430",
        "Mon, 25 Dec 1995 13:30:00 GMT-3:30",
        "Aug 9, 1995",
        "12/25/95",
        "1/2/69",
        "Thu Jan 01 00:00:00 GMT-0800 (PST) 1970",
        "10:00 pm 1/1/1990",
        "Sept 5 1996",
        "25 Dec 1995 GMT EST",
        "25 Dec 1995 12:30:45 GMT+01",
        "12/25/1995 10:00 PM",
        "Mon Dec 25 05:30:00 GMT-0800 (PST) 1995",
        "25 Dec 1995 12:00 GMT+0:30",
        "25 Dec 1995 12:00 GMT-0:30",
        "5 Jan 1996 EDT",
        "Jan 2 70",
        "Wednesday, 5 Jan 1996 23:59:59",
    };
    for (const char *text : texts)
        cases.push_back({"Date.parse(" + Quote(text) + ")",
                         [this, text] {
                             jsval rval = JSVAL_VOID;
                             EXPECT_TRUE(Call(ctor, "parse", {Str(text)}, &rval));
                             return rval;
                         }});

    // Halves round upwards: 2.5 gives 3 and -2.5 gives -2. Rounding -0.6 gives -0, which both
    // sides must print as 0.
    const struct {
        const char *fn;
        std::vector<jsdouble> args;
    } maths[] = {
        {"floor", {-1.5}}, {"floor", {2.7}},  {"ceil", {1.2}},    {"ceil", {-1.8}},
        {"round", {2.5}},  {"round", {-2.5}}, {"round", {-0.6}},  {"round", {1e16}},
        {"abs", {-2}},     {"sqrt", {2}},     {"sqrt", {-1}},     {"pow", {2, 10}},
        {"pow", {2, 0.5}}, {"max", {2, 7}},   {"min", {2, 7}},    {"atan2", {1, 0}},
    };
    for (const auto &m : maths)
        cases.push_back({std::string("Math.") + m.fn + "(" + Args(m.args) + ")",
                         [this, m] { return Result(math, m.fn, m.args); }});
    return cases;
}

TEST_F(DateNodeTest, AgreesWithNodeUnderFixedZones)
{
    CVTEST_NEEDS(system("node --version > /dev/null 2>&1") == 0, "node");
    // A POSIX zone counts hours west of Greenwich, so EST5 is five hours behind GMT and JST-9 nine
    // ahead. Neither names a daylight saving rule, so the offset is the same at every date.
    for (const char *zone : {kUTC, "EST5", "JST-9"}) {
        Zone(zone);
        std::vector<NodeCase> cases = Cases();
        std::vector<std::string> lines;
        ASSERT_TRUE(RunNode(cases, &lines)) << zone;
        // Results are paired with cases by position, so one lost or extra line would shift the
        // pairs after it; the counts must match first.
        ASSERT_EQ(lines.size(), cases.size()) << zone;
        for (size_t i = 0; i < cases.size(); i++)
            EXPECT_EQ(js_test_text(cx, cases[i].ours()), lines[i]) << zone << ": " << cases[i].js;
    }
}
