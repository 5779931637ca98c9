// preflock: the administrator's tool that seals a preference script into a
// lock file the store accepts (preflock SCRIPT LOCKFILE).  The script runs
// in the store's global object, so it reaches the preference functions as
// PrefConfig.lockPref(...), or inside with (PrefConfig) { ... }.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "basert16/prhost.h"
#include "boundedread.h"
#include "optstore/prefapi.h"
#include "optstore/preflock.h"

namespace {

// No lock file is longer: the store reads files below 65,535 bytes.
constexpr size_t kMaxScript = 65534;

// Writes the whole block to path; false with errno set on failure.
bool writeLockFile(const char *path, const char *bytes, size_t length) {
  FILE *out = std::fopen(path, "wb");
  if (out == nullptr) return false;
  bool ok = std::fwrite(bytes, 1, length, out) == length;
  int saved = errno;
  ok = std::fclose(out) == 0 && ok;
  if (!ok && errno == 0) errno = saved;
  return ok;
}

int seal(const char *scriptPath, const char *lockPath) {
  std::string script;
  if (!corvane_ReadBounded(scriptPath, kMaxScript, &script)) {
    std::fprintf(stderr, "preflock: %s: %s\n", scriptPath, std::strerror(errno));
    return 2;
  }
  if (script.size() > kMaxScript) {
    std::fprintf(stderr, "preflock: %s: longer than %u bytes\n", scriptPath,
                 static_cast<unsigned>(kMaxScript));
    return 2;
  }
  char *sealed = nullptr;
  uint16 length = 0;
  int16 result = pref_SealLockFile(script.data(), static_cast<uint16>(script.size()), &sealed,
                                   &length);
  if (result == PrefOutOfMemory) {
    std::fprintf(stderr, "preflock: out of memory\n");
    return 1;
  }
  if (result != PrefOK) {
    std::fprintf(stderr,
                 "preflock: %s is too long or holds a byte the lock file cannot carry\n",
                 scriptPath);
    return 1;
  }
  errno = 0;
  bool written = writeLockFile(lockPath, sealed, length);
  rt_free(sealed);
  if (!written) {
    std::fprintf(stderr, "preflock: cannot write %s: %s\n", lockPath,
                 errno ? std::strerror(errno) : "write failed");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: preflock SCRIPT LOCKFILE\n");
    return 2;
  }
  // No C++ exception leaves the tool: what escapes is reported.
  try {
    return seal(argv[1], argv[2]);
  } catch (const std::bad_alloc &) {
    std::fprintf(stderr, "preflock: out of memory\n");
  } catch (const std::exception &e) {
    std::fprintf(stderr, "preflock: %s\n", e.what());
  }
  return 2;
}
