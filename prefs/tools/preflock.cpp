// preflock: the administrator's tool that seals a preference script into a
// lock file the store accepts (preflock SCRIPT LOCKFILE).  The script runs
// in the store's global object, so it reaches the preference functions as
// PrefConfig.lockPref(...), or inside with (PrefConfig) { ... }.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "basert16/prhost.h"
#include "optstore/prefapi.h"
#include "optstore/preflock.h"

namespace {

// No lock file is longer: its sealed length is one 16-bit count.
constexpr size_t kMaxScript = 65534;

// Reads at most kMaxScript + 1 bytes of path (one more tells a script too
// long); opened without waiting, so a FIFO with no writer reads as empty.
// False with errno set when the system refuses.
bool readScript(const char *path, std::string *script) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = fcntl(fd, F_GETFL);
  bool ok = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
  char buf[8192];
  while (ok && script->size() <= kMaxScript) {
    size_t room = kMaxScript + 1 - script->size();
    ssize_t n = read(fd, buf, room < sizeof buf ? room : sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    script->append(buf, static_cast<size_t>(n));
  }
  int saved = errno;
  close(fd);
  errno = saved;
  return ok;
}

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
  if (!readScript(scriptPath, &script)) {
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
