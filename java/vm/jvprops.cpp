// jvprops.cpp: the Java system properties (see jvprops.h).
#include "beanvm16/jvbasis.h"
#include "jvprops.h"

#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "basert16/prhost.h"
#include "basert16/prprf.h"
#include "basert16/prsystem.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "jvhooks.h"
#include "sys/jvpath.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvsys.h"
#include "win16/dosfile.h"

namespace {

// Settings of the build.
constexpr const char kVendor[] = "Corvane";
constexpr const char kVendorUrl[] = "http://www.corvane.com/";
constexpr const char kDefaultDebugger[] = "jdb16";
constexpr const char kDefaultDebugAgent[] = "corvane.debug.Agent";

// The C library's zone when TZ is unset (the DOS library's default).
constexpr const char kDefaultZone[] = "PST8PDT";
constexpr const char kLatin1[] = "8859_1";
// Buffers of the system information and current-directory calls.
constexpr uintn kInfoBuffer = 512;

// A row of the language, country and encoding tables: the text looked
// for and what it stands for.
struct Alias {
  const char *alias, *code;
};
// A row of the time-zone table: found by the C library's zone name, else
// by the zone's offset.
struct ZoneRow {
  const char *windowsName, *id;
  int32 tenthsOfHour;  // east of universal time
};

#define PROP_LANGUAGE(alias, code) {alias, code},
#define PROP_COUNTRY(alias, code)
#define PROP_ENCODING(key, name)
#define PROP_ZONE(name, id, offset)
constexpr Alias kLanguages[] = {
#include "jvprops.tbl"
    {"", ""}};
#undef PROP_LANGUAGE
#undef PROP_COUNTRY
#define PROP_LANGUAGE(alias, code)
#define PROP_COUNTRY(alias, code) {alias, code},
constexpr Alias kCountries[] = {
#include "jvprops.tbl"
    {"", ""}};
#undef PROP_COUNTRY
#undef PROP_ENCODING
#define PROP_COUNTRY(alias, code)
#define PROP_ENCODING(key, name) {key, name},
constexpr Alias kEncodings[] = {
#include "jvprops.tbl"
    {"", ""}};
#undef PROP_ENCODING
#undef PROP_ZONE
#define PROP_ENCODING(key, name)
#define PROP_ZONE(name, id, offset) {name, id, offset},
constexpr ZoneRow kZones[] = {
#include "jvprops.tbl"
    {"", "", 0}};
#undef PROP_LANGUAGE
#undef PROP_COUNTRY
#undef PROP_ENCODING
#undef PROP_ZONE

template <typename Row, size_t N>
constexpr size_t rows(const Row (&)[N]) {
  return N - 1;  // the empty row ends each table
}
static_assert(rows(kLanguages) == 140 && rows(kCountries) == 90);
static_assert(rows(kEncodings) == 25 && rows(kZones) == 28);

char *g_userName = nullptr;
char *g_homeDirectory = nullptr;
char *const *g_launcherPairs = nullptr;

// The code of the first row whose alias is `text`, or null.
const char *codeOf(const Alias *table, const char *text) {
  for (const Alias *row = table; row->alias[0] != '\0'; ++row)
    if (strcmp(row->alias, text) == 0) return row->code;
  return nullptr;
}

const char *orDefault(const char *value, const char *fallback) {
  return value != nullptr ? value : fallback;
}

// A Java string of the text's bytes as makeJavaString widens them, at any
// length; null (the exception pending) when memory runs out.
Hjava_lang_String *javaText(const char *text) {
  size_t length = strlen(text);
  if (length <= 0xFFFF) return makeJavaString(text, static_cast<uint16>(length));
  auto *chars = static_cast<unicode *>(rt_malloc(length * sizeof(unicode)));
  if (chars == nullptr) {
    SignalOutOfMemory();
    return nullptr;
  }
  for (size_t i = 0; i < length; ++i) chars[i] = static_cast<unicode>(static_cast<int8>(text[i]));
  Hjava_lang_String *s = makeJavaStringOfChars(chars, static_cast<int32>(length));
  rt_free(chars);
  return s;
}

// Enters the properties of one initProperties call into its Java object.
class PropertySink {
 public:
  explicit PropertySink(HObject *properties) : properties_(properties), ee_(EE()) {}

  void put(const char *key, const char *value) {
    Hjava_lang_String *k = javaText(key);
    Hjava_lang_String *v = k != nullptr ? javaText(value) : nullptr;
    if (v == nullptr) return;
    execute_java_dynamic_method(ee_, properties_, "put",
                                "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;", k, v);
  }

  ExecEnv *ee() const { return ee_; }

 private:
  HObject *properties_;
  ExecEnv *ee_;
};

// The C library's character-type locale of the environment, or null.
const char *environmentLocale() {
  for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char *value = getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return nullptr;
}

// The encoding the encoding table gives the key, or the language's own row.
const char *encodingOf(const char *key, const char *language) {
  const char *fallback = nullptr;
  for (const Alias *row = kEncodings; row->alias[0] != '\0'; ++row) {
    if (strcmp(row->alias, key) == 0) return row->code;
    if (fallback == nullptr && strcmp(row->alias, language) == 0) fallback = row->code;
  }
  return orDefault(fallback, kLatin1);
}

// Whether the converter class of the encoding can be loaded.
bool haveConverter(ExecEnv *ee, const char *encoding) {
  char *name = PR_smprintf(JV_CHAR_TO_BYTE_PREFIX "%s", encoding);
  if (name == nullptr) return false;
  bool pendingBefore = exceptionOccurred(ee);
  bool found = FindClass(nullptr, name, PR_TRUE) != nullptr;
  if (!pendingBefore && exceptionOccurred(ee)) exceptionClear(ee);
  rt_free(name);
  return found;
}

void putDefaultLocale(PropertySink *sink) {
  sink->put("user.language", "en");
  sink->put("file.encoding", kLatin1);
}

void putLocale(PropertySink *sink) {
  const char *locale = environmentLocale();
  if (locale == nullptr) return putDefaultLocale(sink);
  sink->put("user.lc_ctype", locale);
  char *lower = rt_strdup(locale);
  if (lower == nullptr) return putDefaultLocale(sink);
  for (char *p = lower; *p != '\0'; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  char *country = strchr(lower, '_');
  if (country != nullptr) {
    *country++ = '\0';
    if (char *dot = strchr(country, '.')) *dot = '\0';
  }
  const char *language = codeOf(kLanguages, lower);
  if (language == nullptr || language[0] == '\0') language = "en";
  sink->put("user.language", language);
  const char *region = country != nullptr ? codeOf(kCountries, country) : nullptr;
  if (region != nullptr && region[0] == '\0') region = nullptr;
  if (region != nullptr) sink->put("user.region", region);
  char *key = region != nullptr ? PR_smprintf("%s_%s", language, region) : rt_strdup(language);
  const char *encoding = key != nullptr ? encodingOf(key, language) : kLatin1;
  if (!haveConverter(sink->ee(), encoding)) encoding = kLatin1;
  sink->put("file.encoding", encoding);
  rt_free(key);
  rt_free(lower);
}

// The standard zone name and the offset west of universal time in seconds
// that the C library's time-zone set-up reads from TZ:
// name[+|-]hh[:mm[:ss]][daylight name].
struct ZoneSetting {
  char name[64];
  int32 secondsWest;
};

// The number of a TZ field; at most five digits are read, so hours,
// minutes and seconds add up without overflow.
int32 readNumber(const char **p) {
  int32 n = 0;
  while (**p >= '0' && **p <= '9' && n < 10000) n = n * 10 + (*(*p)++ - '0');
  return n;
}

ZoneSetting zoneSetting() {
  const char *tz = getenv("TZ");
  if (tz == nullptr || tz[0] == '\0') tz = kDefaultZone;
  ZoneSetting zone{};
  size_t n = 0;
  const char *p = tz;
  for (; *p != '\0' && *p != '+' && *p != '-' && !(*p >= '0' && *p <= '9'); ++p)
    if (n + 1 < sizeof zone.name) zone.name[n++] = *p;
  int32 sign = *p == '-' ? -1 : 1;
  if (*p == '+' || *p == '-') ++p;
  int32 seconds = readNumber(&p) * 3600;
  for (int32 unit = 60; unit >= 1 && *p == ':'; unit /= 60) {
    ++p;
    seconds += readNumber(&p) * unit;
  }
  zone.secondsWest = sign * seconds;
  return zone;
}

const char *zoneId() {
  ZoneSetting zone = zoneSetting();
  for (const ZoneRow *row = kZones; row->windowsName[0] != '\0'; ++row)
    if (strcmp(row->windowsName, zone.name) == 0) return row->id;
  for (const ZoneRow *row = kZones; row->windowsName[0] != '\0'; ++row)
    if (int64{row->tenthsOfHour} * 360000 == int64{-1000} * zone.secondsWest) return row->id;
  return "GMT";
}

void putSystemInfo(PropertySink *sink, const char *key, intn selector) {
  char text[kInfoBuffer];
  text[0] = '\0';
  PR_GetSystemInfo(selector, text, sizeof text);
  sink->put(key, text);
}

void putDebugAgent(PropertySink *sink, const char *agent) {
  sink->put("java.debug.agent", agent);
  sysSetDebugAgentClass(agent);
}

void putLauncherPairs(PropertySink *sink) {
  if (g_launcherPairs == nullptr) return;
  for (char *const *pair = g_launcherPairs; pair[0] != nullptr && pair[1] != nullptr; pair += 2) {
    if (strcmp(pair[0], "java.debug.agent") == 0) putDebugAgent(sink, pair[1]);
    else sink->put(pair[0], pair[1]);
  }
}

// "java.home": the folder of the class library, the first class path
// element that names one of the product's archives (C:\CORVANE for
// C:\CORVANE\BASIS40.JAR); the current directory when none does.
void putJavaHome(PropertySink *sink) {
  char folder[kInfoBuffer];
  const char *path = orDefault(CLASSPATH(), "");
  for (const char *element = path; *element != '\0';) {
    const char *end = strchr(element, ';');
    if (end == nullptr) end = element + strlen(element);
    char name[kInfoBuffer];
    const size_t length = static_cast<size_t>(end - element);
    if (length < sizeof name) {
      memcpy(name, element, length);
      name[length] = '\0';
      char *full = sysIsSystemZipFile(name) ? dos_fullpath(folder, name, sizeof folder) : nullptr;
      char *last = full != nullptr ? strrchr(full, '\\') : nullptr;
      if (last != nullptr) {
        last[last == full + 2 && full[1] == ':' ? 1 : 0] = '\0';  // "C:\" keeps its separator
        sink->put("java.home", full);
        return;
      }
    }
    element = *end != '\0' ? end + 1 : end;
  }
  sink->put("java.home", orDefault(dos_fullpath(folder, ".", sizeof folder), ""));
}

void keepCopy(char **slot, const char *text) {
  if (text == nullptr) return;
  char *copy = rt_strdup(text);
  if (copy == nullptr) return;
  rt_free(*slot);
  *slot = copy;
}

}  // namespace

void sysSetUserNameHomeDirectory(const char *userName, const char *homeDirectory) {
  keepCopy(&g_userName, userName);
  keepCopy(&g_homeDirectory, homeDirectory);
}

void sysSetLauncherProperties(char *const *pairs) { g_launcherPairs = pairs; }

HObject *java_lang_System_initProperties(void *, HObject *properties) {
  PropertySink sink(properties);
  sink.put("java.version", "1.1.5");
  sink.put("java.vendor", kVendor);
  sink.put("java.vendor.url", kVendorUrl);
  char version[16];
  PR_snprintf(version, sizeof version, "%d.%d", 45, 3);
  sink.put("java.class.version", version);
  sink.put("java.class.path", orDefault(CLASSPATH(), ""));
  putJavaHome(&sink);
  putSystemInfo(&sink, "os.name", PR_SI_SYSNAME);
  putSystemInfo(&sink, "os.version", PR_SI_RELEASE);
  putSystemInfo(&sink, "os.arch", PR_SI_ARCHITECTURE);
  sink.put("java.compiler", "rapidc16");
  sink.put("java.debugger", orDefault(rt_getenv("CORVANE_JAVA_DEBUGGER"), kDefaultDebugger));
  putDebugAgent(&sink, orDefault(rt_getenv("CORVANE_JAVA_DEBUGAGENT"), kDefaultDebugAgent));
  sink.put("corvane.dbghook.dll", "dbghook16");
  sink.put("file.separator", "\\");
  sink.put("path.separator", ";");
  sink.put("line.separator", "\r\n");
  sink.put("awt.font.symbol", "ZapfDingbats");
  sink.put("user.name", orDefault(g_userName, orDefault(rt_getenv("USER"), "?")));
  sink.put("user.home", orDefault(g_homeDirectory, orDefault(rt_getenv("HOME"), "/")));
  char directory[kInfoBuffer];
  sink.put("user.dir", orDefault(dos_fullpath(directory, ".", sizeof directory), ""));
  putLocale(&sink);
  sink.put("file.encoding.pkg", JV_CONVERTER_PACKAGE_DOTTED);
  sink.put("user.timezone", zoneId());
  sink.put("awt.toolkit", orDefault(rt_getenv("JAVA_AWT"), JV_WTOOLKIT_DOTTED));
  sink.put("awt.hosttoolkit", JV_WAPPLET_HOST_TOOLKIT_DOTTED);
  sink.put("awt.appletWarning", "Java Applet Window");
  sink.put("awt.imagefetchers", "1");
  sink.put("console.bufferlength", "32768");
  putLauncherPairs(&sink);
  return properties;
}
