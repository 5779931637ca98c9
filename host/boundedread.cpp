// boundedread.cpp: bounded reads of input files.
#include "boundedread.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

bool corvane_ReadBounded(const char *path, size_t limit, std::string *text) {
  // Opened without waiting for a FIFO's writer, then read blocking.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = fcntl(fd, F_GETFL);
  bool ok = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
  char buf[8192];
  for (size_t got = 0; ok && got <= limit;) {
    ssize_t n = read(fd, buf, std::min(sizeof buf, limit + 1 - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    text->append(buf, static_cast<size_t>(n));
    got += static_cast<size_t>(n);
  }
  int saved = errno;
  close(fd);
  errno = saved;
  return ok;
}
