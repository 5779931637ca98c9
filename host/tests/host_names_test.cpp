// Host file names a user gives, used whole: a folder of ecj's output runs
// from the class path, inside or outside the working folder; the
// preference files keep their long names; a name that cannot be used
// whole is refused with its reason.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commandfolder.h"
#include "corvanerun.h"

namespace {

// Each test builds its files under `root`, runs the real command there or in another folder, and
// checks its output, error text and exit status together.
class HostNames : public CommandFolder {
 protected:
  // An empty `folder` means `root`, so a table row can leave it blank. CLASSPATH is handed over by
  // name apart from `env`; a case that wants one set puts it in `env`.
  CorvaneRun Run(const std::vector<std::string> &args, const std::vector<std::string> &env = {},
                 const std::string &folder = "") {
    return RunCorvaneIn(folder.empty() ? root : folder, args, CorvaneEnvironment({"CLASSPATH"}, env));
  }

  // Compiles `source` (Main.java) with ecj against the class library into
  // `out`, as a user compiles classes of their own.
  void Compile(const std::string &source, const std::string &out) {
    // Each call writes the same Main.java, so a test has one source at a time; `out` is what keeps
    // the classes apart from it.
    WriteFile("Main.java", source);
    // The shell splits this command at spaces, so `out` has to be a path without them.
    const std::string command = std::string(CV_ECJ_PROGRAM) + " -source 1.3 -target 1.1 -nowarn -bootclasspath " +
                                CV_JAVA_LIB_CLASSES + " -d " + out + " " + HostPath("Main.java");
    // A failing ASSERT leaves only this function, not the test that called it. The test goes on
    // and its later checks fail too, so the command is printed here to show the first cause.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
};

// Member, static member, local and anonymous classes: ecj writes
// Main$Inner.class, Main$1$Local.class, Main$1.class ..., whose names cut
// to 8.3 would be one another's or none.
constexpr char kInnerClasses[] = R"(public class Main {
  class Inner { String say() { return "member"; } }
  static class Nested { String say() { return "nested"; } }
  interface Sayer { String say(); }
  public static void main(String[] args) {
    class Local implements Sayer { public String say() { return "local"; } }
    Sayer anonymous = new Sayer() { public String say() { return "anonymous"; } };
    Sayer second = new Sayer() { public String say() { return "second"; } };
    System.out.println(new Main().new Inner().say() + " " + new Nested().say() + " " + new Local().say() + " "
                       + anonymous.say() + " " + second.say());
  }
}
)";

// The same classes are reached by eight routes, and each must print the same line. A route that
// cut a class name to 8.3 would fail to load at least one of the five helper classes.
TEST_F(HostNames, AFolderOfEcjOutputRunsFromTheClassPathInsideOrOutsideTheWorkingFolder) {
  Compile(kInnerClasses, HostPath("out"));
  struct stat st;
  // The runs below prove something only if ecj really wrote such names. Main$1$Local has 12
  // characters before the dot, over the 8 allowed; Main$2 has 6 and would fit, but its extension
  // "class" is longer than 3.
  ASSERT_EQ(stat(HostPath("out/Main$1$Local.class").c_str(), &st), 0);
  ASSERT_EQ(stat(HostPath("out/Main$2.class").c_str(), &st), 0);
  const std::string jar = "an-application-of-mine.jar";
  // zip runs inside `out` so that the entries sit at the top of the jar, as Main.class and not
  // out/Main.class, which would not match the class name Main. The ../ puts the jar beside the
  // folder.
  ASSERT_EQ(std::system(("cd " + HostPath("out") + " && zip -qr ../" + jar + " .").c_str()), 0);
  // mkdtemp writes the chosen name over the X's, so this must be a writable array; the table below
  // reads the finished path from it.
  char elsewhere[] = "/tmp/command-elsewhere-XXXXXX";
  ASSERT_NE(mkdtemp(elsewhere), nullptr);
  // The file holds the full path of `out` because it is read by a run whose working folder is
  // `elsewhere`, where a plain "out" would name nothing.
  WriteFile("run-my-application.args", "-classpath " + root + "/out\nMain\n");
  // In the second case C:\OUT must reach the host folder `out`: the drive stands for the working
  // folder, and the letter case differs. The fourth case sets no class path at all and relies on
  // the working folder being searched.
  const struct {
    const char *what;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string folder;
  } cases[] = {
      {"-classpath out", {"java", "-classpath", "out", "Main"}, {}, ""},
      {"a DOS path of the folder", {"java", "-classpath", "C:\\OUT", "Main"}, {}, ""},
      {"CLASSPATH", {"java", "Main"}, {"CLASSPATH=out"}, ""},
      {"the default class path in the folder itself", {"java", "Main"}, {}, root + "/out"},
      {"a long-named jar", {"java", "-classpath", jar, "Main"}, {}, ""},
      {"the folder from outside the working folder", {"java", "-classpath", root + "/out", "Main"}, {}, elsewhere},
      {"the jar from outside", {"java", "-classpath", root + "/" + jar, "Main"}, {}, elsewhere},
      {"an argument file from outside, naming the class path",
       {"java", "-argfile", root + "/run-my-application.args"},
       {},
       elsewhere},
  };
  for (const auto &c : cases) {
    const CorvaneRun r = Run(c.args, c.env, c.folder);
    EXPECT_EQ(r.err, "") << c.what;
    // The five words come from five separate class files, the last two from the two anonymous
    // classes, so a mix-up between Main$1 and Main$2 would show as well as a missing class.
    EXPECT_EQ(r.out, "member nested local anonymous second\r\n") << c.what;
    EXPECT_EQ(r.status, 0) << c.what;
  }
  rmdir(elsewhere);
}

// A program's own java.io.File calls keep DOS's names: in the working
// folder a long name is cut to 8.3, as on the system of its day.
TEST_F(HostNames, AProgramsOwnFileCallsKeepDosNames) {
  // The program opens, closes and then looks up the same long name. That exists() is true shows
  // only that both calls agree on a name; the host-side read at the end shows which one.
  Compile(R"(import java.io.*;
public class Main {
  public static void main(String[] args) throws IOException {
    FileOutputStream out = new FileOutputStream(args[0]);
    out.write('x');
    out.close();
    System.out.println(new File(args[0]).exists());
  }
})",
          HostPath("out"));
  // Two rules meet in one run: the class path is used whole by the host, while the last argument
  // reaches the program as plain text and is cut only when its own File calls use it.
  const CorvaneRun r = Run({"java", "-classpath", "out", "Main", "long-file-name.txt"});
  EXPECT_EQ(r.out, "true\r\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // "long-file-name" keeps its first eight characters, "long-fil", and the three-letter extension
  // stays.
  EXPECT_EQ(ReadFile("long-fil.txt"), "x");
}

// Names that cannot be used whole are refused before anything runs, each
// naming itself and why.
TEST_F(HostNames, ANameDosWouldReadAsAnotherIsRefused) {
  // The decoy: abcdefghi.jar loses its ninth letter when cut and becomes this file, which exists.
  // Without it, the message could not tell of another file.
  WriteFile("abcdefgh.jar", "not this one");
  // The second decoy, for settings-old.js, whose first eight characters are "settings".
  WriteFile("settings.js", "");
  // `lib` exists so that in CLASSPATH=lib;abcdefghi.jar only the second entry is at fault, and the
  // message must pick that one out.
  mkdir(HostPath("lib").c_str(), 0755);
  // Files to be read must exist themselves, so their message says what the cut name would have
  // hit. Files to be written, the screen and the saved preferences, may be new, so there only the
  // missing folder is the reason.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string err;
    int status;
  } cases[] = {
      {{"java", "-classpath", "abcdefghi.jar", "Main"},
       {},
       "corvane java: -classpath: entry abcdefghi.jar names no such file or folder (cut to 8.3 it would be "
       "C:\\abcdefgh.jar, which is another file)\n",
       1},
      {{"java", "Main"},
       {"CLASSPATH=lib;abcdefghi.jar"},
       "corvane java: CLASSPATH: entry abcdefghi.jar names no such file or folder (cut to 8.3 it would be "
       "C:\\abcdefgh.jar, which is another file)\n",
       1},
      {{"java", "-argfile", "abcdefghi.jar"},
       {},
       "corvane java: argument file abcdefghi.jar names no such file or folder (cut to 8.3 it would be "
       "C:\\abcdefgh.jar, which is another file)\n",
       1},
      {{"java", "Main"},
       {"CORVANE_SCREEN=no-such-folder/screen.png"},
       "corvane java: CORVANE_SCREEN: cannot write the screen to no-such-folder/screen.png: its folder does not "
       "exist\n",
       1},
      {{"prefs", "--user", "no-such-folder/my-preferences.js", "save"},
       {},
       "corvane prefs: --user no-such-folder/my-preferences.js cannot be used: its folder no-such-folder does "
       "not exist\n",
       1},
      {{"prefs", "--config", "abcdefghi.jar", "list"},
       {},
       "corvane prefs: --config abcdefghi.jar cannot be used: no such file or folder (cut to 8.3 it would be "
       "C:\\abcdefgh.jar, which is another file)\n",
       1},
      {{"prefs", "--lock", "settings-old.js", "list"},
       {},
       "corvane prefs: --lock settings-old.js cannot be used: no such file or folder (cut to 8.3 it would be "
       "C:\\settings.js, which is another file)\n",
       1},
  };
  for (const auto &c : cases) {
    const CorvaneRun r = Run(c.args, c.env);
    // Only the first line of the error text is compared, newline included. With no newline, find
    // gives npos, npos + 1 is 0, and the empty result fails against the expected text.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err) << c.args[1] << " " << c.args[2];
    EXPECT_EQ(r.status, c.status) << c.args[1] << " " << c.args[2];
  }
  EXPECT_EQ(ReadFile("abcdefgh.jar"), "not this one");
}

// `corvane prefs --user my-preferences.js ... save` reads and writes that
// file, from the working folder or elsewhere, and save-as a long name too.
TEST_F(HostNames, PreferenceFilesKeepTheirLongNames) {
  WriteFile("my-preferences.js", "// Corvane User Preferences\nuser_pref(\"browser.startup.homepage\", \"http://first.example/\");\n");
  mkdir(HostPath("a folder of mine").c_str(), 0755);
  WriteFile("a folder of mine/site-configuration.js", "with (PrefConfig) { pref(\"site.name\", \"corvane\"); }\n");
  // The words after the options are carried out in order: both gets print before the set, so the
  // output shows first.example while the saved file holds second.example.
  const CorvaneRun r = Run({"prefs", "--user", "my-preferences.js", "--config",
                            root + "/a folder of mine/site-configuration.js", "get", "browser.startup.homepage",
                            "get", "site.name", "set", "browser.startup.homepage", "http://second.example/", "save",
                            "save-as", "a folder of mine/another-copy.js"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "http://first.example/\ncorvane\n");
  EXPECT_EQ(r.status, 0);
  const std::string saved = ReadFile("my-preferences.js");
  EXPECT_NE(saved.find("user_pref(\"browser.startup.homepage\", \"http://second.example/\");"), std::string::npos)
      << saved;
  // Nothing changes between save and save-as, so the two files must be equal to the last byte.
  EXPECT_EQ(ReadFile("a folder of mine/another-copy.js"), saved);
  struct stat st;
  // "my-preferences" cut to eight characters is "my-prefe"; a file of that name would mean that
  // some step wrote through the short name.
  EXPECT_NE(stat(HostPath("my-prefe.js").c_str(), &st), 0) << "no 8.3 file beside it";
  // Here the --user file does not exist yet, which is allowed because its folder does. Running
  // from "/" shows that the full path alone decides where it is written.
  const CorvaneRun fresh = Run({"prefs", "--user", root + "/a folder of mine/new-preferences.js", "set",
                                "a.b", "1", "save"},
                               {}, "/");
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  // The value 1 is written as a number, without the quotes that the homepage text gets above.
  EXPECT_NE(ReadFile("a folder of mine/new-preferences.js").find("user_pref(\"a.b\", 1);"), std::string::npos);
}

}  // namespace
