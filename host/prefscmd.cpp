// prefscmd.cpp: `corvane prefs`: read, query, change, clear, lock, list and
// save preferences.
#include "prefscmd.h"
#include "cmdwords.h"
#include "usage.h"

#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "basert16/prhost.h"
#include "hostnames.h"
#include "optstore/prefapi.h"
#include "win16/dosfile.h"
#include "win16/msgbox.h"

namespace {

// Standard output is flushed before anything goes to standard error, so the
// two read in order when they share a file.
INT16 printBox(HWND, const char *text, const char *caption, UINT, void *) {
  std::fflush(stdout);
  std::fprintf(stderr, "box [%s] %s\n", caption, text);
  return IDOK;
}

// The command whose store this is, for its reports.
const char *g_command = "prefs";

// Reports a failed step (or a warning): 1.
__attribute__((format(printf, 1, 2))) int report(const char *format, ...) {
  va_list args;
  va_start(args, format);
  corvane_ReportV(g_command, 1, format, args);
  va_end(args);
  return 1;
}

// The whole text as a 32-bit integer.
bool parseInt(const char *text, int32 *value) {
  long long v;
  if (!corvane_WholeNumber(text, INT32_MIN, INT32_MAX, &v)) return false;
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

struct Options : PrefsFiles {
  int firstAction = 0;
};

// The DOS path of a file the user named for `option`; false after the
// line refusing it.
bool storePath(const char *option, const char *file, HostNameUse use, std::string *path) {
  std::string refusal;
  if (corvane_DosPathOf(file, use, "PF", path, &refusal)) return true;
  report("%s %s cannot be used: %s", option, file, refusal.c_str());
  return false;
}

bool mapFiles(PrefsFiles *o) {
  if (o->user != nullptr && !storePath("--user", o->user, HostNameUse::Write, &o->userPath)) return false;
  if (o->lock != nullptr && !storePath("--lock", o->lock, HostNameUse::Read, &o->lockPath)) return false;
  for (const char *config : o->configs) {
    o->configPaths.emplace_back();
    if (!storePath("--config", config, HostNameUse::Read, &o->configPaths.back())) return false;
  }
  return true;
}

// `save` writes the user file, `save-as` the file named; a failure names it.
int save(const char *fileName, bool userFile) {
  std::string path;
  if (!userFile && !storePath("save-as", fileName, HostNameUse::Write, &path)) return 1;
  int16 r = userFile ? PREF_SavePrefFile() : PREF_SavePrefFileAs(path.c_str());
  if (r == 0) return 0;
  if (r > 0) return report("cannot write %s: %s", fileName, std::strerror(r));
  if (r == PrefOutOfMemory) return report("cannot save %s: out of memory", fileName);
  return report("cannot save %s", fileName);
}

int clear(const char *name) {
  return PREF_ClearUserPref(name) == PrefOK ? 0 : report("%s has no user value", name);
}

int locked(const char *name) {
  std::printf("%s\n", PREF_PrefIsLocked(name) ? "locked" : "not locked");
  return 0;
}

// The actions: each takes its words after the action's name.
struct Action {
  const char *name;
  int words;
  const char *wordNames;  // what the usage calls the words
  int (*run)(const Options &o, char **words);
};
const Action kActions[] = {
    {"get", 1, "NAME", [](const Options &, char **w) { return get(w[0]); }},
    {"set", 2, "NAME VALUE", [](const Options &, char **w) { return set(w[0], w[1]); }},
    {"clear", 1, "NAME", [](const Options &, char **w) { return clear(w[0]); }},
    {"locked", 1, "NAME", [](const Options &, char **w) { return locked(w[0]); }},
    {"children", 1, "BRANCH", [](const Options &, char **w) { return children(w[0]); }},
    {"list", 0, "", [](const Options &, char **) { return list(); }},
    {"save", 0, "", [](const Options &o, char **) { return save(o.user, true); }},
    {"save-as", 1, "FILE", [](const Options &, char **w) { return save(w[0], false); }},
};

const Action *findAction(const char *name) {
  for (const Action &a : kActions)
    if (std::strcmp(name, a.name) == 0) return &a;
  return nullptr;
}

// Checks the actions from argv[first] on: -1 when all are whole, else the
// status of the bad command line it printed.
int checkActions(const Options &o, int argc, char **argv, int first) {
  if (first == argc) return corvane_BadUsage("prefs", 2, "no action given");
  for (int i = first; i < argc;) {
    const Action *a = findAction(argv[i]);
    if (a == nullptr) return corvane_BadUsage("prefs", 2, "unknown action %s", argv[i]);
    if (i + a->words >= argc) return corvane_BadUsage("prefs", 2, "%s needs %s", a->name, a->wordNames);
    if (std::strcmp(a->name, "save") == 0 && o.user == nullptr)
      return corvane_BadUsage("prefs", 2, "save needs --user FILE");
    i += 1 + a->words;
  }
  return -1;
}

// Reads the command line into *o: -1 when it is whole, else the status of
// the help or the bad command line it printed.
int parseOptions(int argc, char **argv, Options *o) {
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; i += 2) {
    if (corvane_IsHelp(argv[i])) return corvane_Help("prefs");
    int taken = corvane_PrefsFileOption(argc, argv, i, o);
    if (taken < 0) return 2;
    if (taken == 0) return corvane_BadUsage("prefs", 2, "unknown option %s", argv[i]);
  }
  o->firstAction = i;
  return checkActions(*o, argc, argv, i);
}

// Why a preference file did not run, as far as its file tells (the store
// answers -1 whatever the reason): missing or unreadable, a folder, empty
// (the store runs no file of fewer than two bytes), else its script failed
// and the store has reported how.
int reportFileFailure(const char *role, const char *fileName, const std::string &path) {
  W16Stat st;
  if (dos_stat(path.c_str(), &st) != 0) return report("%s %s cannot be read: %s", role, fileName, std::strerror(errno));
  if ((st.mode & DOS_S_IFDIR) != 0) return report("%s %s is a folder", role, fileName);
  if (st.size <= 1) return report("%s %s is empty", role, fileName);
  INT16 handle = dos_open(path.c_str(), DOS_O_RDONLY | DOS_O_BINARY, 0);
  if (handle < 0) return report("%s %s cannot be read: %s", role, fileName, std::strerror(errno));
  dos_close(handle);
  return report("%s %s failed", role, fileName);
}

int runPrefs(const Options &o, int argc, char **argv) {
  int status = 0;
  for (int i = o.firstAction; i < argc;) {
    const Action *a = findAction(argv[i]);
    if (a->run(o, argv + i + 1) != 0) status = 1;
    i += 1 + a->words;
  }
  return status;
}

}  // namespace

int corvane_PrefsFileOption(int argc, char **argv, int i, PrefsFiles *files) {
  const std::string option = argv[i];
  if (option != "--user" && option != "--config" && option != "--lock") return 0;
  if (i + 1 >= argc) return corvane_BadUsage(argv[0], 2, "%s needs a FILE", argv[i]), -1;
  const char *file = argv[i + 1];
  if (option == "--user") files->user = file;
  else if (option == "--lock") files->lock = file;
  else files->configs.push_back(file);
  return 1;
}

int corvane_StartPrefStore(const char *command, PrefsFiles *o) {
  g_command = command;
  if (!mapFiles(o)) return -1;
  int status = 0;
  // A missing user file is a first start: the store begins empty.
  PREF_Init(o->user != nullptr ? o->userPath.c_str() : nullptr);
  JSContext *cx = nullptr;
  PREF_GetConfigContext(&cx);
  if (cx == nullptr) return report("the store cannot start");
  for (size_t i = 0; i < o->configs.size(); ++i)
    if (PREF_ReadUserJSFile(o->configPaths[i].c_str()) != PrefOK)
      status = reportFileFailure("config script", o->configs[i], o->configPaths[i]);
  if (o->lock != nullptr) {
    PrefResult r = PREF_ReadLockFile(o->lockPath.c_str());
    if (r == PrefBadLockFile) status = report("lock file %s does not match its digest", o->lock);
    else if (r != PrefOK) status = reportFileFailure("lock file", o->lock, o->lockPath);
  }
  return status;
}

int corvane_SavePrefs(const char *fileName) { return save(fileName, true); }

int corvane_PrefsCommand(int argc, char **argv) {
  Options o;
  if (int status = parseOptions(argc, argv, &o); status >= 0) return status;
  void *previousClosure = nullptr;
  W16MessageBoxAnswerer previous = w16_MessageBoxAnswerer(&previousClosure);
  w16_SetMessageBoxAnswerer(printBox, nullptr);
  int status = corvane_StartPrefStore("prefs", &o);
  if (status < 0) {
    w16_SetMessageBoxAnswerer(previous, previousClosure);
    return 1;
  }
  if (runPrefs(o, argc, argv) != 0) status = 1;
  PREF_Cleanup();
  w16_SetMessageBoxAnswerer(previous, previousClosure);
  std::fflush(stdout);
  return status;
}
