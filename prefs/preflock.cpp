// preflock.cpp: checking and sealing the administrator's lock file.
#include "optstore/preflock.h"

#include <cstring>

#include "basert16/prhost.h"
#include "basert16/prprf.h"
#include "optstore/prefapi.h"
#include "optstore/prefmd5.h"
#include "prefpriv.h"

#ifndef PREF_LOCK_SHIFT
#error "PREF_LOCK_SHIFT (the lock file's byte shift) comes from the build"
#endif
#ifndef PREF_LOCK_KEY
#error "PREF_LOCK_KEY (the lock file's built-in key) comes from the build"
#endif

namespace {

constexpr uint8 kShift = PREF_LOCK_SHIFT;
// The key with its terminating zero: the digest covers all 24 bytes.
constexpr char kKey[] = PREF_LOCK_KEY;
static_assert(sizeof kKey == 24, "the lock key is 23 characters");

constexpr size_t kDigestOffset = 3;  // after "// "
constexpr size_t kDigestTextLength = 47;
constexpr uint8 kCtrlZ = 0x1A;

// The digest text of the key and the covered script: 16 lower-case hex
// pairs separated by blanks.  False when no MD5 state can be had.
bool digestText(const char *covered, uint32 length, char text[kDigestTextLength + 1]) {
  Md5State *state = md5_Create();
  if (state == nullptr) return false;
  md5_Start(state);
  md5_Feed(state, kKey, sizeof kKey);
  for (uint32 done = 0; done < length;) {
    uint16 piece = static_cast<uint16>(length - done > 0xFFFF ? 0xFFFF : length - done);
    md5_Feed(state, covered + done, piece);
    done += piece;
  }
  uint8 d[MD5_DIGEST_LENGTH];
  uint16 size;
  md5_Finish(state, d, &size, sizeof d);
  md5_Release(state, PR_TRUE);
  PR_snprintf(text, kDigestTextLength + 1,
              "%02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x",
              d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11], d[12],
              d[13], d[14], d[15]);
  return true;
}

// Whether a text-mode read delivers the bytes unchanged: it would turn
// CR LF into LF and stop at a Ctrl-Z.
bool readsUnchanged(const uint8 *bytes, uint32 length) {
  for (uint32 i = 0; i < length; ++i) {
    if (bytes[i] == kCtrlZ) return false;
    if (bytes[i] == '\r' && i + 1 < length && bytes[i + 1] == '\n') return false;
  }
  return true;
}

}  // namespace

PRBool pref_VerifyLockFile(char *buffer, int32 length) {
  for (int32 i = 0; i < length; ++i) buffer[i] = static_cast<char>(buffer[i] - kShift);
  if (length < PREF_LOCK_HEADER_LENGTH) return PR_FALSE;
  char text[kDigestTextLength + 1];
  if (!digestText(buffer + PREF_LOCK_HEADER_LENGTH,
                  static_cast<uint32>(length - PREF_LOCK_HEADER_LENGTH), text))
    return PR_FALSE;
  return std::memcmp(buffer + kDigestOffset, text, kDigestTextLength) == 0;
}

int16 pref_SealLockFile(const char *script, uint16 length, char **sealed,
                        uint16 *sealedLength) {
  uint32 total = PREF_LOCK_HEADER_LENGTH + static_cast<uint32>(length);
  if (total > kPrefMaxLockFileSize) return PrefFailed;
  auto *file = static_cast<char *>(rt_malloc(total));
  if (file == nullptr) return PrefOutOfMemory;
  char text[kDigestTextLength + 1];
  if (!digestText(script, length, text)) {
    rt_free(file);
    return PrefOutOfMemory;
  }
  std::memcpy(file, "// ", kDigestOffset);
  std::memcpy(file + kDigestOffset, text, kDigestTextLength);
  file[PREF_LOCK_HEADER_LENGTH - 1] = '\n';
  std::memcpy(file + PREF_LOCK_HEADER_LENGTH, script, length);
  for (uint32 i = 0; i < total; ++i) file[i] = static_cast<char>(file[i] + kShift);
  if (!readsUnchanged(reinterpret_cast<const uint8 *>(file), total)) {
    rt_free(file);
    return PrefFailed;
  }
  *sealed = file;
  *sealedLength = static_cast<uint16>(total);
  return PrefOK;
}
