// Our class library is compiled against itself only: nothing of a system
// JDK's library is visible to ecj.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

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
