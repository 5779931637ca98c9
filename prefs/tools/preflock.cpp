// preflock: the administrator's tool that seals a preference script into a
// lock file the store accepts (preflock SCRIPT LOCKFILE).  The script runs
// in the store's global object, so it reaches the preference functions as
// PrefConfig.lockPref(...), or inside with (PrefConfig) { ... }.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "basert16/prhost.h"
#include "optstore/prefapi.h"
#include "optstore/preflock.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: preflock SCRIPT LOCKFILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "preflock: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  char *sealed = nullptr;
  uint16 length = 0;
  int16 result = script.size() < 65535 ? pref_SealLockFile(script.data(),
                                                           static_cast<uint16>(script.size()),
                                                           &sealed, &length)
                                       : PrefFailed;
  if (result == PrefOutOfMemory) {
    std::fprintf(stderr, "preflock: out of memory\n");
    return 1;
  }
  if (result != PrefOK) {
    std::fprintf(stderr,
                 "preflock: %s is too long or holds a byte the lock file cannot carry\n",
                 argv[1]);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(sealed, length);
  rt_free(sealed);
  out.close();
  if (!out) {
    std::fprintf(stderr, "preflock: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
