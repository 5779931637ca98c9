// prefscmd.cpp: `corvane prefs`: read, query, change, clear, lock, list and
// save preferences.
#include "prefscmd.h"

#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "basert16/prhost.h"
#include "optstore/prefapi.h"
#include "win16/msgbox.h"

namespace {

const char kUsage[] =
    "usage: corvane prefs [--user FILE] [--config FILE]... [--lock FILE] ACTION...\n"
    "actions: get NAME | set NAME VALUE | clear NAME | locked NAME | children BRANCH |\n"
    "         list | save | save-as FILE\n";

// Standard output is flushed before anything goes to standard error, so the
// two read in order when they share a file.
INT16 printBox(HWND, const char *text, const char *caption, UINT, void *) {
  std::fflush(stdout);
  std::fprintf(stderr, "box [%s] %s\n", caption, text);
  return IDOK;
}

// Reports a failed step (or a warning): 1.
__attribute__((format(printf, 1, 2))) int report(const char *format, ...) {
  std::fflush(stdout);
  std::fputs("corvane prefs: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  return 1;
}

// The whole text as a 32-bit integer.
bool parseInt(const char *text, int32 *value) {
  if (*text == '\0') return false;
  char *end;
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  if (*end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<int32>(v);
  return true;
}

int get(const char *name) {
  switch (PREF_GetPrefType(name)) {
    case PrefKindString: {
      char *text = nullptr;
      if (PREF_CopyCharPref(name, &text) != PrefOK) return report("%s has no value", name);
      std::printf("%s\n", text);
      rt_free(text);
      return 0;
    }
    case PrefKindInt: {
      int32 value;
      PREF_GetIntPref(name, &value);
      std::printf("%ld\n", static_cast<long>(value));
      return 0;
    }
    case PrefKindBool: {
      PRBool value;
      PREF_GetBoolPref(name, &value);
      std::printf("%s\n", value ? "true" : "false");
      return 0;
    }
    default:
      return report("no preference %s", name);
  }
}

// A new preference takes its kind from the text: true or false, an
// integer, else a string; an existing one keeps its kind.
int set(const char *name, const char *text) {
  int16 kind = PREF_GetPrefType(name);
  bool isBool = std::strcmp(text, "true") == 0 || std::strcmp(text, "false") == 0;
  int32 number;
  bool isInt = parseInt(text, &number);
  if (kind == -1) kind = isBool ? PrefKindBool : isInt ? PrefKindInt : PrefKindString;
  PrefResult r;
  if (kind == PrefKindBool) {
    if (!isBool) return report("%s takes true or false", name);
    r = PREF_SetBoolPref(name, text[0] == 't');
  } else if (kind == PrefKindInt) {
    if (!isInt) return report("%s takes a 32-bit integer", name);
    r = PREF_SetIntPref(name, number);
  } else {
    r = PREF_SetCharPref(name, text);
  }
  // The store refuses a value its file could not carry.
  if (r == PrefFailed) return report("%s could not be set: too long to be saved", name);
  if (r < 0) return report("%s could not be set", name);
  if (PREF_PrefIsLocked(name)) report("%s is locked: the new value is kept but not used", name);
  return 0;
}

int children(const char *branch) {
  char *list = nullptr;
  if (PREF_CreateChildList(branch, &list) != PrefOK) return report("out of memory");
  intn cursor = 0;
  while (const char *child = PREF_NextChild(list, &cursor)) std::printf("%s\n", child);
  rt_free(list);
  return 0;
}

// The HTML listing, one preference a line.
int list() {
  char *text = PREF_AboutConfig();
  if (text == nullptr) return report("out of memory");
  std::string lines;
  for (const char *p = text; *p != '\0'; ++p) {
    lines += *p;
    if (lines.size() >= 4 && lines.compare(lines.size() - 4, 4, "<br>") == 0) lines += '\n';
  }
  rt_free(text);
  std::fputs(lines.c_str(), stdout);
  if (lines.empty() || lines.back() != '\n') std::fputc('\n', stdout);
  return 0;
}

int save(const char *fileName) {
  int16 r = fileName != nullptr ? PREF_SavePrefFileAs(fileName) : PREF_SavePrefFile();
  if (r == 0) return 0;
  if (r > 0) return report("cannot write the file: %s", std::strerror(r));
  return report("cannot save");
}

int clear(const char *name) {
  return PREF_ClearUserPref(name) == PrefOK ? 0 : report("%s has no user value", name);
}

int locked(const char *name) {
  std::printf("%s\n", PREF_PrefIsLocked(name) ? "locked" : "not locked");
  return 0;
}

int saveToUserFile(const char *) { return save(nullptr); }
int listAll(const char *) { return list(); }

// The actions: each takes its words after the action's name.
struct Action {
  const char *name;
  int words;
  int (*one)(const char *);                 // one word or none
  int (*two)(const char *, const char *);   // two words
};
const Action kActions[] = {
    {"get", 1, get, nullptr},
    {"set", 2, nullptr, set},
    {"clear", 1, clear, nullptr},
    {"locked", 1, locked, nullptr},
    {"children", 1, children, nullptr},
    {"list", 0, listAll, nullptr},
    {"save", 0, saveToUserFile, nullptr},
    {"save-as", 1, save, nullptr},
};

// The action at argv[i] when it is one with all its words, else null.
const Action *actionAt(int argc, char **argv, int i) {
  for (const Action &a : kActions)
    if (std::strcmp(argv[i], a.name) == 0) return i + a.words < argc ? &a : nullptr;
  return nullptr;
}

bool actionsValid(int argc, char **argv, int first) {
  for (int i = first; i < argc;) {
    const Action *a = actionAt(argc, argv, i);
    if (a == nullptr) return false;
    i += 1 + a->words;
  }
  return true;
}

struct Options {
  const char *user = nullptr;
  std::vector<const char *> configs;
  const char *lock = nullptr;
  int firstAction = 0;
};

bool parseOptions(int argc, char **argv, Options *o) {
  int i = 1;
  for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
    if (std::strcmp(argv[i], "--user") == 0) o->user = argv[i + 1];
    else if (std::strcmp(argv[i], "--config") == 0) o->configs.push_back(argv[i + 1]);
    else if (std::strcmp(argv[i], "--lock") == 0) o->lock = argv[i + 1];
    else return false;
  }
  o->firstAction = i;
  return i < argc && actionsValid(argc, argv, i);
}

int runPrefs(const Options &o, int argc, char **argv) {
  int status = 0;
  // A missing user file is a first start: the store begins empty.
  PREF_Init(o.user);
  JSContext *cx = nullptr;
  PREF_GetConfigContext(&cx);
  if (cx == nullptr) return report("the store cannot start");
  for (const char *config : o.configs)
    if (PREF_ReadUserJSFile(config) != PrefOK) status = report("config script %s failed", config);
  if (o.lock != nullptr) {
    PrefResult r = PREF_ReadLockFile(o.lock);
    if (r == PrefBadLockFile) status = report("lock file %s does not match its digest", o.lock);
    else if (r != PrefOK) status = report("lock file %s cannot be read", o.lock);
  }
  for (int i = o.firstAction; i < argc;) {
    const Action *a = actionAt(argc, argv, i);
    int r = a->words == 2 ? a->two(argv[i + 1], argv[i + 2])
                           : a->one(a->words == 1 ? argv[i + 1] : nullptr);
    if (r != 0) status = 1;
    i += 1 + a->words;
  }
  return status;
}

}  // namespace

int corvane_PrefsCommand(int argc, char **argv) {
  Options o;
  if (!parseOptions(argc, argv, &o)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  W16MessageBoxAnswerer previous = w16_SetMessageBoxAnswerer(printBox, nullptr);
  int status = runPrefs(o, argc, argv);
  PREF_Cleanup();
  w16_SetMessageBoxAnswerer(previous, nullptr);
  std::fflush(stdout);
  return status;
}
