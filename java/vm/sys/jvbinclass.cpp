// jvbinclass.cpp: the loaded-class table, class-path loading and the
// host's signing hooks (see sys/jvbinclass.h).

#include "sys/jvbinclass.h"

#include <csetjmp>
#include <cstring>

#include "basert16/prfile.h"
#include "basert16/prhost.h"
#include "basert16/prlong.h"
#include "basert16/prprf.h"
#include "jvalloc.h"
#include "jvclass.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexec.h"
#include "sys/jvpath.h"
#include "jvpool.h"
#include "beanvm16/jvsys.h"

ClassHandle **binclasses = nullptr;
uint32 *binclassHashes = nullptr;
int32 nbinclasses = 0;
int32 sizebinclasses = 0;
int16 verboseClassLoading = 0;

namespace {

constexpr int32 kFirstCapacity = 50;
constexpr size_t kPathBuffer = 256;
constexpr uint32 kReadStep = 32768;
constexpr const char kSimulateSignatures[] = "signed.applets.simulate_signatures_on_system_classes";

CalcSignatureHook g_calcSignature = nullptr;
VerifySignatureHook g_verifySignature = nullptr;
SystemPrincipalHook g_systemPrincipal = nullptr;
MakeZigHook g_makeZig = nullptr;
DestroyZigHook g_destroyZig = nullptr;
GetBoolPrefHook g_getBoolPref = nullptr;
// Set from the archive that java/lang/Object came from when that has a zig, or through
// SetSystemZig. setSystemPrincipalForAlreadyLoadedClasses needs it unless signatures are
// simulated.
void *g_systemZig = nullptr;

// A class block lies directly behind its handle in memory, so stepping back by one JHandle gives
// the handle. This holds only for blocks laid out that way, not for a copied ClassBlock.
ClassHandle *handleOf(ClassBlock *cb) {
  return reinterpret_cast<ClassHandle *>(reinterpret_cast<char *>(cb) - sizeof(JHandle));
}

// The runtime's realloc, which does not take a null block.
void *resize(void *block, size_t bytes) { return block != nullptr ? rt_realloc(block, bytes) : rt_malloc(bytes); }

// Room for one more entry: each array is kept as soon as it is had, the
// capacity rises only when both grew.
bool growTable() {
  const int32 capacity = sizebinclasses == 0 ? kFirstCapacity : 2 * sizebinclasses;
  const size_t bytes = static_cast<size_t>(capacity) * 4;
  auto *classes = static_cast<ClassHandle **>(resize(binclasses, bytes));
  // The old block may be gone once realloc succeeds, so the new pointer is stored even if the hash
  // array then fails to grow. The unchanged capacity makes the next call ask for the same size
  // again.
  if (classes != nullptr) binclasses = classes;
  auto *hashes = static_cast<uint32 *>(resize(binclassHashes, bytes));
  if (hashes != nullptr) binclassHashes = hashes;
  if (classes == nullptr || hashes == nullptr) return false;
  sizebinclasses = capacity;
  return true;
}

bool isClassPathName(const char *name) { return name != nullptr && name[0] != '\\' && name[0] != '['; }

// Reads the whole open file of `size` bytes into a new block, or null.
uint8 *readWhole(intn fd, uint32 size) {
  auto *bytes = static_cast<uint8 *>(rt_malloc(size + 1));
  if (bytes == nullptr) return nullptr;
  for (uint32 done = 0; done < size;) {
    uint32 step = size - done < kReadStep ? size - done : kReadStep;
    int32 got = PR_READ(fd, bytes + done, static_cast<int32>(step));
    // A short read just goes round again, but an end of file or an error before `size` bytes fails
    // the whole read. Full reads of a 70000-byte file come as 32768, 32768 and 4464 bytes.
    if (got <= 0) {
      rt_free(bytes);
      return nullptr;
    }
    done += static_cast<uint32>(got);
  }
  return bytes;
}

// Why a class file found on the class path could not be made a class:
// the first such file's parse message and where it lies, raised when no
// later entry has the class.
struct LoadFailure {
  const char *message = nullptr;
  char *where = nullptr;  // from the runtime's heap
  ~LoadFailure() { rt_free(where); }
};

// Takes over `where` in each case: it is kept with the first message or freed at once. A null
// message, as when no class block could be had, records nothing, so a later file's reason can
// still be the one raised.
void noteFailure(LoadFailure *failure, const char *message, char *where) {
  if (failure->message != nullptr || message == nullptr) {
    rt_free(where);
    return;
  }
  failure->message = message;
  failure->where = where;
}

// Parses the bytes into a new class of the name asked for; the class or
// null with the parse message in *message (what a failed parse made goes
// with the class).
ClassHandle *defineSystemClass(const uint8 *bytes, uint32 size, const char *name, void *zig, const char *member,
                               const char **message) {
  ClassHandle *cb = AllocClassBlock();
  if (cb == nullptr) return nullptr;
  if (DefineClassFromBytes(bytes, bytes + size, cb, nullptr, name, message, zig, member)) return cb;
  FreeClinitCode(unhand_class(cb));
  return nullptr;
}

// The -verbose line of a class loaded from the class path.
void reportLoaded(const char *name, const char *from) {
  if (verboseClassLoading != 0) ConsolePrintf(consoleErrorStream, "[Loaded %s from %s]\n", name, from);
}

ClassHandle *loadFromDirectory(const cpe_t *entry, const char *name, bool *stop, LoadFailure *failure) {
  char path[kPathBuffer];
  // sizeof ".class" is 7 with its terminator, so the entry's path and the name may have 248
  // characters together: 248 + 1 + 7 = 256. Anything longer ends the whole search, not just this
  // entry.
  if (std::strlen(entry->path) + 1 + std::strlen(name) + sizeof ".class" > sizeof path) {
    *stop = true;
    return nullptr;
  }
  PR_snprintf(path, sizeof path, "%s%c%s.class", entry->path, '\\', name);
  sysNativePath(path);
  W16Stat status;
  int32 fd = sysOpenWithStatus(path, 0, 0, &status);
  if (fd < 0) return nullptr;
  uint8 *bytes = readWhole(static_cast<intn>(fd), static_cast<uint32>(status.size));
  PR_CLOSE(static_cast<intn>(fd));
  if (bytes == nullptr) return nullptr;
  const char *message = nullptr;
  ClassHandle *cb = defineSystemClass(bytes, static_cast<uint32>(status.size), name, nullptr, nullptr, &message);
  rt_free(bytes);
  if (cb == nullptr) {
    // The path lives on this stack frame while the failure outlasts the call, so it gets a copy.
    noteFailure(failure, message, rt_strdup(path));
    return nullptr;
  }
  // DefineClassFromBytes has already called the hook with PRINCIPAL_DEFINED; this second call
  // gives the mode that fits where the class was found.
  CallSystemPrincipalHook(cb, path, JavaRuntimeGetBoolPref(kSimulateSignatures)
                                        ? PRINCIPAL_TRUSTED_SYSTEM
                                        : PRINCIPAL_CLASS_PATH);
  reportLoaded(name, path);
  return cb;
}

// Makes the archive's zig exactly once: the first thread runs the hook
// with the monitor released, the others wait for it once.
void makeZig(cpe_t *entry) {
  if (entry->zigState == ZIG_MADE || entry->zig != nullptr) return;
  PR_EnterMonitor(entry->monitor);
  if (entry->zigState == ZIG_NOT_MADE) {
    entry->zigState = ZIG_BEING_MADE;
    PR_ExitMonitor(entry->monitor);
    void *zig = g_makeZig != nullptr ? g_makeZig(entry->zip) : nullptr;
    PR_EnterMonitor(entry->monitor);
    entry->zig = zig;
    entry->zigState = ZIG_MADE;
    PR_NotifyAll(entry->monitor);
  } else if (entry->zigState == ZIG_BEING_MADE) {
    PR_Wait(entry->monitor, LL_MAXINT);
  }
  PR_ExitMonitor(entry->monitor);
}

// zip_get with the archive reader's reason for a failure.
bool readMember(zip_t *zip, const char *member, uint8 *bytes, int32 size, const char **message) {
  if (!zip_lock()) return false;
  const bool read = zip_get(zip, member, bytes, size) != 0;
  // Fetched while the zip lock is still held, before another thread's read can replace the reason.
  if (!read) *message = zip_LastFailure();
  zip_unlock();
  return read;
}

ClassHandle *loadFromArchive(cpe_t *entry, const char *name, LoadFailure *failure) {
  if (!OpenClassPathArchive(entry)) return nullptr;
  char *member = PR_smprintf("%s.class", name);
  if (member == nullptr) return nullptr;
  ClassHandle *cb = nullptr;
  const char *message = nullptr;
  zip_stat_t status;
  if (zip_stat(entry->zip, member, &status)) {
    const uint32 size = static_cast<uint32>(status.st_size);
    auto *bytes = static_cast<uint8 *>(rt_malloc(size + 1));
    if (bytes != nullptr && readMember(entry->zip, member, bytes, status.st_size, &message)) {
      makeZig(entry);
      cb = defineSystemClass(bytes, size, name, entry->zig, member, &message);
    }
    rt_free(bytes);
    // Covers a failed read as well as a failed parse. If the place can't be formatted it stays
    // null, and the class name is raised in its stead.
    if (cb == nullptr) noteFailure(failure, message, PR_smprintf("%s in %s", member, entry->path));
  }
  if (cb != nullptr) {
    ClassBlock *c = unhand_class(cb);
    if (sysIsClassLibraryArchive(entry->path)) c->flags |= CCF_FromLibrary;
    int32 mode = PRINCIPAL_CLASS_PATH;
    // A zig decides first. Without one, a system archive counts as trusted only while signatures
    // are simulated, and other archives give plain class path classes. The zig of the archive that
    // supplies java/lang/Object becomes the system zig.
    if (c->zig != nullptr) {
      mode = PRINCIPAL_SIGNED_ARCHIVE;
      if (std::strcmp(member, "java/lang/Object.class") == 0) SetSystemZig(c->zig);
    } else if (JavaRuntimeGetBoolPref(kSimulateSignatures) && sysIsSystemZipFile(entry->path)) {
      mode = PRINCIPAL_TRUSTED_SYSTEM;
    }
    CallSystemPrincipalHook(cb, member, mode);
    reportLoaded(name, entry->path);
  }
  rt_free(member);
  return cb;
}

}  // namespace

void AddBinClass(ClassBlock *cb) {
  sysMonitorEnter(binClassLock);
  const uint32 hash = stringHash(cb->name);
  int32 slot = -1;
  // The newest entry is tried first, and names are compared only where the hashes agree. A class
  // with a loader skips the search, so several classes of one name can stand in the table.
  if (cb->loader == nullptr) {
    for (int32 i = nbinclasses - 1; i >= 0 && slot < 0; --i)
      if (binclassHashes[i] == hash && std::strcmp(unhand_class(binclasses[i])->name, cb->name) == 0)
        slot = i;
  }
  if (slot < 0) {
    // Replacing an entry needs no room, so only an append can run out of memory. The lock is let
    // go before the error is raised.
    if (nbinclasses == sizebinclasses && !growTable()) {
      sysMonitorExit(binClassLock);
      SignalError(EE(), "java/lang/OutOfMemoryError", nullptr);
      return;
    }
    slot = nbinclasses++;
  }
  binclasses[slot] = handleOf(cb);
  binclassHashes[slot] = hash;
  sysMonitorExit(binClassLock);
}

void MakeClassSticky(ClassHandle *cb) { unhand_class(cb)->flags |= CCF_Sticky; }

ClassHandle *LoadClassFromClassPath(const char *name) {
  if (!isClassPathName(name)) return nullptr;
  cpe_t **entries = GetClassPathEntries();
  if (entries == nullptr) return nullptr;
  LoadFailure failure;
  for (cpe_t **e = entries; *e != nullptr; ++e) {
    bool stop = false;
    ClassHandle *cb =
        (*e)->type == CPE_DIR ? loadFromDirectory(*e, name, &stop, &failure) : loadFromArchive(*e, name, &failure);
    if (cb != nullptr) return cb;
    if (stop) break;
  }
  // An exception already pending is kept rather than replaced by the format error.
  if (failure.message != nullptr && !exceptionOccurred(EE())) {
    char *detail = PR_smprintf("%s (%s)", failure.message, failure.where != nullptr ? failure.where : name);
    SignalError(EE(), "java/lang/ClassFormatError", detail != nullptr ? detail : failure.message);
    rt_free(detail);
  }
  return nullptr;
}

int16 OpenClassPathArchive(cpe_t *entry) {
  if (entry->zip != nullptr) return 1;
  // The monitor comes first, so an entry whose archive is opened here has one for makeZig. If the
  // archive can't be opened the monitor is destroyed again, leaving both fields null for the next
  // try.
  entry->monitor = PR_NewMonitor();
  if (entry->monitor == nullptr) return 0;
  entry->zip = zip_open(entry->path);
  if (entry->zip != nullptr) return 1;
  PR_DestroyMonitor(entry->monitor);
  entry->monitor = nullptr;
  return 0;
}

zip_t *FindClassArchive(const char *name) {
  if (!isClassPathName(name)) return nullptr;
  cpe_t **entries = GetClassPathEntries();
  if (entries == nullptr) return nullptr;
  char *member = PR_smprintf("%s.class", name);
  if (member == nullptr) return nullptr;
  zip_t *found = nullptr;
  for (cpe_t **e = entries; *e != nullptr && found == nullptr; ++e) {
    // Directories are passed over, so an archive is found even when an earlier directory holds the
    // class.
    if ((*e)->type != CPE_ZIP || !OpenClassPathArchive(*e)) continue;
    zip_stat_t status;
    if (!zip_stat((*e)->zip, member, &status)) continue;
    makeZig(*e);
    found = (*e)->zip;
  }
  rt_free(member);
  return found;
}

bool16 DefineClassFromBytes(const uint8 *first, const uint8 *end, ClassHandle *cb, HObject *loader,
                            const char *expectedName, const char **message, void *zig,
                            const char *memberName) {
  CICcontext context;
  context.ptr = first;
  context.end = end;
  context.cb = cb;
  context.detail = nullptr;
  // setjmp gives 0 on the first pass; a parse error jumps back here through context.jump with the
  // reason in context.detail. Such a jump runs no destructors, so the parser must not hold objects
  // that rely on them.
  if (setjmp(context.jump) != 0) {
    *message = context.detail;
    return PR_FALSE;
  }
  ParseClassFile(&context, cb, loader, expectedName, zig, memberName);
  // Reached only after a complete parse, so a class that failed to parse is not entered into the
  // table.
  AddBinClass(unhand_class(cb));
  CallSystemPrincipalHook(cb, nullptr, PRINCIPAL_DEFINED);
  return PR_TRUE;
}

void setSystemPrincipalForAlreadyLoadedClasses(void) {
  if (!JavaRuntimeGetBoolPref(kSimulateSignatures) && g_systemZig == nullptr) {
    SignalError(EE(), "java/lang/SecurityException", "system classes were not signed");
    return;
  }
  // Loading lock outside, table lock inside: the same order as in class loading, where AddBinClass
  // takes the table lock under the loading lock. Taking them the other way round could deadlock.
  sysMonitorEnter(classLoadingLock);
  sysMonitorEnter(binClassLock);
  for (int32 i = nbinclasses - 1; i >= 0; --i)
    CallSystemPrincipalHook(binclasses[i], nullptr, PRINCIPAL_TRUSTED_SYSTEM);
  sysMonitorExit(binClassLock);
  sysMonitorExit(classLoadingLock);
}

ClassHandle *GetReflectFieldClass(void) {
  static ClassHandle *fieldClass = nullptr;
  if (fieldClass == nullptr) fieldClass = FindStickySystemClass(EE(), "java/lang/reflect/Field", PR_TRUE);
  return fieldClass;
}

bool16 sysIsAbsolute(const char *path) {
  // "C:\X" and "\X" are absolute, "C:X" and "" are not. Each test guards the next, so nothing is
  // read past the end of a short path.
  return path[0] == '\\' || (path[0] != '\0' && path[1] == ':' && path[2] == '\\');
}

// The host's hooks.

CalcSignatureHook setCalcSignatureCallback(CalcSignatureHook hook) { return g_calcSignature = hook; }
VerifySignatureHook setVerifySignatureCallback(VerifySignatureHook hook) {
  return g_verifySignature = hook;
}
SystemPrincipalHook setSystemPrincipalCallback(SystemPrincipalHook hook) {
  return g_systemPrincipal = hook;
}
// The two hooks are set as a pair, so a new maker replaces the old destroyer too; only the maker
// is returned.
MakeZigHook setInitializeZigCallback(MakeZigHook make, DestroyZigHook destroy) {
  g_destroyZig = destroy;
  return g_makeZig = make;
}
GetBoolPrefHook setJavaRuntimeGetBoolPrefCallback(GetBoolPrefHook hook) { return g_getBoolPref = hook; }

void *GetSystemZig(void) { return g_systemZig; }
void SetSystemZig(void *zig) { g_systemZig = zig; }

uint32 CallCalcSignatureHook(const uint8 *bytes, uint32 length) {
  return g_calcSignature != nullptr ? g_calcSignature(bytes, length) : 0;
}

int32 CallVerifySignatureHook(void *zig, const char *memberName, uint32 digest) {
  return g_verifySignature != nullptr ? g_verifySignature(zig, memberName, digest) : 0;
}

void CallSystemPrincipalHook(ClassHandle *cb, const char *context, int32 mode) {
  // With a hook the principals are left to it; without one an earlier value is wiped.
  if (g_systemPrincipal != nullptr) g_systemPrincipal(cb, context, mode);
  else unhand_class(cb)->principals = nullptr;
}

void CallDestroyZigHook(void *zig) {
  if (g_destroyZig != nullptr) g_destroyZig(zig);
}

bool16 JavaRuntimeGetBoolPref(const char *name) {
  return g_getBoolPref != nullptr ? g_getBoolPref(name) : PR_FALSE;
}
