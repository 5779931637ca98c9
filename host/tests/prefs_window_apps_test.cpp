// `corvane prefs-window` on the Applications page: the details of the
// shell's types and of the telnet and tn3270 protocols, Edit Type, New
// Type and Remove, checked through the shell's calls, the sandbox
// registration database and the controls' states the script shows.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "commandfolder.h"
#include "readmesession.h"

namespace {

// The shell's types: an application by quoted command, one the shell does
// not know the content of, a plug-in's, the browser's, one saved to disk
// and one whose program is the file itself.
constexpr const char *kShellTypes =
    "type Text Document|text/plain|txt,text|200|\"C:\\CORVANE\\STUBPLAY.DLL\" %1\n"
    "type Unknown Thing|application/x-unknown-content-type-thing|zzz|600|C:\\TOOLS\\VIEW.EXE %1\n"
    "type Vector Movie|application/x-vec|vec|400|\n"
    "type Hypertext|text/html|htm,html|50|\n"
    "type Archive|application/zip|zip|300|\n"
    "type Itself|application/x-self|slf|700|%1 /run\n";

// The sandbox registry: telnet with a description, an icon and a quoted
// command; tn3270 unknown; the extension txt registered as txtfile.
constexpr const char *kRegistry =
    "REGEDIT\n"
    "HKEY_CLASSES_ROOT\\telnet = Telnet Protocol\n"
    "HKEY_CLASSES_ROOT\\telnet\\DefaultIcon = C:\\CORVANE\\STUBPLAY.DLL,0\n"
    "HKEY_CLASSES_ROOT\\telnet\\shell\\open\\command = \"C:\\TOOLS\\VIEW.EXE\" %1\n"
    "HKEY_CLASSES_ROOT\\.txt = txtfile\n"
    "HKEY_CLASSES_ROOT\\txtfile = Text File\n"
    "HKEY_CLASSES_ROOT\\txtfile\\DefaultIcon = C:\\CORVANE\\STUBPLAY.DLL\n"
    "HKEY_CLASSES_ROOT\\txtfile\\shell\\open\\command = notepad %1\n";

class PrefsApplications : public CommandFolder {
 protected:
  int status = -1;
  std::string out;

  void SetUp() override {
    CommandFolder::SetUp();
    WriteFile("shell.txt", kShellTypes);
    ASSERT_EQ(mkdir(HostPath("WINDOWS").c_str(), 0755), 0);
    WriteFile("WINDOWS/REG.TXT", kRegistry);
  }
  // Runs the script on the Applications page (OK after it).
  void run(const std::string &script, const std::string &options = "") {
    WriteFile("script.txt", "select Veldro/Applications\n" + script + "ok\n");
    out = RunInShell(root, "corvane prefs-window --user prefs.js --shell shell.txt --script script.txt --log log.txt " + options,
                     &status);
  }
  // The "show" lines and the message boxes of the last run, in order.
  std::vector<std::string> shown() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("show ", 0) == 0 || line.rfind("box ", 0) == 0) lines.push_back(line);
    return lines;
  }
  std::vector<std::string> log() {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile("log.txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The registry's text with its lines ended by line feeds alone.
  std::string registry() {
    std::string text = ReadFile("WINDOWS/REG.TXT"), lines;
    for (char c : text)
      if (c != '\r') lines += c;
    return lines;
  }
  // Every line of the registry is its header or a key's line.
  void expectWellFormedRegistry() {
    std::istringstream in(registry());
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "REGEDIT");
    while (std::getline(in, line)) EXPECT_EQ(line.rfind("HKEY_CLASSES_ROOT\\", 0), 0u) << line;
  }
};

constexpr const char *kDetails = "show 1254\nshow 309\nshow 1256\nshow 316\nshow 317\nshow 1033\nshow 1034\n";

struct DetailCase {
  const char *entry;
  const char *mime, *extensions, *handler, *typeIcon, *handlerIcon;
  bool editable;
};

}  // namespace

// Each entry's details: the MIME text (none for unknown content), the
// extensions upper-cased, the handler by code, the type's icon from the
// registry or the server's own, and the program's icon from its module.
TEST_F(PrefsApplications, EachEntryShowsItsDetails) {
  const DetailCase cases[] = {
      {"Text Document", "text/plain", "TXT TEXT", "STUBPLAY", "STUBPLAY:#302", "STUBPLAY:#302", true},
      {"Unknown Thing", "", "ZZZ", "VIEW", "WEBOPTS:#129", "0", true},
      {"Vector Movie", "application/x-vec", "VEC", "Plugin", "WEBOPTS:#129", "0", false},
      {"Hypertext", "text/html", "HTM HTML", "Corvane (internal)", "WEBOPTS:#129", "0", true},
      {"Archive", "application/zip", "ZIP", "SAVE TO DISK", "WEBOPTS:#129", "0", true},
      {"Itself", "application/x-self", "SLF", "", "WEBOPTS:#129", "0", true},
      {"Telnet Protocol", "", "", "VIEW", "STUBPLAY:#302", "0", true},
      {"TN3270", "", "", "", "0", "0", true},
  };
  for (const DetailCase &c : cases) {
    run(std::string("pick 1048 ") + c.entry + "\n" + kDetails);
    ASSERT_EQ(status, 0) << out;
    const std::string off = c.editable ? "" : " disabled";
    EXPECT_EQ(shown(), (std::vector<std::string>{
                           std::string("show 1254 STATIC text \"") + c.mime + "\"",
                           std::string("show 309 STATIC text \"") + c.extensions + "\"",
                           std::string("show 1256 STATIC text \"") + c.handler + "\"",
                           std::string("show 316 STATIC icon ") + c.typeIcon,
                           std::string("show 317 STATIC icon ") + c.handlerIcon,
                           "show 1033 BUTTON check 0 state 0" + off,
                           "show 1034 BUTTON check 0 state 0" + off,
                       }))
        << c.entry;
  }
  run("show 1048\n");
  EXPECT_EQ(shown(), std::vector<std::string>{"show 1048 LISTBOX count 8 cur 0 top 0"}) << "the list starts on its first entry";
}

// An application's code 200 stays 200 when confirmed with the application
// button; Save to Disk gives 300 and the application button again 600.
// The Veldro button is offered only for the types the browser shows.
TEST_F(PrefsApplications, EditTypeKeepsOrChangesTheHandlingCode) {
  run("pick 1048 Text Document\nclick 1033\nshow 1000\nshow 1032\nset 1009 C:\\TOOLS\\EDIT.EXE %1\nok\n"
      "click 1033\ncheck 1001 1\nshow 1032\nok\nclick 1033\ncheck 1002 1\nshow 1032\ncheck 1024 0\nok\nshow 1256\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(shown(), (std::vector<std::string>{"show 1000 BUTTON check 0 state 0", "show 1032 BUTTON check 0 state 0",
                                               "show 1032 BUTTON check 0 state 0 disabled",
                                               "show 1032 BUTTON check 0 state 0", "show 1256 STATIC text \"EDIT\""}));
  std::vector<std::string> calls;
  for (const std::string &line : log())
    if (line.rfind("shell SetFileTypeHandler", 0) == 0) calls.push_back(line);
  EXPECT_EQ(calls, (std::vector<std::string>{"shell SetFileTypeHandler text/plain 200 C:\\TOOLS\\EDIT.EXE %1",
                                             "shell SetFileTypeHandler text/plain 300 C:\\TOOLS\\EDIT.EXE %1",
                                             "shell SetFileTypeHandler text/plain 600 C:\\TOOLS\\EDIT.EXE %1"}));
  run("pick 1048 Archive\nclick 1033\nshow 1000\ncancel\n");
  EXPECT_EQ(shown(), std::vector<std::string>{"show 1000 BUTTON check 0 state 0 disabled"});
}

// The telnet and tn3270 records are edited in the registration database:
// the open command written whole (quotes kept), and a protocol without a
// description given the page's; MIME type, Save to Disk and the question
// are not offered.
TEST_F(PrefsApplications, EditingAProtocolWritesItsOpenCommand) {
  run("pick 1048 TN3270\nclick 1033\nshow 1008\nshow 1001\nshow 1024\nset 1009 \"C:\\NET\\TN 3270.EXE\" -h %1\nok\n"
      "show 1256\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(shown(), (std::vector<std::string>{"show 1008 EDIT text \"\" sel 0,0 disabled",
                                               "show 1001 BUTTON check 0 state 0 disabled",
                                               "show 1024 BUTTON check 1 state 1 disabled",
                                               "show 1256 STATIC text \"TN 3270\""}));
  const std::string written = registry();
  EXPECT_NE(written.find("HKEY_CLASSES_ROOT\\tn3270 = TN3270\n"), std::string::npos) << written;
  EXPECT_NE(written.find("HKEY_CLASSES_ROOT\\tn3270\\shell\\open\\command = \"C:\\NET\\TN 3270.EXE\" -h %1\n"),
            std::string::npos)
      << written;
  run("pick 1048 Telnet Protocol\nclick 1033\nset 1009 C:\\NET\\TELNET.EXE %1\nok\n");
  ASSERT_EQ(status, 0) << out;
  const std::string after = registry();
  EXPECT_NE(after.find("HKEY_CLASSES_ROOT\\telnet = Telnet Protocol\n"), std::string::npos) << "its description stays";
  EXPECT_NE(after.find("HKEY_CLASSES_ROOT\\telnet\\shell\\open\\command = C:\\NET\\TELNET.EXE %1\n"), std::string::npos)
      << after;
  for (const std::string &line : log()) EXPECT_EQ(line.find("SetFileTypeHandler"), std::string::npos) << line;
  expectWellFormedRegistry();
}

// New Type refuses a missing extension, MIME type or application with its
// message, in that order; dots before the extension go, and without a
// description the type is "EXT File", added to the list and selected.
TEST_F(PrefsApplications, NewTypeChecksItsFieldsAndAddsTheType) {
  run("click 1032\nset 1009 ...\nbox ok\nok\nset 1009 ..md\nbox ok\nok\nshow 1009\nset 1010 text/markdown\nbox ok\nok\n"
      "set 1011 C:\\TOOLS\\VIEW.EXE %1\nok\nshow 309\nshow 1256\nshow 1048\npick 1048 MD File\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(shown(),
            (std::vector<std::string>{
                "box [File Types] You must specify an extension for the file type.",
                "box [File Types] You must specify the MIME type to be used for this file type.",
                "show 1009 EDIT text \"md\" sel 0,0",
                "box [File Types] You must specify the application to use when opening this file type.",
                "show 309 STATIC text \"MD\"", "show 1256 STATIC text \"VIEW\"",
                "show 1048 LISTBOX count 9 cur 3 top 0"}));
  EXPECT_EQ(log().back(), "shell GetFileTypeHandler text/markdown");
  EXPECT_NE(std::find(log().begin(), log().end(), "shell NewFileType text/markdown"), log().end());
}

// Leaving the extension of a registered type fills in its command and
// description; Browse puts the chosen program in the application's field,
// in New Type and in Edit Type.
TEST_F(PrefsApplications, ARegisteredExtensionOrBrowseFillsInTheApplication) {
  WriteFile("VIEW.EXE", "");
  run("click 1032\nset 1009 .txt\nkey TAB\nshow 1009\nshow 1008\nshow 1011\nfile C:\\VIEW.EXE\nclick 1032\nshow 1011\n"
      "cancel\npick 1048 Text Document\nclick 1033\nfile C:\\VIEW.EXE\nclick 1032\nshow 1009\ncancel\n");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(shown(), (std::vector<std::string>{"show 1009 EDIT text \"txt\" sel 0,0",
                                               "show 1008 EDIT text \"Text File\" sel 0,0",
                                               "show 1011 EDIT text \"notepad %1\" sel 0,0",
                                               "show 1011 EDIT text \"C:\\VIEW.EXE\" sel 0,0",
                                               "show 1009 EDIT text \"C:\\VIEW.EXE\" sel 0,0"}));
}

// Remove asks first; No keeps the type; Yes removes it through the shell
// and selects the entry before it, or the new first one.  The shell does
// not remove a protocol, so its entry stays.
TEST_F(PrefsApplications, RemoveAsksAndSelectsTheEntryBefore) {
  run("pick 1048 Archive\nbox no\nclick 1034\nbox yes\nclick 1034\nshow 1048\nshow 1254\nbox yes\nclick 1034\nshow 1048\n"
      "pick 1048 Telnet Protocol\nbox yes\nclick 1034\nshow 1048\n");
  ASSERT_EQ(status, 0) << out;
  const std::string question =
      "box [File Types] If you remove a registered file type, you will not be able to open ";
  std::vector<std::string> lines = shown();
  EXPECT_EQ(lines, (std::vector<std::string>{question, question, "show 1048 LISTBOX count 7 cur 0 top 0",
                                              "show 1254 STATIC text \"text/html\"", question,
                                              "show 1048 LISTBOX count 6 cur 0 top 0", question,
                                              "show 1048 LISTBOX count 6 cur 1 top 0"}))
      << "Archive goes, then Hypertext, the new first entry; the protocol stays";
  EXPECT_NE(out.find("open \nfiles of that type by double-clicking their icons.\n\nAre you sure"), std::string::npos) << out;
  std::vector<std::string> removed;
  for (const std::string &line : log())
    if (line.rfind("shell RemoveFileType", 0) == 0) removed.push_back(line);
  EXPECT_EQ(removed, (std::vector<std::string>{"shell RemoveFileType application/zip", "shell RemoveFileType text/html"}));
}

// Hostile input: an extension of 300 characters, quotes in a command, and
// icons naming modules that are not there: stored as given, the registry
// well formed, no icon.
TEST_F(PrefsApplications, HostileTypesAndIconsAreKeptSafely) {
  std::string longExtension(300, 'x');
  WriteFile("WINDOWS/REG.TXT", std::string(kRegistry) +
                                   "HKEY_CLASSES_ROOT\\tn3270\\DefaultIcon = C:\\NOWHERE\\MISSING.DLL,7\n"
                                   "HKEY_CLASSES_ROOT\\.zip = zipfile\n"
                                   "HKEY_CLASSES_ROOT\\zipfile\\DefaultIcon = ,,,\n");
  run("click 1032\nset 1009 " + longExtension + "\nset 1010 x/y\nset 1011 \"\"\"q\" \"%1\nok\nshow 309\nshow 1256\n"
      "pick 1048 TN3270\nshow 316\npick 1048 Archive\nshow 316\n");
  ASSERT_EQ(status, 0) << out;
  std::string upper(300, 'X');
  EXPECT_EQ(shown(), (std::vector<std::string>{"show 309 STATIC text \"" + upper + "\"", "show 1256 STATIC text \"\"",
                                               "show 316 STATIC icon 0", "show 316 STATIC icon 0"}));
  expectWellFormedRegistry();
}

// The page's pictures decode and come out the same twice.
TEST_F(PrefsApplications, PicturesAreTheSameTwice) {
  ASSERT_EQ(mkdir(HostPath("a").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(HostPath("b").c_str(), 0755), 0);
  for (const char *folder : {"a", "b"}) {
    run("png page\npick 1048 Telnet Protocol\nclick 1033\npng edit\ncancel\nclick 1032\npng new\ncancel\n",
        std::string("--png ") + folder);
    ASSERT_EQ(status, 0) << out;
  }
  for (const char *name : {"page", "edit", "new"}) {
    const std::string a = ReadFile(std::string("a/") + name + ".png"), b = ReadFile(std::string("b/") + name + ".png");
    EXPECT_GT(a.size(), 100u) << name;
    EXPECT_EQ(a, b) << name << " draws the same twice";
    const std::string pil = "/usr/bin/python3 -c 'import PIL.Image,sys; im = PIL.Image.open(sys.argv[1]); im.load()' " +
                            HostPath(std::string("a/") + name + ".png") + " 2>/dev/null";
    EXPECT_EQ(std::system(pil.c_str()), 0) << "PIL (python3-pil) decodes " << name;
  }
}
