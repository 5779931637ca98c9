// The MD5 digest and the administrator's lock file.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "basert16/prhost.h"
#include "optstore/prefmd5.h"
#include "optstore/preflock.h"
#include "preftest.h"
#include <cvtest/needs.h>

namespace {

// Each snprintf writes two digits and a NUL, and the next one overwrites that NUL. The last NUL
// lands at text[32], hence 33 bytes for 16 digest bytes.
std::string hexOf(const uint8 *digest) {
  char text[33];
  for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
  return text;
}

// The digest of the bytes fed in pieces of at most `piece` bytes.
std::string md5Of(const std::string &bytes, size_t piece) {
  Md5State *state = md5_Create();
  EXPECT_NE(state, nullptr);
  md5_Start(state);
  // `piece` must not be zero, or `at` would never advance, and must fit in 16 bits because
  // md5_Feed takes a uint16 length. An empty text skips the loop, so the digest is that of no
  // bytes at all.
  for (size_t at = 0; at < bytes.size(); at += piece)
    md5_Feed(state, bytes.data() + at, static_cast<uint16>(std::min(piece, bytes.size() - at)));
  uint8 digest[MD5_DIGEST_LENGTH];
  // Starts at 0 so that the 16 expected below must have come from md5_Finish.
  uint16 length = 0;
  md5_Finish(state, digest, &length, sizeof digest);
  EXPECT_EQ(length, 16);
  md5_Release(state, PR_TRUE);
  return hexOf(digest);
}

TEST(Md5, RfcVectorsWhateverThePiecesTheBytesComeIn) {
  const std::pair<const char *, const char *> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // MD5 works on 64-byte blocks: pieces of 63 and 65 bytes drift across the block edges, 64 meets
  // them exactly, and 1000 passes the longest text (80 bytes), which then goes in with one call.
  for (const auto &[text, digest] : vectors)
    for (size_t piece : {1, 63, 64, 65, 1000}) EXPECT_EQ(md5Of(text, piece), digest) << text << " / " << piece;
}

// Lengths around the padding's edges (55, 56, 63, 64 ...) checked against
// the system's md5sum, when it is installed.
TEST(Md5, AgreesWithMd5sumAcrossBlockEdges) {
  CVTEST_NEEDS(std::system("command -v md5sum > /dev/null 2>&1") == 0, "md5sum");
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(1321);
  char path[] = "/tmp/md5-XXXXXX";
  // mkstemp replaces the X's in `path` and creates the file. Just the name is needed, since each
  // length below rewrites the file through fopen.
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  // Padding adds one marker byte and an 8-byte length: 55 + 1 + 8 = 64 still fits one block, while
  // 56 spills into a second. 119 and 120 are the same edge one block later.
  for (size_t length : {54, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 4097}) {
    std::string bytes(length, '\0');
    for (char &c : bytes) c = static_cast<char>(random());
    FILE *f = std::fopen(path, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing flushes the buffered bytes; md5sum, a separate process, must find them in the file.
    std::fclose(f);
    std::string command = std::string("md5sum ") + path;
    FILE *p = popen(command.c_str(), "r");
    char reference[33] = {};
    // md5sum prints the 32 hex digits first. The 33rd byte stays zero from the initialiser and
    // ends the string.
    ASSERT_EQ(std::fread(reference, 1, 32, p), 32u);
    pclose(p);
    for (size_t piece : {1, 63, 64, 65, 4096}) EXPECT_EQ(md5Of(bytes, piece), reference) << length;
  }
  std::remove(path);
}

TEST(Md5, ASmallDigestBufferGetsNothing) {
  Md5State *state = md5_Create();
  md5_Start(state);
  uint8 digest[8] = {};
  // 99 is a value md5_Finish has to overwrite: a length of 0 then reports that the 8-byte buffer
  // was too small for the 16-byte digest.
  uint16 length = 99;
  md5_Finish(state, digest, &length, sizeof digest);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(digest[0], 0);
  md5_Release(state, PR_TRUE);
  md5_Release(nullptr, PR_TRUE);
}

// Fixture for sealing scripts by running the preflock tool as a process of its own. Both helpers
// send the tool's stderr to err.txt, replaced by each run, so a test must read it before sealing
// again.
class PrefLock : public PrefTest {
 protected:
  // Seals a script with the administrator's tool: its exit status.
  int Seal(const std::string &script, const std::string &lockFile) {
    WriteFile("script.js", script);
    std::string command = std::string(CV_BINARY_DIR) + "/bin/preflock " + HostPath("script.js") +
                          " " + HostPath(lockFile) + " 2> " + HostPath("err.txt");
    int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code. A tool that did not exit normally gives
    // -1, which matches none of the statuses the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Runs the tool on two paths as they stand: its exit status.
  int SealPaths(const std::string &script, const std::string &lockFile) {
    std::string command = std::string(CV_BINARY_DIR) + "/bin/preflock " + script + " " +
                          lockFile + " 2> " + HostPath("err.txt");
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The shift, from the stored form of the first byte, which is '/'.
  uint8 Shift(const std::string &sealed) { return static_cast<uint8>(sealed[0] - '/'); }
};

// Reaches the store's functions both ways, through the PrefConfig object and by `with`, and sets
// locked values as well as a config value.
const char kLockScript[] =
    "PrefConfig.lockPref('browser.home', 'http://intranet/');\n"
    "with (PrefConfig) { lockPref('net.port', 8080); config('mail.server', 'pop'); }\n";

TEST_F(PrefLock, AFileFromTheToolIsAcceptedAndRun) {
  Start();
  ASSERT_EQ(Seal(kLockScript, "lock.cfg"), 0);
  std::string sealed = ReadFile("lock.cfg");
  ASSERT_EQ(sealed.size(), PREF_LOCK_HEADER_LENGTH + sizeof kLockScript - 1);
  // A differing user value is set first, so reading 8080 below shows that the locked value hides
  // it.
  PREF_SetIntPref("net.port", 1);
  EXPECT_EQ(PREF_ReadLockFile("lock.cfg"), PrefOK);
  EXPECT_EQ(Text("browser.home"), "http://intranet/");
  EXPECT_EQ(Int("net.port"), 8080);
  EXPECT_TRUE(PREF_PrefIsLocked("net.port"));
  char *server = nullptr;
  EXPECT_EQ(PREF_CopyConfigString("mail.server", &server), PrefOK);
  EXPECT_STREQ(server, "pop");
  rt_free(server);
  EXPECT_TRUE(boxes.empty());

  // The first line, unshifted, is a comment holding the digest.
  std::string plain = sealed;
  // Sealing adds one shift to each byte, modulo 256. If '/' (47) is stored as 52, the shift is 5,
  // and taking 5 from each byte gives the plain text back.
  for (char &c : plain) c = static_cast<char>(c - Shift(sealed));
  EXPECT_EQ(plain.substr(0, 3), "// ");
  EXPECT_EQ(plain[50], '\n');
  // The header is 51 bytes: "// " (3), 16 digit pairs with 15 spaces between them (47) and the
  // line end (1). The script follows at byte 51.
  EXPECT_EQ(plain.substr(51), kLockScript);
  for (size_t i = 3; i < 50; ++i) {
    // Digits come in pairs from byte 3, so bytes 5, 8, 11 and so on are the spaces: for byte 5, (5
    // - 3) % 3 is 2.
    if ((i - 3) % 3 == 2) EXPECT_EQ(plain[i], ' ') << i;
    else EXPECT_TRUE(std::isxdigit(plain[i]) && !std::isupper(plain[i])) << i;
  }
}

TEST_F(PrefLock, AnyChangeToTheCoveredTextIsRefusedWithNothingApplied) {
  Start();
  ASSERT_EQ(Seal(kLockScript, "lock.cfg"), 0);
  const std::string sealed = ReadFile("lock.cfg");
  const uint8 shift = Shift(sealed);
  struct Tamper {
    const char *what;
    std::string file;
    PrefResult result;
  };
  std::string changedScript = sealed, changedLast = sealed, upper = sealed;
  // Byte 60 lies past the 51-byte header, so this alters the script and leaves the stored digest
  // as it was.
  changedScript[60] = static_cast<char>(changedScript[60] + 1);
  changedLast.back() = static_cast<char>(changedLast.back() ^ 1);
  bool anyLetter = false;
  for (size_t i = 3; i < 50; ++i) {
    char c = static_cast<char>(upper[i] - shift);
    if (c >= 'a' && c <= 'f') {
      // The letter is unshifted, made upper case and shifted again, so the digest keeps its value
      // and differs only in case.
      upper[i] = static_cast<char>(c - 'a' + 'A' + shift);
      anyLetter = true;
    }
  }
  // A digest of decimal digits alone would leave `upper` equal to the sealed file, and its case
  // would test nothing.
  ASSERT_TRUE(anyLetter);
  const Tamper cases[] = {
      {"a changed byte of the script", changedScript, PrefBadLockFile},
      {"a changed last byte", changedLast, PrefBadLockFile},
      {"an added line", sealed + std::string(1, static_cast<char>('1' + shift)), PrefBadLockFile},
      {"upper-case digest", upper, PrefBadLockFile},
      {"shorter than the first line", sealed.substr(0, 50), PrefBadLockFile},
      {"unshifted", std::string("// ") + std::string(47, '0') + "\n" + kLockScript,
       PrefBadLockFile},
  };
  for (const Tamper &t : cases) {
    // Both branches are emptied before each case, so a type of -1 after the read means the refused
    // file set nothing.
    PREF_DeleteBranch("browser");
    PREF_DeleteBranch("net");
    WriteFile("bad.cfg", t.file);
    EXPECT_EQ(PREF_ReadLockFile("bad.cfg"), t.result) << t.what;
    EXPECT_EQ(PREF_GetPrefType("browser.home"), -1) << t.what;
    EXPECT_EQ(PREF_GetPrefType("net.port"), -1) << t.what;
  }
  // Bytes 0 to 2 and 50 are not checked: any comment and line end will do.
  std::string other = sealed;
  other[2] = static_cast<char>('x' + shift);
  other[50] = static_cast<char>('\r' + shift);
  WriteFile("ok.cfg", other);
  EXPECT_EQ(PREF_ReadLockFile("ok.cfg"), PrefOK);
  EXPECT_EQ(Int("net.port"), 8080);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PrefLock, TheCheckUndoesTheShiftInPlaceWhateverTheOutcome) {
  const char script[] = "x = 1;\n";
  char *sealed = nullptr;
  uint16 length = 0;
  ASSERT_EQ(pref_SealLockFile(script, sizeof script - 1, &sealed, &length), PrefOK);
  // Kept because the check rewrites the buffer in place; the second check needs the sealed bytes
  // put back first.
  std::string copy(sealed, length);
  EXPECT_TRUE(pref_VerifyLockFile(sealed, length));
  EXPECT_EQ(std::string(sealed + PREF_LOCK_HEADER_LENGTH, length - PREF_LOCK_HEADER_LENGTH),
            script);
  std::memcpy(sealed, copy.data(), length);
  sealed[length - 1] = static_cast<char>(sealed[length - 1] + 1);
  EXPECT_FALSE(pref_VerifyLockFile(sealed, length));
  // The plain '/' shows that the shift was undone although the file was refused.
  EXPECT_EQ(sealed[0], '/');
  // One byte less than the 51-byte header.
  EXPECT_FALSE(pref_VerifyLockFile(sealed, 50));
  rt_free(sealed);
}

TEST_F(PrefLock, TheToolRefusesWhatTheLockFileCannotCarry) {
  ASSERT_EQ(Seal("x = 1;\n", "lock.cfg"), 0);
  // This script is sealed just to learn the shift. The bytes built below rely on the tool using
  // the same shift in its next runs.
  const uint8 shift = Shift(ReadFile("lock.cfg"));
  // A byte the shift would turn into Ctrl-Z would end the text-mode read;
  // a pair turning into CR LF would be read as LF.
  std::string ctrlZ = "x = '" + std::string(1, static_cast<char>(0x1A - shift)) + "';\n";
  // With a shift of 7, for example, bytes 0x06 0x03 would be stored as 0x0D 0x0A.
  std::string crlf = "x = '" + std::string(1, static_cast<char>(0x0D - shift)) +
                     std::string(1, static_cast<char>(0x0A - shift)) + "';\n";
  EXPECT_EQ(Seal(ctrlZ, "z.cfg"), 1);
  EXPECT_EQ(Seal(crlf, "crlf.cfg"), 1);
  EXPECT_FALSE(Exists("z.cfg"));
  EXPECT_NE(ReadFile("err.txt").find("cannot carry"), std::string::npos);
  // 65534 - 51 leaves 65483 bytes for the script: one more is refused, and exactly that many are
  // accepted.
  EXPECT_EQ(Seal(std::string(65534 - PREF_LOCK_HEADER_LENGTH + 1, ' '), "long.cfg"), 1);
  EXPECT_EQ(Seal(std::string(65534 - PREF_LOCK_HEADER_LENGTH, ' '), "max.cfg"), 0);
  std::string usage = std::string(CV_BINARY_DIR) + "/bin/preflock > /dev/null 2>&1";
  EXPECT_EQ(WEXITSTATUS(std::system(usage.c_str())), 2);
}

// A script the tool cannot read is reported with the system's reason, or
// as too long after reading one byte past the longest lock file, and ends
// the tool with status 2 and no lock file: a folder, an endless device, a
// FIFO without a writer (an empty script then), a missing file.
TEST_F(PrefLock, InputsThatAreNoScriptAreReportedAndRefused) {
  Start();
  std::string fifo = HostPath("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string script;
    std::string err;
    int status;
  } rows[] = {
      {root, "preflock: " + root + ": Is a directory\n", 2},
      {"/dev/zero", "preflock: /dev/zero: longer than 65534 bytes\n", 2},
      {HostPath("missing.js"), "preflock: " + HostPath("missing.js") +
                                   ": No such file or directory\n", 2},
      {fifo, "", 0},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(SealPaths(row.script, HostPath("out.cfg")), row.status) << row.script;
    EXPECT_EQ(ReadFile("err.txt"), row.err) << row.script;
    EXPECT_EQ(Exists("out.cfg"), row.status == 0) << row.script;
    // Removed after each row, so that Exists answers for that row's run alone.
    std::remove(HostPath("out.cfg").c_str());
  }
  // A lock file that cannot be written is reported with the reason too.
  WriteFile("script.js", "x = 1;\n");
  // A folder as the output gives status 1, where input that cannot be read gave 2.
  EXPECT_EQ(SealPaths(HostPath("script.js"), root), 1);
  EXPECT_EQ(ReadFile("err.txt"), "preflock: cannot write " + root + ": Is a directory\n");
}

}  // namespace
