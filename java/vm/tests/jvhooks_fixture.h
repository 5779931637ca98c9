/*
 * jvhooks_fixture.h: the routines of the VM's later modules, as the tests
 * and the fuzz target supply them, and the helpers the tests share.
 *
 * StartVM() starts the runtime on a driven clock (from main, so that the
 * collector's stack scan covers every test frame), registers five object
 * types as the VM's that report every word that may be a reference, makes the named locks and a linked-looking class of
 * java/lang/String whose instances the String constructors fill.  The
 * loaded-class table is a plain list; SignalError records what it raised.
 */
#ifndef JVHOOKS_FIXTURE_H
#define JVHOOKS_FIXTURE_H

#include <string>
#include <utility>
#include <vector>

#include "jvalloc.h"
#include "jvclass.h"
#include "jvhooks.h"
#include "beanvm16/jvstring.h"

namespace jvt {

void StartVM();
/* The collector types registered as the VM's. */
const VMObjectTypes &Types();
/* Classes the collector keeps while a test works on them (every class
 * Parse made is kept). */
void Keep(ClassHandle *cb);
void Drop(ClassHandle *cb);

/* What SignalError raised last ("" for nothing), and clearing it. */
struct Raised {
  std::string className, message;
  bool pending = false;
};
Raised &LastError();
void ClearError();
/* A fresh start for a test: no error, default settings, an empty
 * loaded-class table and console. */
void ResetHooks();

/* The hooks' settings: the preference query's answer, the file.encoding
 * property ("" for none), the signing hooks; and what Java calls of
 * put(key, value) received, in order. */
struct Settings {
  bool verbosePref = false;
  std::string fileEncoding;
  uint32 digest = 0;
  int32 signatureVerdict = 0;
  std::string raceName; /* found only under the BinClass lock */
  std::vector<std::string> systemClasses; /* what FindClassFromClass finds */
  std::string lookupRaises; /* a name whose lookup raises NoClassDefFoundError */
  std::vector<std::pair<std::u16string, std::u16string>> puts;
};
Settings &Hooks();

/* Everything the console printed since the last call (an output hook). */
std::string TakeConsole();

/* Parses bytes into a new class block; the parser's message, or "" on
 * success (the class then in *out). */
std::string Parse(const std::vector<uint8> &bytes, ClassHandle **out = nullptr,
                  HObject *loader = nullptr, const char *expectedName = nullptr);
/* The parse itself: false with the message when it fails. */
bool ParseInto(ClassHandle *cb, const uint8 *bytes, size_t size, HObject *loader,
               const char *expectedName, const char **message, void *zig = nullptr,
               const char *member = nullptr);
std::vector<uint8> ReadFile(const std::string &path);
/* A class file of the built library or of the fixtures; fails the test
 * when it was not built (never skipped under CI=true). */
std::vector<uint8> LibraryClass(const std::string &name);
std::vector<uint8> Fixture(const std::string &name);

/* A String of the given characters, and its characters back. */
Hjava_lang_String *NewString(const std::u16string &text);
std::u16string Chars(Hjava_lang_String *s);

}  // namespace jvt

#endif
