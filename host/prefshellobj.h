/*
 * prefshellobj.h: the browser shell's side of the preference window: objects
 * that aggregate each category a page server makes and answer the shell's
 * preference interfaces (shellprefs.h) from a small fixture file, writing
 * down every call.  Nothing here acts on a handler, a font or a cache: a
 * change is kept in the fixture's memory and logged.
 *
 * The fixture, one entry a line ('#' starts a comment line):
 *   current-page ADDRESS
 *   type DESCRIPTION|MIME|EXT[,EXT]...|CODE|COMMAND
 *   encoding NAME|VARIABLE-FACE|SIZE|FIXED-FACE|SIZE[|all]  (all: both lists show every font)
 *   current-encoding INDEX
 *   discussion NAME
 *   watch PREFIX
 * The log's lines begin with "shell ", one per call; a watched preference
 * (one whose name begins with a watched prefix) adds "shell pref NAME
 * VALUE" at every change, as the shell acts on a cache's size or a proxy
 * configuration's address when they change.
 */
#ifndef CORVANE_PREFSHELLOBJ_H
#define CORVANE_PREFSHELLOBJ_H

#include <memory>
#include <string>
#include <vector>

#include "dlgbase/shellprefs.h"  // layers: the shell answers the pages' interfaces, loading the servers by name
#include "dlgbase/prefcat.h"    // layers: the shell hands OPTSHEET, which it loads by name, the servers' categories

class PrefShell {
 public:
  PrefShell();
  ~PrefShell();
  PrefShell(const PrefShell &) = delete;
  PrefShell &operator=(const PrefShell &) = delete;

  /* Reads the fixture (a host path); false with the failing line's number
   * and why in *error. */
  bool Read(const std::string &path, std::string *error);
  /* Makes the factory's category inside a shell object answering the
   * shell's interfaces: its IPreferenceCategory (one reference, the
   * caller's), or the failure. */
  HRESULT Aggregate(IClassFactory *factory, IPreferenceCategory **category);
  /* Starts watching the fixture's prefixes in the store (once it runs). */
  void WatchPrefs();
  /* The shell's help for a page's topic, written down. */
  void Help(const char *topic);

  const std::vector<std::string> &Log() const { return log_; }
  void Note(const std::string &line) { log_.push_back("shell " + line); }

  struct Type;
  struct Encoding {
    std::string name;
    FontEncodingInfo fonts;
  };
  std::string currentPage;
  std::vector<std::unique_ptr<Type>> types;
  std::vector<Encoding> encodings;
  DWORD currentEncoding = 0;
  std::vector<std::string> discussions;
  std::vector<std::string> watched;  // prefixes of the preferences whose changes are logged

 private:
  bool ReadLine(const std::string &line, std::string *why);
  std::vector<std::string> log_;
};

#endif
