// `corvane prefs`: the README's session, run as it stands on a copy of
// examples/prefs, and the command's exit statuses.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "commandfolder.h"
#include "readmesession.h"

namespace {

// Runs a shell command in a folder with the build's programs first on the
// path: its standard output and error together, and its exit status.
std::string run(const std::string &folder, const std::string &command, int *status) {
  return RunInShell(folder, command, status);
}

// A preference file in each of its roles: the user file (after its header
// line), a config script, the lock file (sealed by preflock from lock.js).
struct Role {
  const char *option;
  const char *file;
  const char *head;  // what comes before the script in the file
};
const Role kRoles[] = {
    {"--user", "prefs.js", "// header\n"}, {"--config", "site.js", ""}, {"--lock", "lock.cfg", ""}};

class PrefsCommand : public CommandFolder {
 protected:
  // Writes `script` as the role's file and runs `corvane prefs` on it with
  // `actions`: the output and the exit status.
  std::string runInRole(const Role &r, const std::string &script, const std::string &actions,
                        int *status) {
    std::string command;
    if (std::string(r.option) == "--lock") {
      WriteFile("lock.js", std::string(r.head) + script);
      command = "preflock lock.js lock.cfg && ";
    } else {
      WriteFile(r.file, std::string(r.head) + script);
    }
    command += std::string("corvane prefs ") + r.option + " " + r.file + " " + actions;
    return run(root, command, status);
  }
};

TEST_F(PrefsCommand, TheReadmeSessionRunsAsShown) {
  std::vector<SessionStep> steps = ReadmeSession("prefs");
  ASSERT_GE(steps.size(), 8u);
  std::string copy = "cp " + std::string(CV_SOURCE_DIR) + "/examples/prefs/* " + root;
  ASSERT_EQ(std::system(copy.c_str()), 0);
  for (const SessionStep &s : steps) {
    int status;
    EXPECT_EQ(run(root, s.command, &status), s.output) << s.command;
  }
}

TEST_F(PrefsCommand, ExitStatusesTellFailuresAndBadCommandLines) {
  WriteFile("prefs.js", "// h\nuser_pref('a', 1);\n");
  struct Case {
    const char *command;
    int status;
  };
  const Case cases[] = {
      {"corvane prefs", 2},
      {"corvane prefs --user prefs.js", 2},
      {"corvane prefs --user", 2},
      {"corvane prefs --other x get a", 2},
      {"corvane prefs --user prefs.js get", 2},
      {"corvane prefs --user prefs.js set a 2 bogus save", 2},  // nothing runs
      {"corvane prefs --user prefs.js get nothing", 1},
      {"corvane prefs --user prefs.js set a text", 1},  // an integer preference
      {"corvane prefs --user prefs.js clear nothing", 1},
      {"corvane prefs --config none.js get a", 1},
      {"corvane prefs --user prefs.js set b 2147483648 set c -7 set d false save", 0},
  };
  for (const Case &c : cases) {
    int status;
    std::string out = run(root, c.command, &status);
    EXPECT_EQ(status, c.status) << c.command << "\n" << out;
  }
  EXPECT_EQ(ReadFile("prefs.js"),
            "// h\r\n// This is a generated file!  Do not edit.\r\n\r\n"
            "user_pref(\"a\", 1);\r\n"
            "user_pref(\"b\", \"2147483648\");\r\n"  // too large: a string
            "user_pref(\"c\", -7);\r\n"
            "user_pref(\"d\", false);\r\n");
}

// A preference script that never ends, as the user file, a config script
// or the sealed lock file, is stopped with a report naming it, and the run
// ends as it does for any other script error.
TEST_F(PrefsCommand, AnEndlessPreferenceScriptEndsAsAScriptError) {
  const char kAdmin[] =
      "box [Corvane -- JS Preference Warning] An error occurred reading the startup "
      "configuration file.  Please contact your administrator.\n\n";
  struct Outcome {
    const char *line;  // the loop's line as the report counts it
    const char *after; // what the run says after the report
  };
  const Outcome outcomes[] = {
      {"line 3",
       "box [Corvane - Warning] Error in preference file (prefs.js).  Default preferences will be "
       "used.  The file was kept as PREFS.BAK.\n"},
      {"line 2", "corvane prefs: config script site.js failed\n"},
      {"line 3", "corvane prefs: lock file lock.cfg failed\n"},
  };
  for (size_t k = 0; k < std::size(kRoles); ++k) {
    const Role &r = kRoles[k];
    int statuses[2];
    std::string outputs[2];
    const char *scripts[] = {"while (1);", "nosuch;"};
    for (int i = 0; i < 2; ++i) {
      outputs[i] = runInRole(r, std::string("PrefConfig.pref('x', 1);\n") + scripts[i] + "\n",
                             "children x", &statuses[i]);
      unlink(HostPath("PREFS.BAK").c_str());
    }
    EXPECT_EQ(outputs[0], std::string(kAdmin) + r.file + ", " + outcomes[k].line +
                              ": script stopped after 100000000 loop iterations. \n" +
                              outcomes[k].after)
        << r.option;
    EXPECT_EQ(statuses[0], statuses[1]) << r.option << "\n" << outputs[1];
  }
}

// Scripts that once crashed the store at start-up (a chain of objects far
// longer than any recursion could mark, watch points on the prototype and
// parent links) now run like any other script, in every role: the
// preference they set is there, with no box and a clean status.
TEST_F(PrefsCommand, HostileButValidPreferenceScriptsRunInEveryRole) {
  // Under collection stress each link marks the whole chain made so far, so
  // the stressed pass builds a short one; the plain pass builds the long
  // one, deeper than a recursive marker could follow.
  const std::string chain = std::getenv("JS_GC_STRESS") ? "5000" : "140000";
  const std::string bodies[] = {
      "var l = null; for (var i = 0; i < " + chain + "; i++) l = {n: l};\n",
      "var o = {}; o.watch('__proto__', function (i, a, n) { return n }); o.__proto__ = {};\n"
      "o.watch('__parent__', function (i, a, n) { return n }); o.__parent__ = this;\n",
  };
  for (const std::string &body : bodies) {
    for (const Role &r : kRoles) {
      int status;
      EXPECT_EQ(runInRole(r, body + "PrefConfig.pref('x.y', 7);\n", "get x.y", &status),
                "7\n")
          << r.option << ": " << body;
      EXPECT_EQ(status, 0) << r.option << ": " << body;
    }
  }
}

// A value too long for the file is refused; the others are saved.
TEST_F(PrefsCommand, AValueTooLongToSaveIsRefusedAndTheOthersSaved) {
  WriteFile("prefs.js", "// h\nuser_pref('a', 1);\n");
  int status;
  std::string out = run(root,
                        "corvane prefs --user prefs.js set long " + std::string(40000, 'x') +
                            " set wide " + std::string(20000, 'w') + " set b 2 save",
                        &status);
  EXPECT_EQ(out, "corvane prefs: long could not be set: too long to be saved\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ReadFile("prefs.js"), "// h\r\n// This is a generated file!  Do not edit.\r\n\r\n"
                                  "user_pref(\"a\", 1);\r\n"
                                  "user_pref(\"b\", 2);\r\n"
                                  "user_pref(\"wide\", \"" + std::string(20000, 'w') + "\");\r\n");
  out = run(root, "corvane prefs --user prefs.js get wide", &status);
  EXPECT_EQ(out, std::string(20000, 'w') + "\n");
}

// A save that runs out of room says so.
TEST_F(PrefsCommand, ASaveWithoutRoomSaysTheDiskIsFull) {
  WriteFile("prefs.js", "// h\nuser_pref('a', 1);\n");
  int status;
  std::string out = run(root,
                        "trap '' XFSZ; ulimit -f 1; corvane prefs --user prefs.js set b " +
                            std::string(2000, 'x') + " save",
                        &status);
  EXPECT_EQ(out, "corvane prefs: cannot write prefs.js: No space left on device\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ReadFile("prefs.js"), "// h\nuser_pref('a', 1);\n");
}

}  // namespace
