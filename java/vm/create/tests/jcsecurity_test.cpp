// The security manager's stack inquiries as Java code sees them in a
// created VM: ecj programs (sd/*) that ask with only system classes on
// the stack or through a class that a class loader written in Java
// defined (sdl.Loaded, kept out of the class path), with the browser's
// applet manager stood in to trust a class by its principals.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "link/jvfind.h"
#include "jvhooks.h"
#include "beanvm16/jvstring.h"
#include "create_fixture.h"

using namespace ct;

namespace {

ClassHandle *security() { return SystemClass("sd/Security"); }


std::string Text(int32 result) {
  EXPECT_EQ(PendingClass(Env()), "");
  return StringText(reinterpret_cast<JHandle *>(result));
}

// Defines sdl.Loaded through the Java loader once per process.
void LoadThroughJavaLoader() {
  if (*static_cast<HObject **>(FindStaticFieldAddress(security(), "probe")) != nullptr) return;
  std::ifstream in(std::string(CV_BINARY_DIR) + "/java/createfix/fix/sdl/Loaded.class", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  HArray *array = makeJavaByteArray(bytes.data(), static_cast<int32>(bytes.size()));
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(Text(execute_java_static_method(Env(), security(), "load", "([B)Ljava/lang/String;", array)), "sdl.Loaded");
}

// sd.Security.direct or viaLoader (what, name, n).
std::string Ask(const char *route, const char *what, const char *name = "", int32 n = 0) {
  return Text(execute_java_static_method(Env(), security(), route,
                                         "(Ljava/lang/String;Ljava/lang/String;I)Ljava/lang/String;",
                                         makeJavaStringUTF(what), makeJavaStringUTF(name), n));
}

// Gives sdl.Loaded the principals held in the named static array of
// sd.Security (null clears them), as the host does for a signed class.
void GiveLoadedPrincipals(const char *which) {
  auto *loaded = *static_cast<ClassHandle **>(FindStaticFieldAddress(security(), "loadedClass"));
  ASSERT_NE(loaded, nullptr);
  unhand_class(loaded)->principals =
      which != nullptr ? *static_cast<HArray **>(FindStaticFieldAddress(security(), which)) : nullptr;
}

struct Case {
  const char *what, *name;
  int32 n;
  const char *expected;
};

void ExpectAll(const char *route, const Case *begin, const Case *end) {
  for (const Case *c = begin; c != end; ++c)
    EXPECT_EQ(Ask(route, c->what, c->name, c->n), c->expected) << route << " " << c->what << " " << c->name << " " << c->n;
}

}  // namespace

TEST(SecurityManagerNatives, WithOnlySystemClassesNoLoaderIsFound) {
  // At the natives: the manager's own method (depth 0 for the inquiries
  // SecurityManager wraps, its wrapper 1), ask 2, direct 3.
  const Case cases[] = {
      {"context", "", 0, "sd.Manager sd.Security sd.Security"},
      {"loaderDepth", "", 0, "-1"},
      {"loader", "", 0, "null"},
      {"loaded", "", 0, "null"},
      {"loaderAt", "", 0, "false"},
      {"depth", "sd.Security", 0, "2"},
      {"depth", "sd.Manager", 0, "1"},
      {"depth", "java.lang.SecurityManager", 0, "0"},
      // Dots become slashes; the whole name must match.
      {"depth", "sd/Security", 0, "2"},
      {"depth", "sd.Securit", 0, "-1"},
      {"depth", "sd.SecurityX", 0, "-1"},
      {"depth", "no.such.Class", 0, "-1"},
      {"depth", "", 0, "-1"},
  };
  ExpectAll("direct", std::begin(cases), std::end(cases));
}

TEST(SecurityManagerNatives, AClassOfAJavaLoaderIsFoundAtItsDepth) {
  LoadThroughJavaLoader();
  GiveLoadedPrincipals(nullptr);
  // ask 2, sdl.Loaded.probe 3, viaLoader 4.
  const Case cases[] = {
      {"context", "", 0, "sd.Manager sd.Security sdl.Loaded sd.Security"},
      {"loaderDepth", "", 0, "3"},
      {"loader", "", 0, "the test loader"},
      {"loaded", "", 0, "sdl.Loaded"},
      {"depth", "sdl.Loaded", 0, "3"},
      {"depth", "sd.Security", 0, "2"},
      {"loaderAt", "", 3, "true"},
      {"loaderAt", "", 2, "false"},
      {"loaderAt", "", 4, "false"},
      {"loaderAt", "", -1, "false"},
      // Beyond the deepest frame.
      {"loaderAt", "", 1000, "false"},
  };
  ExpectAll("viaLoader", std::begin(cases), std::end(cases));
}

TEST(SecurityManagerNatives, ATrustedClassCountsAsASystemOneExceptForTheLoadedClass) {
  LoadThroughJavaLoader();
  ASSERT_EQ(Text(execute_java_static_method(Env(), security(), "installApplet", "()Ljava/lang/String;")), "installed");
  GiveLoadedPrincipals("trusted");
  const Case trusted[] = {
      {"loaderDepth", "", 0, "-1"},
      {"loader", "", 0, "null"},
      {"loaded", "", 0, "sdl.Loaded"},
      {"loaderAt", "", 3, "true"},
  };
  ExpectAll("viaLoader", std::begin(trusted), std::end(trusted));
  // Principals the manager does not accept leave the class untrusted.
  GiveLoadedPrincipals("untrusted");
  const Case untrusted[] = {
      {"loaderDepth", "", 0, "3"},
      {"loader", "", 0, "the test loader"},
  };
  ExpectAll("viaLoader", std::begin(untrusted), std::end(untrusted));
  GiveLoadedPrincipals(nullptr);
}

TEST(SecurityManagerNatives, ScopePermissionNeedsAFrameThatDeep) {
  LoadThroughJavaLoader();
  const Case cases[] = {
      {"scope", "annotation", 0, "set"},
      {"scope", "annotation", 3, "set"},
      {"scope", "annotation", 4, "set"},
      {"scope", "annotation", 5, "java.lang.SecurityException: setScopePermission is restricted"},
      {"scope", "annotation", 1000, "java.lang.SecurityException: setScopePermission is restricted"},
  };
  ExpectAll("viaLoader", std::begin(cases), std::end(cases));
}

TEST(SecurityManagerNatives, AManagerWhoseConstructorNeverRanGivesNoContext) {
  HObject *unconstructed = ObjectAlloc(SystemClass("sd/Manager"));
  ASSERT_NE(unconstructed, nullptr);
  EXPECT_EQ(Text(execute_java_static_method(Env(), security(), "contextOf", "(Lsd/Manager;)Ljava/lang/String;",
                                            unconstructed)),
            "java.lang.SecurityException: Attempted use of uninitialized Security Manager");
}

TEST(SecurityManagerNatives, DeepStacksAndLongNamesAreWalkedWhole) {
  const std::string longName = "sd." + std::string(300, 'S');
  const struct {
    int32 frames;
    std::string absent, expected;
  } cases[] = {
      // contextLength's frame and n + 1 of deep; deep at depth 2.
      {0, "sd.Nothing", "2 2 -1"},
      {3000, "sd.Nothing", "3002 2 -1"},
      // Names longer than any buffer are compared whole, without a fault.
      {10, longName, "12 2 -1"},
      {10, "sd." + std::string(120, 'S'), "12 2 -1"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Text(execute_java_static_method(Env(), security(), "deep", "(ILjava/lang/String;)Ljava/lang/String;",
                                              c.frames, makeJavaStringUTF(c.absent.c_str()))),
              c.expected)
        << c.frames;
  }
}
