// The "// standard" cases of the RegExp and String pattern-method script
// tables against Node.js itself, when it is installed (the tables run
// through `corvane js` in the shell-table test).
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

TEST(RegExpClassNodeTest, StandardCasesAgreeWithNode)
{
    if (system("node --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "node is not installed";
    std::string dir = CV_SOURCE_DIR "/js/classes/tests/";
    std::string cmd = "node " + dir + "jsstdclass_node.js " + dir + "scripts/regexp.txt " + dir +
                      "scripts/strpat.txt 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    int status = pclose(p);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(" 0 disagreements"), std::string::npos) << out;
    EXPECT_NE(out.rfind("0 cases", 0), 0u) << out;  // the tables still hold such cases
}
