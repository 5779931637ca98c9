// The "// standard" cases of the class script tables against Node.js
// itself, when it is installed (the tables run through `corvane js` in the
// shell-table test): String and Array, then RegExp and the String pattern
// methods, then the number conversions and Math.
#include "jsnode.h"

#include <gtest/gtest.h>
#include <cvtest/needs.h>

TEST(StdClassNodeTest, StandardCasesAgreeWithNode)
{
    CVTEST_NEEDS(js_test_have_node(), "node");
    js_test_expect_node_agrees("jsstdclass_node.js", {"scripts/string.txt", "scripts/array.txt"},
                               true);
}

TEST(RegExpClassNodeTest, StandardCasesAgreeWithNode)
{
    CVTEST_NEEDS(js_test_have_node(), "node");
    js_test_expect_node_agrees("jsstdclass_node.js", {"scripts/regexp.txt", "scripts/strpat.txt"},
                               true);
}

TEST(NumberNodeTest, StandardCasesAgreeWithNode)
{
    CVTEST_NEEDS(js_test_have_node(), "node");
    js_test_expect_node_agrees("jsstdclass_node.js", {"scripts/number.txt"}, true);
}
