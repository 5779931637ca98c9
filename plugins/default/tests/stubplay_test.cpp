// STUBPLAY played through the plug-in host in this process (and, for the
// entry points' own answers, through a table of host functions of the
// test's): the links "Get the Plug-in" opens, the dialog's three layouts,
// the record of types offered in the shell INI file, what the page's text
// can and cannot reach, the icon window's pixels and the note page.
#include "plughost.h"  // layers: the plug-in is played by the host program's plug-in host

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "win16/dialog.h"
#include "win16/dosfile.h"
#include "win16/harness.h"
#include "win16/input.h"
#include "win16/memory.h"
#include "win16/module.h"
#include "plugglue/qxexports.h"

namespace {

using Attributes = std::vector<std::pair<std::string, const char *>>;

// The finder page as the plug-in builds it from the finderhost=localhost that SetUp puts in
// WIN.INI.
constexpr char kFinderPage[] = "http://localhost/products/quorvel/plugins/keepwise_plug-in_finder.html";
// The finder command from the end of the extension on. It begins with the quote that closes the
// address, so a value that let a quote through would fail to match.
constexpr char kFinderTail[] =
    "\",\"keepwise_plugin_finder\", \"toolbar=no,location=no,directories=no,status=yes,menubar=no,scrollbars=no,"
    "resizable=no,width=300,height=100\");";
// Repeats the plug-in's own text, which is private to its source; the two must be changed
// together.
constexpr char kIniError[] = "Error adding MIME type value to INI file";

// A control of the dialog as it was shown.
struct Shown {
  std::string text;
  bool enabled = false, visible = false;
  RECT rect{};
};

// What the last dialog shown looked like.
struct ShownDialog {
  std::string caption;
  RECT rect{};
  // Keyed by control number, 2012 for the button that fetches the plug-in, for example.
  std::map<int, Shown> controls;
};

// Gives each test a temporary folder as its DOS drive and a driver that notes how every dialog
// looked, then plays the plug-in in a PlugHost. Tests call start, which may already show the
// dialog and follow its link, and then compare `dialogs` and the log with what they expect.
class StubPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w16h_Begin(24));
    // mkdtemp writes the real name over the X's, so this must be an array it can change.
    char name[] = "/tmp/stubplay-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    ASSERT_TRUE(w16dos_SetRoot(name));
    // The plug-in's default INI path lies in this folder, and writing a profile does not create
    // folders.
    mkdir((folder + "/CORVANE").c_str(), 0755);
    mkdir((folder + "/WINDOWS").c_str(), 0755);
    // No "ini" entry, so the types offered are recorded in the default CORVANE.INI.
    setWinIni("[corvane]\r\nfinderhost=localhost\r\n");
    w16h_SetDialogDriver(seeDialog, this);
  }
  void TearDown() override {
    // The host goes first, while the drive and the dialog driver that its plug-in may use are
    // still in place.
    host.reset();
    w16h_SetDialogDriver(nullptr, nullptr);
    w16dos_SetRoot(nullptr);
    ASSERT_EQ(std::system(("rm -rf " + folder).c_str()), 0);
  }

  // Static because it is a plain callback; the fixture comes back through `self`. Texts and
  // rectangles are copied, so nothing kept depends on the report.
  static void seeDialog(const W16DialogReport *report, void *self) {
    ShownDialog d;
    d.caption = report->caption;
    d.rect = report->rect;
    for (UINT i = 0; i < report->controlCount; ++i) {
      const W16DialogControl &c = report->controls[i];
      d.controls[c.id] = {c.text, c.enabled != 0, c.visible != 0, c.rect};
    }
    static_cast<StubPlay *>(self)->dialogs.push_back(d);
  }

  void setWinIni(const std::string &text) { write("WINDOWS/WIN.INI", text); }

  void write(const std::string &name, const std::string &text) {
    // Binary mode keeps the \r\n line ends as the tests wrote them.
    std::ofstream(folder + "/" + name, std::ios::binary) << text;
  }
  // A file of drive C: by its DOS name, as the plug-in named it.
  std::string read(const std::string &dosName) {
    char path[512];
    // Tells a name that has no host path from a file that is merely empty or absent, which reads
    // as "".
    if (!w16dos_HostPathOf(dosName.c_str(), path, sizeof path, nullptr)) return "(missing)";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // `java` decides whether the host has a Java environment and `asd` whether automatic install is
  // on. JavaScript is left at the options' default.
  static PlugHostOptions knobs(bool asd, bool java, bool offline = false) {
    PlugHostOptions o;
    o.asd = asd;
    o.java = java;
    o.offline = offline;
    return o;
  }

  // Loads STUBPLAY and makes an instance of a type: false when either fails.
  bool start(const std::string &type, const Attributes &attributes, PlugHostOptions o = {}, PlugArea area = {}) {
    // The old host holds a plain pointer to the old log, so it must be gone before the log is
    // replaced.
    host.reset();
    log = std::make_unique<PlugLog>(nullptr);
    host = std::make_unique<PlugHost>(std::move(o), log.get());
    // Creating the instance also gives it its window. For a type not yet recorded, the dialog has
    // therefore been shown and answered by the time this returns.
    const bool made = host->load("stubplay") && host->create(type, area, attributes);
    w16h_Pump();
    return made;
  }

  // The log's lines that begin with a prefix, without their times.
  std::vector<std::string> logged(const std::string &prefix) const {
    std::vector<std::string> out;
    for (const std::string &l : log->lines()) {
      // Cuts through the first space. A line without one stays whole, as npos + 1 wraps to 0.
      const std::string line = l.substr(l.find(' ') + 1);
      // Searching backwards from position 0 can match just at the start, which makes this a test
      // for the prefix.
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
  }

  // A C-quoted text of the log as it was.
  static std::string unquoted(const std::string &quoted) {
    std::string out;
    for (size_t i = 0; i < quoted.size(); ++i) {
      // A backslash that ends the text has nothing to escape and is kept.
      if (quoted[i] != '\\' || i + 1 == quoted.size()) {
        out += quoted[i];
        continue;
      }
      const char c = quoted[++i];
      out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    }
    return out;
  }

  // The whole log line expected for one request. The host records the address and answers 0
  // without fetching anything.
  static std::string getURL(const std::string &url, const char *target) {
    return "GetURL " + corvane_Quoted(url.c_str()) + " target=" + corvane_Quoted(target) + " -> 0 (recorded, not fetched)";
  }

  void clickIcon() {
    // Ten pixels in from the corner is enough, because the icon window answers a button released
    // anywhere in it, not just on the icon. The area must be larger than that.
    const POINT o = host->areaScreenOrigin();
    w16h_Click(static_cast<INT16>(o.x + 10), static_cast<INT16>(o.y + 10), W16_BUTTON_LEFT);
    w16h_Pump();
  }

  std::string folder;
  // Declared before the host so that it is destroyed after it; the host writes to this log through
  // a plain pointer.
  std::unique_ptr<PlugLog> log;
  std::unique_ptr<PlugHost> host;
  // Grows over all the starts of one test, so tests count entries and look at the last.
  std::vector<ShownDialog> dialogs;
};

// ---- "Get the Plug-in" ---------------------------------------------------

TEST_F(StubPlay, GetThePluginOpensThePageOrTheFinder) {
  // Each case starts a new instance and expects exactly one request. The finder needs automatic
  // install, Java and no page named by the element; a plug-in URL beats a page, and a page beats
  // the finder.
  struct Case {
    const char *what;
    Attributes attributes;
    bool asd, java;
    std::string url;
    const char *target;
  };
  // The slash of the type stays as it is here, while a slash in the extension is encoded.
  const std::string finder = std::string("javascript:window.open(\"") + kFinderPage + "?mimetype=x/y&extension=";
  const Case cases[] = {
      {"the later of two plug-in pages", {{"CODEBASE", "http://a/"}, {"PluginsPage", "http://b/"}}, false, false,
       "http://b/?x/y", "_blank"},
      {"the other order", {{"pluginspage", "http://b/"}, {"codebase", "http://a/"}}, true, true, "http://a/?x/y",
       "_blank"},
      {"a plug-in URL, as given", {{"pluginurl", "http://c/get.exe?a=1"}, {"pluginspage", "http://b/"}}, true, true,
       "http://c/get.exe?a=1", "_current"},
      {"a class id", {{"classid", "clsid:1234"}}, false, false, "clsid:1234", "_current"},
      {"no page: the finder page", {{"SRC", "clip.zzz"}}, false, true, std::string(kFinderPage) + "?x/y", "_blank"},
      {"no Java: the finder page", {{"SRC", "clip.zzz"}}, true, false, std::string(kFinderPage) + "?x/y", "_blank"},
      {"the finder", {{"SRC", "clip.zzz"}}, true, true, finder + "zzz" + kFinderTail, "keepwise_plugin_finder"},
      {"a source without a dot", {{"src", "movie"}}, true, true, finder + kFinderTail, "keepwise_plugin_finder"},
      {"the last dot, in the host too", {{"SRC", "http://www.site.com/movie"}}, true, true,
       finder + "com%2Fmovie" + kFinderTail, "keepwise_plugin_finder"},
      {"an attribute without a value", {{"SRC", "a.one"}, {"SRC", nullptr}}, true, true, finder + "one" + kFinderTail,
       "keepwise_plugin_finder"},
  };
  for (const Case &c : cases) {
    // No click and no set answer: the type is new, so the dialog comes up by itself, and the
    // expected request means it ended with the button that fetches.
    ASSERT_TRUE(start("x/y", c.attributes, knobs(c.asd, c.java))) << c.what << ": " << host->failure();
    EXPECT_EQ(logged("GetURL"), std::vector<std::string>{getURL(c.url, c.target)}) << c.what;
    // Makes x/y a new type again for the next case. It would fail if the plug-in had not written
    // the file.
    ASSERT_EQ(dos_unlink("C:\\CORVANE\\CORVANE.INI"), 0) << c.what;
  }
}

TEST_F(StubPlay, CancelOpensNothing) {
  // The dialog's own Cancel button and the standard cancel command must both end it with IDCANCEL.
  for (INT16 button : {INT16{2013}, INT16{IDCANCEL}}) {
    w16h_AnswerDialog(301, button);
    ASSERT_TRUE(start("x/y", {}));
    EXPECT_TRUE(logged("GetURL").empty()) << button;
    W16ShownDialog shown;
    // `shown` is a count, so the last dialog has the index one below it.
    ASSERT_TRUE(w16h_ShownDialog(w16h_DialogRecord().shown - 1, &shown));
    EXPECT_EQ(shown.result, IDCANCEL);
    // Without this the second pass would find x/y already offered and show no dialog to cancel.
    ASSERT_EQ(dos_unlink("C:\\CORVANE\\CORVANE.INI"), 0);
  }
}

// ---- The dialog ---------------------------------------------------------

TEST_F(StubPlay, TheDialogHasThreeLayouts) {
  // The texts of strings 315 and 316, which the note control should show in the two layouts that
  // keep it.
  const char *keepwise =
      "The Keepwise feature makes it easy to install new plug-ins. To take advantage of Keepwise, you must enable "
      "Java, JavaScript and Brimlode in the Advanced panel of the Preferences, then click the plug-in icon on the page.";
  const char *offline =
      "However, you are currently offline. If you would like to get the plug-in, click Cancel, select \"Go Online\" "
      "from the File menu, then click the plug-in icon on the page.";
  // Offline: nothing can be fetched.
  w16h_AnswerDialog(301, IDCANCEL);
  // Every switch is on, yet being offline decides the layout. The three starts use different types
  // so that each brings up its dialog without a click.
  ASSERT_TRUE(start("audio/x-odd", {{"pluginspage", "http://p/"}}, knobs(true, true, true)));
  ASSERT_EQ(dialogs.size(), 1u);
  // A copy, since the vector may move its entries when the next dialog is added.
  const ShownDialog away = dialogs.back();
  EXPECT_FALSE(away.controls.at(2012).enabled);
  EXPECT_EQ(away.controls.at(2016).text, offline);
  EXPECT_EQ(away.controls.at(2011).text, "");
  EXPECT_EQ(away.controls.at(2014).text, "http://p/");
  EXPECT_TRUE(logged("GetURL").empty());

  // Scripts and automatic install on: the note goes and the dialog shrinks.
  ASSERT_TRUE(start("audio/x-odd2", {}, knobs(true, false)));
  // Java is off here and the note is still dropped: the layout depends on JavaScript and automatic
  // install alone.
  ASSERT_EQ(dialogs.size(), 2u);
  const ShownDialog shrunk = dialogs.back();

  // Otherwise the note says what to enable.
  ASSERT_TRUE(start("audio/x-odd3", {}, knobs(false, false)));
  ASSERT_EQ(dialogs.size(), 3u);
  const ShownDialog plain = dialogs.back();
  EXPECT_EQ(plain.controls.at(2016).text, keepwise);
  EXPECT_TRUE(plain.controls.at(2016).visible);
  EXPECT_TRUE(plain.controls.at(2012).enabled);
  EXPECT_EQ(plain.controls.at(2011).text, "What would you like to do?");

  // What must not differ between the layouts: the caption, the fixed texts and the buttons'
  // labels.
  for (const ShownDialog *d : {&away, &shrunk, &plain}) {
    EXPECT_EQ(d->caption, "Plug-in Not Loaded");
    EXPECT_EQ(d->controls.at(2009).text, "Information on this page requires a plug-in for:");
    EXPECT_EQ(d->controls.at(2010).text, "Quorvel can retrieve the plug-in for you from:");
    EXPECT_EQ(d->controls.at(2012).text, "Get the Plug-in");
    EXPECT_EQ(d->controls.at(2013).text, "Cancel");
  }
  EXPECT_EQ(shrunk.controls.at(2015).text, "audio/x-odd2");
  EXPECT_EQ(shrunk.controls.at(2014).text, "Corvane's Plug-in Finder page");
  // The note is hidden, not destroyed, so it is still among the reported controls.
  EXPECT_FALSE(shrunk.controls.at(2016).visible);
  EXPECT_EQ(shrunk.controls.at(2011).text, "What would you like to do?");
  // The plain layout shows the note at its full height, so it gives the distance by which the
  // third layout must shrink.
  const int note = plain.controls.at(2016).rect.bottom - plain.controls.at(2016).rect.top;
  // Guards the comparisons below: with a note of no height they would hold even if nothing had
  // moved.
  EXPECT_GT(note, 40);
  EXPECT_EQ(shrunk.rect.bottom - shrunk.rect.top, plain.rect.bottom - plain.rect.top - note);
  EXPECT_EQ(shrunk.rect.right - shrunk.rect.left, plain.rect.right - plain.rect.left);
  // The dialog loses height at its bottom; its top left corner stays where it was.
  EXPECT_EQ(shrunk.rect.top, plain.rect.top);
  EXPECT_EQ(shrunk.rect.left, plain.rect.left);
  // The question and the two buttons lie below the note and move up by its height. The controls
  // checked after them lie above it and stay.
  for (int id : {2011, 2012, 2013}) {
    EXPECT_EQ(shrunk.controls.at(id).rect.top, plain.controls.at(id).rect.top - note) << id;
    EXPECT_EQ(shrunk.controls.at(id).rect.left, plain.controls.at(id).rect.left) << id;
  }
  for (int id : {2009, 2010, 2014, 2015})
    EXPECT_EQ(shrunk.controls.at(id).rect.top, plain.controls.at(id).rect.top) << id;
}

// ---- The shell INI file -------------------------------------------------

TEST_F(StubPlay, TheDialogShowsByItselfOncePerTypeAndIniFile) {
  // Lines of another section, to see that recording a type leaves the rest of the file alone.
  write("CORVANE/CORVANE.INI", "; the shell's\r\n[Other]\r\nkeep=this\r\n");
  ASSERT_TRUE(start("x/once", {}));
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(logged("GetURL").size(), 1u);
  // Profile keys are compared without regard to case, so this finds the entry written for x/once.
  ASSERT_TRUE(start("X/ONCE", {}));
  EXPECT_EQ(dialogs.size(), 1u) << "the type was offered: a click is needed";
  EXPECT_TRUE(logged("GetURL").empty());
  // A click opens the dialog without asking the INI file, so it works for types already offered.
  clickIcon();
  EXPECT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(logged("GetURL").size(), 1u);
  // The window taken away and given back: the type is still recorded.
  ASSERT_TRUE(host->takeWindowAway());
  ASSERT_TRUE(host->resize(200, 100));
  EXPECT_EQ(dialogs.size(), 2u);
  const std::string ini = read("C:\\CORVANE\\CORVANE.INI");
  // The old lines must still open the file, byte for byte.
  EXPECT_EQ(ini.rfind("; the shell's\r\n[Other]\r\nkeep=this\r\n", 0), 0u) << ini;
  EXPECT_NE(ini.find("[Default Plugin]\r\nx/once=1\r\n"), std::string::npos) << ini;
  // Searching again from one past the first hit finds nothing, so neither the second spelling nor
  // the second window added an entry.
  EXPECT_EQ(ini.find("x/once", ini.find("x/once") + 1), std::string::npos) << ini;

  // Another type, and the same type under another shell INI file.
  ASSERT_TRUE(start("x/twice", {}));
  EXPECT_EQ(dialogs.size(), 3u);
  // The plug-in reads WIN.INI at each new window, so the next start records into the other file,
  // where x/once is unknown.
  setWinIni("[corvane]\r\nfinderhost=localhost\r\nini=c:\\corvane\\other.ini\r\n");
  ASSERT_TRUE(start("x/once", {}));
  EXPECT_EQ(dialogs.size(), 4u);
  EXPECT_EQ(read("C:\\CORVANE\\OTHER.INI"), "[Default Plugin]\r\nx/once=1\r\n");
}

TEST_F(StubPlay, AnIniFileThatCannotBeWrittenShowsTheErrorAndStillTheDialog) {
  // SetUp makes no folder of this name, so the write fails.
  setWinIni("[corvane]\r\nfinderhost=localhost\r\nini=c:\\missing\\corvane.ini\r\n");
  // The record counts boxes as a running total, so the test compares with the count before the
  // start.
  const DWORD boxes = w16_MessageBoxRecord().calls;
  ASSERT_TRUE(start("x/y", {}));
  const W16MessageBoxRecord box = w16_MessageBoxRecord();
  EXPECT_EQ(box.calls, boxes + 1);
  EXPECT_STREQ(box.lastText, kIniError);
  EXPECT_STREQ(box.lastCaption, "Default Plugin");
  EXPECT_EQ(box.lastOwner, 0);
  // The refused write still counts as a first offer: the dialog follows the box, and its link is
  // followed too.
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(logged("GetURL").size(), 1u);
}

// ---- Hostile page text --------------------------------------------------

// A type and a source made of what could end the command's strings: what
// reaches the host is percent-encoded (the command cut at 1023 characters,
// as wsprintf cuts), and a type the profile cannot hold as a key is
// refused with the error box while the INI file keeps its lines.
TEST_F(StubPlay, PageTextReachesTheFinderCommandOnlyPercentEncoded) {
  const std::string prefix = std::string("javascript:window.open(\"") + kFinderPage + "?mimetype=";
  // The last dot of the source is the one after "f", so the extension begins at "e". In both
  // values the quote, "&", "#", the brackets and ";" turn into %XX, while "~", "_" and "-" pass
  // unchanged.
  ASSERT_TRUE(start("text/x-\"q&#();", {{"SRC", "http://h/f.e\"x&#();~_-"}}, knobs(true, true)));
  EXPECT_EQ(logged("GetURL"), std::vector<std::string>{getURL(prefix + "text/x-%22q%26%23%28%29%3B&extension=e%22x%26%23%28%29%3B~_-" + kFinderTail,
                                                              "keepwise_plugin_finder")});

  // A file with one entry, which must come through the refused writes below unchanged.
  write("CORVANE/CORVANE.INI", "[Default Plugin]\r\nkept/type=1\r\n");
  // Long enough to push values past a length limit, and made of a letter that encoding leaves
  // alone.
  const std::string run(300, 'q');
  struct Case {
    std::string type, source;
  };
  // These reach different cuts. In the first, 300 quotes become 900 characters and the command
  // ends inside the extension. The second fits whole. In the third the prefix is 104 characters,
  // the type 906 and "&extension=" 11, which makes 1021, so just two characters of the tail remain
  // before 1023.
  const Case cases[] = {
      {"x/\"&#();\nline" + run, "f.\"&#();\r\n" + std::string(300, '"')},
      {"x/a=b" + run, "f." + run + "'\"&"},
      {"[x/y" + std::string(300, ')'), "."},
  };
  for (const Case &c : cases) {
    const DWORD boxes = w16_MessageBoxRecord().calls;
    const size_t shown = dialogs.size();
    ASSERT_TRUE(start(c.type, {{"src", c.source.c_str()}}, knobs(true, true)));
    EXPECT_EQ(w16_MessageBoxRecord().calls, boxes + 1) << c.type;
    EXPECT_STREQ(w16_MessageBoxRecord().lastText, kIniError);
    EXPECT_EQ(dialogs.size(), shown + 1) << "the dialog is still offered";
    EXPECT_EQ(read("C:\\CORVANE\\CORVANE.INI"), "[Default Plugin]\r\nkept/type=1\r\n");
    // The dialog shows the type as the page gave it; encoding is applied for the script command
    // alone.
    EXPECT_EQ(dialogs.back().controls.at(2015).text, c.type);

    const std::vector<std::string> urls = logged("GetURL");
    ASSERT_EQ(urls.size(), 1u);
    const std::string target = "\" target=\"keepwise_plugin_finder\" -> 0 (recorded, not fetched)";
    // Holds when the line ends with the target text: its last occurrence then starts exactly that
    // far from the end.
    ASSERT_EQ(urls[0].size() - target.size(), urls[0].rfind(target)) << urls[0];
    // 8 is the length of GetURL, a space and the opening quote. The log's escapes are undone so
    // that quotes and lengths are those of the real command.
    const std::string command = unquoted(urls[0].substr(8, urls[0].size() - 8 - target.size()));
    ASSERT_EQ(command.rfind(prefix, 0), 0u) << command;
    // The values end at the first quote: what follows is the command's own
    // text, whole, or cut where wsprintf cuts.
    std::string rest = command.substr(prefix.size());
    // A command cut inside a value has no further quote; the minimum then takes the rest as value
    // and leaves an empty tail.
    const size_t quote = std::min(rest.find('"'), rest.size());
    const std::string tail = rest.substr(quote);
    rest.erase(quote);
    // The tail must be a beginning of the expected one, which an empty tail also is.
    EXPECT_EQ(std::string(kFinderTail).rfind(tail, 0), 0u) << tail;
    // A shortened tail is accepted just when the command has the full length that wsprintf allows.
    if (tail != kFinderTail) {
      EXPECT_EQ(command.size(), 1023u) << "cut where wsprintf cuts";
    }
    // A cut inside the type would leave no "&extension=", and the extension is then taken as
    // empty. The 11 below is the length of that text.
    const size_t split = rest.find("&extension=");
    const std::string type = rest.substr(0, split);
    const std::string extension = split == std::string::npos ? "" : rest.substr(split + 11);
    // A slash is allowed in the type but not in the extension, where it must appear as %2F.
    EXPECT_EQ(type.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%/"),
              std::string::npos)
        << type;
    EXPECT_EQ(extension.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%"),
              std::string::npos)
        << extension;
  }
}

// ---- The icon window ----------------------------------------------------

uint32_t rgb(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

TEST_F(StubPlay, TheWindowShowsTheIconInARaisedFrame) {
  PlugArea area;
  area.width = 100;
  area.height = 80;
  ASSERT_TRUE(start("x/y", {}, {}, area));
  // The plug-in's icon window is the child of the window the host hands it.
  HWND child = GetWindow(host->pluginWindow(), GW_CHILD);
  ASSERT_NE(child, 0);
  char title[32];
  GetWindowText(child, title, sizeof title);
  EXPECT_STREQ(title, "NULL Plugin");
  RECT client;
  GetClientRect(child, &client);
  // The area has no border of its own to take off, so the child's client size equals the area
  // asked for.
  EXPECT_EQ(client.right, 100);
  EXPECT_EQ(client.bottom, 80);
  const uint32_t window = rgb(GetSysColor(COLOR_WINDOW)), face = rgb(GetSysColor(COLOR_BTNFACE)),
                 light = rgb(GetSysColor(COLOR_BTNHIGHLIGHT)), shadow = rgb(GetSysColor(COLOR_BTNSHADOW));
  struct Point {
    INT16 x, y;
    uint32_t colour;
  };
  // The icon starts at 50 - 16 = 34 and 40 - 16 = 24 and ends at (65,55), so (33,24), (34,23) and
  // (66,56) must be background. The frame points include the stroke ends: (98,1) is the last
  // highlight pixel, (99,1) already shadow, and (0,79) is left out by the last line.
  const Point points[] = {
      {0, 0, window},   {1, 40, light},   {1, 1, light},     {98, 1, light},   {2, 40, face},
      {50, 2, face},    {97, 40, light},  {50, 77, light},   {99, 1, shadow},  {99, 78, shadow},
      {50, 79, shadow}, {1, 79, shadow},  {0, 79, window},   {3, 3, window},   {96, 76, window},
      {34, 24, 0x000000}, {65, 55, 0x000000}, {35, 25, 0xFFFF00}, {50, 45, 0x0000FF}, {33, 24, window},
      {34, 23, window}, {66, 56, window},
  };
  for (const Point &p : points) EXPECT_EQ(w16h_WindowPixel(child, p.x, p.y), p.colour) << p.x << "," << p.y;

  // At 34 pixels or less either way only the background shows.
  for (const auto &[w, h] : {std::pair<int16_t, int16_t>{34, 34}, {34, 90}, {90, 34}}) {
    area.width = w;
    area.height = h;
    // The type was recorded by the first start, so these windows come up without a dialog.
    ASSERT_TRUE(start("x/y", {}, {}, area));
    HWND small = GetWindow(host->pluginWindow(), GW_CHILD);
    ASSERT_NE(small, 0);
    // Checks the whole area, since a frame drawn by mistake could lie in any row or column.
    for (INT16 y = 0; y < h; ++y)
      for (INT16 x = 0; x < w; ++x) ASSERT_EQ(w16h_WindowPixel(small, x, y), window) << w << "x" << h << " " << x << "," << y;
  }
}

// ---- The entry points over a table of the test's -------------------------

// The host functions the note page and the entry points reach, recorded.
std::vector<std::string> g_calls;
// Serves by its address alone: the recorders below add "elsewhere" when they are handed another
// stream.
QXStream g_noteStream{};

QXError recordNewStream(QXP *, const char *type, const char *target, QXStream **stream) {
  // The recorders write down their arguments in call order, so one comparison of the list checks
  // the order as well as the values.
  g_calls.push_back(std::string("NewStream ") + type + " " + target);
  *stream = &g_noteStream;
  return QXERR_NO_ERROR;
}
int32_t recordWrite(QXP *, QXStream *stream, int32_t length, void *buffer) {
  g_calls.push_back("Write " + std::to_string(length) + " " + std::string(static_cast<char *>(buffer), length) +
                    (stream == &g_noteStream ? "" : " elsewhere"));
  return length;
}
QXError recordDestroyStream(QXP *, QXStream *stream, QXReason reason) {
  g_calls.push_back("DestroyStream " + std::to_string(reason) + (stream == &g_noteStream ? "" : " elsewhere"));
  return QXERR_NO_ERROR;
}

// Leaves out the PlugHost and calls the library's exported functions directly, with the test as
// the host. A test calls open first, then uses `funcs` with its own instance records.
class StubPlayEntries : public StubPlay {
 protected:
  // Loads STUBPLAY and hands it the tables, the host's of minor `minor`.
  void open(uint16_t minor) {
    library = LoadLibrary("stubplay");
    // LoadLibrary answers an error code below 32 when it fails.
    ASSERT_GE(library, 32);
    const QXPluginExports exports = QX_FindPluginExports(library);
    ASSERT_TRUE(exports.complete());
    auto initialize = exports.initialize;
    shutdown = exports.shutdown;
    funcs.size = sizeof funcs;
    // Comes before initialize, which is where the version in the table reaches the plug-in. The
    // tests therefore look at `funcs` after both calls.
    ASSERT_EQ(exports.getEntryPoints(&funcs), QXERR_NO_ERROR);
    table.size = sizeof table;
    table.version = minor;
    // Just the three functions that the note page needs are filled in. Tests of this fixture must
    // not reach the dialog, which asks the host for other things.
    table.newstream = recordNewStream;
    table.write = recordWrite;
    table.destroystream = recordDestroyStream;
    ASSERT_EQ(initialize(&table), QXERR_NO_ERROR);
    ASSERT_EQ(initialize(&table), QXERR_NO_ERROR) << "a class registered twice still answers 0";
  }
  void TearDown() override {
    // Shutdown runs while the library is still loaded, as its code lies there. Both tests cover an
    // open that failed early.
    if (shutdown != nullptr) shutdown();
    if (library >= 32) FreeLibrary(library);
    StubPlay::TearDown();
  }

  // A top-level window standing for the host's.
  static HWND makePage(INT16 width, INT16 height) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "StubTestPage";
    RegisterClass(&wc);  // once a process
    // A popup without a border, so its client area is exactly the width and height given, which
    // the size checks rely on.
    return CreateWindow("StubTestPage", "page", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0, 0, nullptr);
  }

  HINSTANCE library = 0;
  QXError (*shutdown)() = nullptr;
  QXPluginFuncs funcs{};
  QXHostFuncs table{};
};

TEST_F(StubPlayEntries, EachEntryPointAnswersAsItShould) {
  open(11);
  QXP qxp{};
  // The entry points take arrays of writable strings, hence the casts.
  char *names[] = {const_cast<char *>("src")}, *values[] = {const_cast<char *>("a.b")};
  QXStream stream{};
  // An arbitrary value, so that a write to the stream type by the plug-in would show.
  uint16_t stype = 77;
  // A null instance must be refused before the other arguments are looked at, so even a second
  // null gives this same answer.
  EXPECT_EQ(funcs.newp("x/y", nullptr, QX_EMBED, 1, names, values, nullptr), QXERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(funcs.destroy(nullptr, nullptr), QXERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(funcs.setwindow(nullptr, nullptr), QXERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(funcs.newstream(nullptr, "x/y", &stream, 0, &stype), QXERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(funcs.writeready(nullptr, &stream), QXERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(funcs.write(nullptr, &stream, 0, 1, values[0]), QXERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(funcs.destroystream(nullptr, &stream, QXRES_DONE), QXERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(funcs.setwindow(&qxp, nullptr), QXERR_GENERIC_ERROR) << "no instance data";
  // Taken before New, to compare with the count once the instance is destroyed.
  const DWORD blocks = w16_GlobalBlockCount();
  ASSERT_EQ(funcs.newp("x/y", &qxp, QX_FULL, 1, names, values, nullptr), QXERR_NO_ERROR);
  ASSERT_NE(qxp.pdata, nullptr);
  EXPECT_GT(w16_GlobalBlockCount(), blocks);
  EXPECT_EQ(funcs.setwindow(&qxp, nullptr), QXERR_GENERIC_ERROR) << "no window record";
  EXPECT_EQ(funcs.newstream(&qxp, "x/y", &stream, 0, &stype), QXERR_NO_ERROR);
  EXPECT_EQ(stype, 77) << "the stream type is the host's";
  EXPECT_EQ(funcs.writeready(&qxp, &stream), -1);
  EXPECT_EQ(funcs.write(&qxp, &stream, 0, 1, values[0]), -1);
  EXPECT_EQ(funcs.destroystream(&qxp, &stream, QXRES_DONE), QXERR_NO_ERROR);
  // A zeroed record has window 0, which means the window is taken away. With no child there is
  // nothing to do, and that is no error.
  QXWindow none{};
  EXPECT_EQ(funcs.setwindow(&qxp, &none), QXERR_NO_ERROR) << "no window and no child";
  // Any non-null pointer will do: Destroy must set it to null, and it is never followed.
  QXSavedData *saved = reinterpret_cast<QXSavedData *>(&qxp);
  EXPECT_EQ(funcs.destroy(&qxp, &saved), QXERR_NO_ERROR);
  EXPECT_EQ(saved, nullptr);
  EXPECT_EQ(qxp.pdata, nullptr);
  EXPECT_EQ(w16_GlobalBlockCount(), blocks) << "the record and its strings are freed";
  EXPECT_EQ(funcs.destroy(&qxp, nullptr), QXERR_NO_ERROR) << "no data left";

  // No memory for the record, and none for a string.
  for (long budget : {0L, 1L}) {
    // With 0 the record itself cannot be allocated and New fails. With 1 the record takes the
    // single allocation and the copies of the type and the extension fail, which New tolerates.
    w16_SetGlobalAllocBudget(budget);
    const QXError r = funcs.newp("x/y", &qxp, QX_EMBED, 1, names, values, nullptr);
    // Put back right after the call, so the checks below run without the limit.
    w16_SetGlobalAllocBudget(-1);
    if (budget == 0) {
      EXPECT_EQ(r, QXERR_OUT_OF_MEMORY_ERROR);
      EXPECT_EQ(qxp.pdata, nullptr);
    } else {
      EXPECT_EQ(r, QXERR_NO_ERROR) << "a string that could not be copied is left out";
      EXPECT_EQ(funcs.destroy(&qxp, nullptr), QXERR_NO_ERROR);
    }
  }
  // Neither the failed New nor the one with missing strings leaves a block behind.
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
  EXPECT_EQ(funcs.urlnotify != nullptr, true) << "a host of minor 11 has URLNotify";
}

// A window that cannot be made deletes the instance's data: 4, and the
// Destroy after it finds nothing.
TEST_F(StubPlayEntries, AWindowThatCannotBeMadeEndsTheInstancesData) {
  open(11);
  HWND page = makePage(200, 100);
  ASSERT_NE(page, 0);
  // Without its class CreateWindow fails, WM_CREATE never runs and the record's `child` stays 0,
  // which SetWindow takes as failure.
  ASSERT_TRUE(UnregisterClass("NullPluginClass", library));
  QXP qxp{};
  const DWORD blocks = w16_GlobalBlockCount();
  // Null arrays are fine with a count of 0, as the loop over the attributes does not run.
  ASSERT_EQ(funcs.newp("x/y", &qxp, QX_EMBED, 0, nullptr, nullptr, nullptr), QXERR_NO_ERROR);
  QXWindow record{};
  record.window = page;
  record.width = 200;
  record.height = 100;
  EXPECT_EQ(funcs.setwindow(&qxp, &record), QXERR_MODULE_LOAD_FAILED_ERROR);
  EXPECT_EQ(qxp.pdata, nullptr);
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
  EXPECT_EQ(funcs.destroy(&qxp, nullptr), QXERR_NO_ERROR);
  // The window fails before the type is looked up, so nothing is offered.
  EXPECT_TRUE(dialogs.empty());
  DestroyWindow(page);
}

// The icon window gone with the host's window is forgotten: the next
// SetWindow with a window makes it again there.
TEST_F(StubPlayEntries, AWindowGoneWithItsParentIsMadeAgain) {
  open(11);
  // The type is recorded beforehand so that SetWindow opens no dialog; this fixture's table has no
  // functions to answer its questions.
  write("CORVANE/CORVANE.INI", "[Default Plugin]\r\nx/y=1\r\n");
  HWND page = makePage(200, 100);
  QXP qxp{};
  ASSERT_EQ(funcs.newp("x/y", &qxp, QX_EMBED, 0, nullptr, nullptr, nullptr), QXERR_NO_ERROR);
  QXWindow record{};
  record.window = page;
  ASSERT_EQ(funcs.setwindow(&qxp, &record), QXERR_NO_ERROR);
  ASSERT_NE(GetWindow(page, GW_CHILD), 0);
  EXPECT_TRUE(dialogs.empty()) << "the type was offered before";
  // Destroys the icon window too. If the record kept the old handle, the next SetWindow would
  // believe a window exists and make none.
  DestroyWindow(page);
  HWND next = makePage(150, 60);
  record.window = next;
  ASSERT_EQ(funcs.setwindow(&qxp, &record), QXERR_NO_ERROR);
  HWND child = GetWindow(next, GW_CHILD);
  ASSERT_NE(child, 0);
  RECT r;
  GetClientRect(child, &r);
  // The new child takes its size from the new page, not from the first one.
  EXPECT_EQ(r.right, 150);
  EXPECT_EQ(r.bottom, 60);
  EXPECT_EQ(funcs.destroy(&qxp, nullptr), QXERR_NO_ERROR);
  // Destroy must take the icon window with it although the page is still there.
  EXPECT_FALSE(IsWindow(child));
  DestroyWindow(next);
}

// URLNotify, whatever it is told, writes the note page into the finder's
// window: string 314, which the plug-in's table lacks (an empty page),
// or WIN.INI's [corvane] "findernote"; a host below minor 9 has none.
TEST_F(StubPlayEntries, URLNotifyWritesTheNotePage) {
  open(9);
  ASSERT_NE(funcs.urlnotify, nullptr);
  // Never passed to New: the notification needs an instance but does not read its record.
  QXP qxp{};
  funcs.urlnotify(&qxp, "http://anything/", QXRES_NETWORK_ERR, nullptr);
  // The stream is closed as done (0) although the notification reported a network error.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"NewStream text/html asd_plugin_finder", "Write 0 ", "DestroyStream 0"}));
  // Leaves just the second notification's calls for the next comparison.
  g_calls.clear();
  // Replaces the whole file; the note page does not need the finder host dropped here. The text is
  // 30 characters long, which is the length expected in Write.
  setWinIni("[corvane]\r\nfindernote=<p>Looking for the plug-in</p>\r\n");
  funcs.urlnotify(&qxp, "", QXRES_DONE, &qxp);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"NewStream text/html asd_plugin_finder",
                                               "Write 30 <p>Looking for the plug-in</p>", "DestroyStream 0"}));
}

TEST_F(StubPlayEntries, AHostBelowMinorNineGetsNoURLNotify) {
  // One below the first minor version that has the notification, while the test above uses 9
  // itself; together they fix the limit.
  open(8);
  EXPECT_EQ(funcs.urlnotify, nullptr);
}

}  // namespace
