// The bytecode verifier over every class ecj made of our library, each
// parsed afresh (so no entry of its pool is resolved yet) and linked by
// hand to the others: all of them are accepted, without a word on the
// console (java/lang/Object's constructor starts with an initialised
// `this`).  The verifier's fixture table runs in the link tests, which
// have the real class lookup.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "jvcheck.h"
#include "jvhooks_fixture.h"

namespace {

TEST(Verifier, EveryClassOfTheLibraryIsAccepted) {
  namespace fs = std::filesystem;
  jvt::StartVM();
  jvt::ResetHooks();
  std::map<std::string, ClassHandle *> classes;
  const fs::path root = CV_JAVA_LIB_DIR;
  for (const auto &entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".class") continue;
    std::string name = fs::relative(entry.path(), root).replace_extension().generic_string();
    ClassHandle *h = nullptr;
    ASSERT_EQ(jvt::Parse(jvt::LibraryClass(name), &h), "") << name;
    AddBinClass(unhand_class(h));  // found by the fixture's class lookup
    classes[name] = h;
  }
  ASSERT_GT(classes.size(), 20u);
  for (auto &[name, h] : classes) {
    ClassBlock *cb = unhand_class(h);
    if (cb->super_name == nullptr) continue;
    ASSERT_EQ(classes.count(cb->super_name), 1u) << name;
    cb->superclass = classes[cb->super_name];
  }
  for (auto &[name, h] : classes) {
    jvt::TakeConsole();
    EXPECT_TRUE(VerifyClass(h)) << name;
    EXPECT_EQ(jvt::TakeConsole(), "") << name;
  }
  jvt::ResetHooks();
}

}  // namespace
