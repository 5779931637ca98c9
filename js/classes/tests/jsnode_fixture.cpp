/*
 * jsnode_fixture.cpp: running the Node.js checkers of the class tables
 * (jsnode.h).
 */
#include "jsnode.h"

#include <stdio.h>
#include <stdlib.h>

#include <gtest/gtest.h>

// Runs Node.js through the shell and judges a checker script by its exit status and printed
// summary. Tests ask js_test_have_node first, because the other function counts a missing node as
// a failure.
bool js_test_have_node()
{
    return system("node --version >/dev/null 2>&1") == 0;
}

void js_test_expect_node_agrees(const char *checker, const std::vector<std::string> &files,
                                bool requireCases)
{
    std::string dir = CV_SOURCE_DIR "/js/classes/tests/";
    std::string cmd = "node " + dir + checker;
    for (const std::string &file : files)
        cmd += " " + dir + file;
    // Error output joins the captured text, so a failure message shows it.
    cmd += " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    int status = pclose(p);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(" 0 disagreements"), std::string::npos) << out;
    if (requireCases) {
        // Searching back from position 0 tests only the start, so "10 cases" passes.
        EXPECT_NE(out.rfind("0 cases", 0), 0u) << out;  // the tables still hold such cases
    }
}
