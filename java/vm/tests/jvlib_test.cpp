// Our class library is compiled against itself only: nothing of a system
// JDK's library is visible to ecj; its generated sources are fresh.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "cvtest/needs.h"

TEST(ClassLibrary, CompilesAgainstItselfOnly) {
  std::string dir = testing::TempDir() + "jvlib_" + std::to_string(getpid());
  ASSERT_EQ(system(("mkdir -p " + dir + "/out").c_str()), 0);
  std::ofstream(dir + "/Probe.java") << "public class Probe { java.applet.Applet a; String s = \"x\"; }\n";
  std::ofstream(dir + "/Plain.java") << "public class Plain { String s = \"x\".concat(\"y\"); }\n";
  std::string ecj = "ecj -source 1.3 -target 1.1 -bootclasspath " CV_SOURCE_DIR "/java/lib -d " + dir + "/out ";
  // A class outside our library is not found...
  EXPECT_NE(system((ecj + dir + "/Probe.java >" + dir + "/log 2>&1").c_str()), 0);
  std::ifstream log(dir + "/log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("java.applet cannot be resolved"), std::string::npos) << text;
  // ...while one that uses only our library compiles to 45.3.
  ASSERT_EQ(system((ecj + dir + "/Plain.java >/dev/null 2>&1").c_str()), 0) << "needs ecj (tools/setup)";
  std::ifstream cls(dir + "/out/Plain.class", std::ios::binary);
  unsigned char head[8] = {};
  cls.read(reinterpret_cast<char *>(head), 8);
  EXPECT_EQ(head[5], 3);
  EXPECT_EQ(head[7], 45);
  EXPECT_EQ(system(("rm -rf " + dir).c_str()), 0);
}

namespace {

std::string Slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// Character's tables are what java/lib/gen/chargen.py makes from the
// installed character database, and Converters.java what sbcsgen.py makes.
TEST(ClassLibrary, GeneratedSourcesMatchTheirGenerators) {
  CVTEST_NEEDS(std::ifstream("/usr/share/unicode/UnicodeData.txt") && system("python3 --version >/dev/null 2>&1") == 0,
               "the Unicode character database (unicode-data) and python3");
  const std::string dir = testing::TempDir() + "jvlibgen_" + std::to_string(getpid());
  ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
  const std::string src = CV_SOURCE_DIR;
  ASSERT_EQ(system(("python3 " + src + "/java/lib/gen/chargen.py /usr/share/unicode " + dir + "/CharacterData.java").c_str()), 0);
  const std::string committed = Slurp(src + "/java/lib/java/lang/CharacterData.java");
  ASSERT_FALSE(committed.empty());
  EXPECT_TRUE(committed == Slurp(dir + "/CharacterData.java")) << "run java/lib/gen/chargen.py";
  const std::string converters = "python3 -c \"import sys; sys.path.insert(0, '" + src +
                                 "/java/lib/gen'); import sbcsgen; sbcsgen.write_converters('" + dir + "')\"";
  ASSERT_EQ(system(converters.c_str()), 0);
  EXPECT_TRUE(Slurp(src + "/java/lib/basis/io/Converters.java") == Slurp(dir + "/Converters.java"))
      << "run java/lib/gen/sbcsgen.py";
  EXPECT_EQ(system(("rm -rf " + dir).c_str()), 0);
}
