// prefswindow_fixture.h: the folder `corvane prefs-window` tests run in:
// a shell fixture, a script run over the user file, the saved lines and
// the store's answers read back.
#ifndef HOST_TESTS_PREFSWINDOW_FIXTURE_H
#define HOST_TESTS_PREFSWINDOW_FIXTURE_H

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "commandfolder.h"
#include "readmesession.h"

inline constexpr const char *kPrefsHeader = "// Corvane User Preferences\n";

class PrefsWindow : public CommandFolder {
 protected:
  int status = -1;
  std::string out;

  void SetUp() override {
    CommandFolder::SetUp();
    WriteFile("shell.txt", "current-page http://www.corvane.example/today\n");
  }
  // Runs the window with the script over the user file (written first
  // when given), the options after.
  std::string run(const std::string &script, const std::string &options = "") {
    WriteFile("script.txt", script);
    out = RunInShell(root, "corvane prefs-window --user prefs.js --shell shell.txt --script script.txt --log log.txt " + options,
                     &status);
    return out;
  }
  void user(const std::string &lines) { WriteFile("prefs.js", kPrefsHeader + lines); }
  // The user_pref lines of the user file, in its order.
  std::vector<std::string> savedAll() {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile("prefs.js"));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("user_pref(", 0) == 0) lines.push_back(line.substr(0, line.find_last_not_of("\r") + 1));
    return lines;
  }
  // The same without the three the Appearance page, shown first in every
  // window, writes at each OK.
  std::vector<std::string> saved() {
    std::vector<std::string> lines;
    for (const std::string &line : savedAll())
      if (line.find("\"browser.chrome.button_style\"") == std::string::npos &&
          line.find("\"general.startup.browser\"") == std::string::npos &&
          line.find("\"general.startup.driftmere\"") == std::string::npos)
        lines.push_back(line);
    return lines;
  }
  // Seals the lock file's lines into lock.cfg, for --lock lock.cfg.
  void lock(const std::string &lines) {
    WriteFile("lock.js", lines);
    int s = 0;
    RunInShell(root, "preflock lock.js lock.cfg", &s);
    ASSERT_EQ(s, 0);
  }
  // Each script, run under lock.cfg, fails (status 1) and says `why`.
  void expectRefusedUnderLock(std::initializer_list<const char *> scripts, const std::string &why,
                              const std::string &context = "") {
    for (const char *script : scripts) {
      run(script, "--lock lock.cfg");
      EXPECT_EQ(status, 1) << context << script;
      EXPECT_NE(out.find(why), std::string::npos) << context << script << out;
    }
  }
  std::string get(const std::string &name) {
    int s = 0;
    std::string value = RunInShell(root, "corvane prefs --user prefs.js get " + name, &s);
    return value.substr(0, value.find('\n'));
  }
};


#endif
