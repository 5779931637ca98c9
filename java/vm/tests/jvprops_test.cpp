// The system properties: the set and its order, the locale, encoding and
// time-zone derivations under chosen LC_ALL and TZ, the user's name and
// home, and the launcher's "-D" pairs.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "basert16/prhost.h"
#include "sys/jvpath.h"
#include "jvprops.h"
#include "jvhooks_fixture.h"

namespace {

// The locale and time-zone variables are not kept here: the tests set those in the process's real
// environment with setenv.
std::map<std::string, std::string> g_environment;  // what rt_getenv sees

// Hands out a pointer into the map's own string, good only until that entry is changed or erased.
// A missing name gives null, while an entry with an empty value gives an empty string.
char *hostGetEnv(const char *name) {
  auto it = g_environment.find(name);
  return it != g_environment.end() ? it->second.data() : nullptr;
}

// Keeps the low byte of each UTF-16 unit, which is exact for the ASCII keys and values compared
// here; U+20AC would come out as 0xAC.
std::string narrow(const std::u16string &s) {
  std::string out;
  for (char16_t c : s) out += static_cast<char>(c);
  return out;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Gives each test a known start: an empty host environment map, none of the four locale and zone
// variables, and no launcher pairs. The class path is not reset here, so tests that set one put it
// back to null themselves.
class Properties : public testing::Test {
 protected:
  void SetUp() override {
    jvt::StartVM();
    jvt::ResetHooks();
    g_environment.clear();
    // Static because PR_MDInit is given its address, and a local would be gone once SetUp
    // returned.
    static PRHostServices services{};
    services.getEnv = hostGetEnv;
    PR_MDInit(&services);
    // The machine's own locale and zone would otherwise decide the results, so they are remembered
    // and removed.
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG", "TZ"}) {
      const char *old = getenv(name);
      // The value is copied before unsetenv, since getenv's pointer need not outlive a change to
      // the environment. The flag tells an unset variable from one set to an empty string.
      saved_[name] = old != nullptr ? std::make_pair(true, std::string(old)) : std::make_pair(false, "");
      unsetenv(name);
    }
    sysSetLauncherProperties(nullptr);
  }
  void TearDown() override {
    PR_MDInit(nullptr);
    // A variable that was unset before is removed again, not set to "", so the process leaves the
    // test with the environment it had.
    for (auto &[name, value] : saved_)
      if (value.first) setenv(name.c_str(), value.second.c_str(), 1);
      else unsetenv(name.c_str());
    // The launcher test registers an array local to its own body, so nothing may go on referring
    // to it after the test.
    sysSetLauncherProperties(nullptr);
  }

  // Every put of one initProperties run, in order.
  Pairs Run() {
    // The hooks collect puts across calls, so the record is emptied first and the result holds
    // this run alone.
    jvt::Hooks().puts.clear();
    JHandle properties{};
    // The handle is an empty local: the puts are read from the hooks' record, and the handle
    // itself only has to come back as the return value.
    EXPECT_EQ(java_lang_System_initProperties(nullptr, &properties), &properties);
    Pairs out;
    for (auto &[k, v] : jvt::Hooks().puts) out.emplace_back(narrow(k), narrow(v));
    return out;
  }
  // The value each key ends with ("<none>" for a key never put).
  static std::string Final(const Pairs &pairs, const std::string &key) {
    // A later put of the same key replaces an earlier one, as in a real table: 1.1.5 and then 9.9
    // for java.version gives 9.9.
    std::string value = "<none>";
    for (auto &[k, v] : pairs)
      if (k == key) value = v;
    return value;
  }
  // Each name maps to whether it was set and, if so, its old value.
  std::map<std::string, std::pair<bool, std::string>> saved_;
};

TEST_F(Properties, TheSetInItsOrder) {
  g_environment = {{"USER", "ann"}, {"HOME", "/home/ann"}};
  setCLASSPATH(nullptr);
  Pairs pairs = Run();
  // Vectors compare by length and position, so an added, missing or moved property fails the test.
  // With no locale set, neither user.lc_ctype nor user.region is put, and the null class path
  // shows up as an empty string.
  const Pairs want = {
      {"java.version", "1.1.5"},
      {"java.vendor", "Corvane"},
      {"java.vendor.url", "http://www.corvane.com/"},
      {"java.class.version", "45.3"},
      {"java.class.path", ""},
      {"java.home", "C:\\"},
      {"os.name", "16-bit Windows"},
      {"os.version", "3.1"},
      {"os.arch", "x86"},
      {"java.compiler", "rapidc16"},
      {"java.debugger", "jdb16"},
      {"java.debug.agent", "corvane.debug.Agent"},
      {"corvane.dbghook.dll", "dbghook16"},
      {"file.separator", "\\"},
      {"path.separator", ";"},
      {"line.separator", "\r\n"},
      {"awt.font.symbol", "ZapfDingbats"},
      {"user.name", "ann"},
      {"user.home", "/home/ann"},
      {"user.dir", "C:\\"},
      {"user.language", "en"},
      {"file.encoding", "8859_1"},
      {"file.encoding.pkg", "basis.io"},
      {"user.timezone", "PST"},
      {"awt.toolkit", "basis.awt.windows.WToolkit"},
      {"awt.hosttoolkit", "basis.awt.windows.WAppletHostToolkit"},
      {"awt.appletWarning", "Java Applet Window"},
      {"awt.imagefetchers", "1"},
      {"console.bufferlength", "32768"},
  };
  EXPECT_EQ(pairs, want);
}

TEST_F(Properties, EnvironmentAndClassPathSettings) {
  g_environment = {{"JAVA_AWT", "my.Toolkit"},
                   {"CORVANE_JAVA_DEBUGGER", "C:\\DBG\\JDB.EXE"},
                   {"CORVANE_JAVA_DEBUGAGENT", "my.Agent"}};
  // The path is passed in a block from rt_malloc which the test does not free afterwards. The text
  // takes 21 characters and a terminator of the 32 bytes.
  char *path = static_cast<char *>(rt_malloc(32));
  strcpy(path, "C:\\JAVA\\CLASSES.ZIP;.");
  setCLASSPATH(path);
  Pairs pairs = Run();
  EXPECT_EQ(Final(pairs, "awt.toolkit"), "my.Toolkit");
  EXPECT_EQ(Final(pairs, "java.debugger"), "C:\\DBG\\JDB.EXE");
  EXPECT_EQ(Final(pairs, "java.debug.agent"), "my.Agent");
  EXPECT_EQ(Final(pairs, "java.class.path"), "C:\\JAVA\\CLASSES.ZIP;.");
  // Neither USER nor HOME is in the map in this test, so both properties take their fixed
  // defaults.
  EXPECT_EQ(Final(pairs, "user.name"), "?");
  EXPECT_EQ(Final(pairs, "user.home"), "/");
  setCLASSPATH(nullptr);
}

// java.home is the folder of the first class-path element that names one
// of the product's archives, else the current directory (C:\ here).
TEST_F(Properties, JavaHomeIsTheClassLibrarysFolder) {
  // Archive names match in either case but must be whole: in the second row C:\APPS names no
  // archive, so the lower-case basis40.jar wins before vexa40.jar is reached, and in the fifth
  // basis40.jar.bak is passed over for quirt.zip. An archive named without a folder gives the
  // current directory.
  const struct {
    const char *classPath, *home;
  } cases[] = {
      {"C:\\CORVANE\\BASIS40.JAR", "C:\\CORVANE"},
      {"C:\\APPS;C:\\LIB\\Sub\\basis40.jar;C:\\vexa40.jar", "C:\\LIB\\Sub"},
      {"C:\\BASIS40.JAR", "C:\\"},
      {"C:\\JAVA\\CLASSES.ZIP;.", "C:\\"},
      {"C:\\JAVA\\basis40.jar.bak;C:\\X\\quirt.zip", "C:\\X"},
      {"vexa40.jar", "C:\\"},
      {"", "C:\\"},
  };
  for (const auto &c : cases) {
    // Each row gets a new block, with one byte more for the terminator, because setCLASSPATH is
    // handed a heap string each time.
    char *path = static_cast<char *>(rt_malloc(strlen(c.classPath) + 1));
    strcpy(path, c.classPath);
    setCLASSPATH(path);
    EXPECT_EQ(Final(Run(), "java.home"), c.home) << c.classPath;
  }
  setCLASSPATH(nullptr);
}

TEST_F(Properties, HostUserNameAndHomeWinOverTheEnvironment) {
  g_environment = {{"USER", "ann"}, {"HOME", "/home/ann"}};
  // Name and home are independent: the null home leaves HOME from the environment in force while
  // the name is already the host's.
  sysSetUserNameHomeDirectory("Bob", nullptr);
  Pairs pairs = Run();
  EXPECT_EQ(Final(pairs, "user.name"), "Bob");
  EXPECT_EQ(Final(pairs, "user.home"), "/home/ann");
  char home[] = "C:\\USERS\\BOB";
  // A null name leaves the earlier "Bob" in place instead of clearing it.
  sysSetUserNameHomeDirectory(nullptr, home);
  home[0] = 'X';  // the VM keeps its own copy
  pairs = Run();
  EXPECT_EQ(Final(pairs, "user.name"), "Bob");
  EXPECT_EQ(Final(pairs, "user.home"), "C:\\USERS\\BOB");
}

struct LocaleCase {
  const char *lcAll;
  std::vector<std::string> converters;  // basis/io/CharToByte<name> classes that exist
  const char *language, *region, *encoding;
};

TEST_F(Properties, LocaleLanguageRegionAndEncoding) {
  // The encoding follows the locale but needs its converter class: Japanese_Japan.932 gives SJIS
  // when that class exists and 8859_1 when it does not. Hungarian_Hungary gets Cp1250 with no code
  // page in its name. Language and country are looked up apart, so an unknown country still leaves
  // the language, and an unknown language falls back to "en".
  const LocaleCase cases[] = {
      {"English_United States.1252", {}, "en", "US", "8859_1"},
      {"German_Switzerland.1252", {}, "de", "CH", "8859_1"},
      {"Japanese_Japan.932", {"SJIS"}, "ja", "JP", "SJIS"},
      {"Japanese_Japan.932", {}, "ja", "JP", "8859_1"},
      {"C", {}, "en", "<none>", "8859_1"},
      {"Chinese_Taiwan.950", {"Big5", "GB2312"}, "zh", "TW", "Big5"},
      {"Chinese_China.936", {"Big5", "GB2312"}, "zh", "CN", "GB2312"},
      {"chinese(taiwan)", {"Big5", "GB2312"}, "zh", "<none>", "GB2312"},
      {"RUSSIAN_RUSSIA.1251", {"Cp1251"}, "ru", "RU", "Cp1251"},
      {"ru", {"Cp1251"}, "ru", "<none>", "Cp1251"},
      {"Hungarian_Hungary", {"Cp1250"}, "hu", "HU", "Cp1250"},
      {"uk", {"Cp1251"}, "en", "<none>", "8859_1"},  // "uk" names English here
      {"Klingon_Qo'noS", {}, "en", "<none>", "8859_1"},
      {"fr_CA.UTF-8", {}, "fr", "<none>", "8859_1"},  // "ca" is no country alias
      {"English_United Kingdom", {}, "en", "GB", "8859_1"},
      {"Korean_South Korea.949", {"KSC5601"}, "ko", "KO", "KSC5601"},
      {"de_DE@euro", {}, "de", "<none>", "8859_1"},
      {"Norwegian-Nynorsk_Norway", {}, "no", "NO", "8859_1"},
      {"Greek_Greece.1253", {"Cp1251"}, "el", "GR", "8859_1"},
  };
  for (const LocaleCase &c : cases) {
    SCOPED_TRACE(c.lcAll);
    setenv("LC_ALL", c.lcAll, 1);
    // Converters of the previous row must go, or a row that expects the 8859_1 fallback could find
    // one of them.
    jvt::Hooks().systemClasses.clear();
    for (const std::string &name : c.converters) jvt::Hooks().systemClasses.push_back("basis/io/CharToByte" + name);
    Pairs pairs = Run();
    // The locale string is passed on as it was given, even when neither its language nor its
    // country is recognised.
    EXPECT_EQ(Final(pairs, "user.lc_ctype"), c.lcAll);
    EXPECT_EQ(Final(pairs, "user.language"), c.language);
    EXPECT_EQ(Final(pairs, "user.region"), c.region);
    EXPECT_EQ(Final(pairs, "file.encoding"), c.encoding);
  }
}

TEST_F(Properties, LocaleSourcesAndItsAbsence) {
  Pairs pairs = Run();  // no locale at all
  EXPECT_EQ(Final(pairs, "user.lc_ctype"), "<none>");
  EXPECT_EQ(Final(pairs, "user.language"), "en");
  EXPECT_EQ(Final(pairs, "user.region"), "<none>");
  EXPECT_EQ(Final(pairs, "file.encoding"), "8859_1");

  // The variables pile up from here on, none being removed, so each step shows that the newly set
  // one outranks those before it: LC_ALL over LC_CTYPE over LANG.
  setenv("LANG", "Japanese_Japan", 1);
  EXPECT_EQ(Final(Run(), "user.language"), "ja");
  setenv("LC_CTYPE", "Polish_Poland", 1);
  EXPECT_EQ(Final(Run(), "user.language"), "pl");
  setenv("LC_ALL", "", 1);  // empty counts as unset
  EXPECT_EQ(Final(Run(), "user.language"), "pl");
  setenv("LC_ALL", "Italian_Italy", 1);
  pairs = Run();
  EXPECT_EQ(Final(pairs, "user.language"), "it");
  EXPECT_EQ(Final(pairs, "user.region"), "IT");
}

TEST_F(Properties, ConverterLookupFailureIsCleared) {
  // The class lookup of the converter raises; the exception goes and the
  // encoding falls back.
  setenv("LC_ALL", "Russian_Russia", 1);
  // The first run shows that the converter is used when its class is found, so the fallback
  // further down can only come from the failing lookup.
  jvt::Hooks().systemClasses = {"basis/io/CharToByteCp1251"};
  EXPECT_EQ(Final(Run(), "file.encoding"), "Cp1251");
  jvt::Hooks().systemClasses.clear();
  jvt::Hooks().lookupRaises = "basis/io/CharToByteCp1251";
  Pairs pairs = Run();
  EXPECT_EQ(Final(pairs, "file.encoding"), "8859_1");
  // A leftover exception would surface in whatever code runs next, so the property code has to
  // clear it itself.
  EXPECT_FALSE(jvt::LastError().pending);
}

TEST_F(Properties, TimeZoneByNameThenOffset) {
  struct Case {
    const char *tz, *id;
  };
  // Offsets count as hours west, as in POSIX TZ strings: IST-5:30 is 19,800 seconds east and
  // NST3:30 is 12,600 seconds west. The match is exact to the second, so ABC-3:30:01, at 12,601
  // seconds east, finds no row. A known long name decides even against its offset: "Eastern
  // Standard Time-9" is EST, while an unknown name with the same -9 gives JST.
  const Case cases[] = {
      {nullptr, "PST"},          // the C library's own PST8PDT
      {"", "PST"},
      {"EST5EDT", "EST"},        // 18,000 seconds west
      {"PST8PDT", "PST"},
      {"GMT0", "GMT"},
      {"UTC", "GMT"},
      {"JST-9", "JST"},
      {"IST-5:30", "IST"},
      {"NST3:30", "CNT"},
      {"BRT3", "AGT"},           // the first of two rows 3 hours west
      {"CET-1CEST", "ECT"},
      {"NZST-12NZDT", "NST"},
      {"HST10", "HST"},
      {"AZO+1", "CAT"},
      {"XYZ7:15", "GMT"},        // no row: GMT
      {"ABC-3:30:01", "GMT"},    // seconds count
      {"Tokyo Standard Time0", "JST"},     // the zone's name comes first...
      {"Eastern Standard Time-9", "EST"},  // ...before any offset
      {"Nowhere Standard Time-9", "JST"},
      {"XYZ99999999999:99999999:9999999", "GMT"},  // absurd offsets: no row
      {"-", "GMT"},
      {":30", "GMT"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tz != nullptr ? c.tz : "(unset)");
    // Null stands for an unset TZ and "" for one set but empty; both are tried, and both must give
    // PST.
    if (c.tz != nullptr) setenv("TZ", c.tz, 1);
    else unsetenv("TZ");
    EXPECT_EQ(Final(Run(), "user.timezone"), c.id);
  }
}

TEST_F(Properties, LauncherPairsComeLastUntilOneWithoutValue) {
  // Longer than 65,535 characters, so a length held in 16 bits would cut the value short.
  std::string longValue(70000, 'v');
  // Keys and values alternate. The null after "cut" is a missing value and ends the walk there, so
  // the pair behind it is not read, whereas the empty string of my.flag is a real value and is
  // put.
  char *pairs[] = {const_cast<char *>("java.version"), const_cast<char *>("9.9"),
                   const_cast<char *>("my.flag"),      const_cast<char *>(""),
                   const_cast<char *>("java.debug.agent"), const_cast<char *>("my.Agent"),
                   const_cast<char *>("big"),          longValue.data(),
                   const_cast<char *>("cut"),          nullptr,
                   const_cast<char *>("never"),        const_cast<char *>("seen"),
                   nullptr};
  sysSetLauncherProperties(pairs);
  Pairs all = Run();
  // Guards the index below, which would wrap around if fewer than four puts were recorded.
  ASSERT_GE(all.size(), 4u);
  // Four whole pairs precede the cut, so the first of them stands fourth from the end of the list.
  EXPECT_EQ(all[all.size() - 4], std::make_pair(std::string("java.version"), std::string("9.9")));
  EXPECT_EQ(Final(all, "java.version"), "9.9");
  EXPECT_EQ(Final(all, "my.flag"), "");
  EXPECT_EQ(Final(all, "java.debug.agent"), "my.Agent");
  EXPECT_EQ(Final(all, "big"), longValue);
  EXPECT_EQ(Final(all, "cut"), "<none>");
  EXPECT_EQ(Final(all, "never"), "<none>");
  // The built-in version is still put first; the launcher's pair overrides it by coming later, not
  // by replacing it in the list.
  EXPECT_EQ(all.front().first, "java.version");
  EXPECT_EQ(all.front().second, "1.1.5");
}

}  // namespace
