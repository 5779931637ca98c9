// profilefuzz_fixture.cpp: one run of the profile calls over an input,
// with the rules every run must keep.
#include "profilefuzz.h"

#include "win16/dosfile.h"
#include "win16/profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char *kFile = "C:\\FUZZ.INI";
// Bounds the work of one input; whatever follows the sixteenth call is ignored.
constexpr size_t kMaxCalls = 16;
// The largest size an INT16 can carry, so even this buffer cuts a text of more than 32766
// characters.
constexpr INT16 kWhole = 0x7FFF;

// Aborts instead of returning a status, so the fuzzer sees a crash and callers need no error path.
void broken(const char *rule, const std::string &detail) {
  std::fprintf(stderr, "profile fuzz: %s: %s\n", rule, detail.c_str());
  std::abort();
}

// A file that can't be opened gives an empty text, so write() sees no difference between a missing
// and an empty file.
std::string fileBytes() {
  std::string data;
  INT16 h = dos_open(kFile, DOS_O_RDONLY | DOS_O_BINARY, 0);
  if (h < 0) return data;
  char piece[4096];
  for (LONG n; (n = dos_read(h, piece, sizeof piece)) > 0;) data.append(piece, static_cast<size_t>(n));
  dos_close(h);
  return data;
}

// Truncates what the last run left, so a run depends on its own input alone. Size zero skips the
// write, as the open has already emptied the file.
void putFile(const uint8_t *data, size_t size) {
  INT16 h = dos_open(kFile, DOS_O_WRONLY | DOS_O_CREAT | DOS_O_TRUNC | DOS_O_BINARY, DOS_S_IREAD | DOS_S_IWRITE);
  if (h < 0 || (size > 0 && dos_write(h, data, static_cast<UINT>(size)) != static_cast<LONG>(size)))
    broken("setup", "C:\\FUZZ.INI can't be written");
  dos_close(h);
}

// Takes a zero-ended text from the input (the rest when no zero comes).
std::string take(const uint8_t *&at, const uint8_t *end) {
  // At the end of the input the search covers zero bytes and finds nothing, so further texts come
  // out empty instead of reading on.
  const uint8_t *zero = static_cast<const uint8_t *>(std::memchr(at, 0, static_cast<size_t>(end - at)));
  const uint8_t *stop = zero == nullptr ? end : zero;
  std::string text(reinterpret_cast<const char *>(at), static_cast<size_t>(stop - at));
  at = zero == nullptr ? end : zero + 1;
  return text;
}

// The fallback starts with a control character so that a missing key can be told from one with an
// empty value.
std::string value(const std::string &section, const std::string &key) {
  std::vector<char> buffer(kWhole);
  GetPrivateProfileString(section.c_str(), key.c_str(), "\x01missing", buffer.data(), kWhole, kFile);
  return buffer.data();
}

std::vector<std::string> keys(const std::string &section) {
  std::vector<char> buffer(kWhole);
  INT16 n = GetPrivateProfileString(section.c_str(), nullptr, "", buffer.data(), kWhole, kFile);
  std::vector<std::string> list;
  // The count leaves out the list's last zero. For "a", "bc" the buffer holds a 0 b c 0 0 and n is
  // 5: k stands at 0, then 2, then stops at 5.
  for (const char *k = buffer.data(); k < buffer.data() + n && *k != '\0'; k += std::strlen(k) + 1) list.push_back(k);
  return list;
}

std::string trimmed(const std::string &s) {
  size_t start = s.find_first_not_of(" \t");
  // For blank, tab, "ab", blank the start is 2 and the last is 3, so 3 + 1 - 2 = 2 characters
  // stay.
  return start == std::string::npos ? "" : s.substr(start, s.find_last_not_of(" \t") + 1 - start);
}

// What a written value reads back as: without blanks around it and one
// pair of quotes.
std::string asRead(const std::string &written) {
  std::string v = trimmed(written);
  // The size check keeps a lone quote as it is. Blanks inside the quotes stay, because trimming
  // came before.
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
  return v;
}

// Takes copies, since both names are trimmed and folded in place. Only A to Z are folded.
bool sameName(std::string a, std::string b) {
  for (std::string *s : {&a, &b}) {
    *s = trimmed(*s);
    for (char &c : *s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return a == b;
}

// A key whose line reads as a comment can't be read back.
bool readable(const std::string &key) {
  size_t start = key.find_first_not_of(" \t");
  return start == std::string::npos || key[start] != ';';
}

// The other keys of the section and their values, before a change.
std::vector<std::pair<std::string, std::string>> others(const std::string &section, const std::string &key) {
  std::vector<std::pair<std::string, std::string>> kept;
  for (const std::string &k : keys(section))
    if (!sameName(k, key)) kept.emplace_back(k, value(section, k));
  return kept;
}

// Reads through value(), so a key that vanished shows up as the missing mark and fails the
// comparison too.
void checkKept(const std::string &section, const std::vector<std::pair<std::string, std::string>> &kept) {
  for (const auto &[k, v] : kept)
    if (value(section, k) != v) broken("another key changed", section + "/" + k);
}

bool write(const std::string &section, const std::string &key, const std::string *val) {
  std::string before = fileBytes();
  // The bytes and the other keys must be taken before the call, as they are what its result is
  // measured against.
  auto kept = others(section, key);
  BOOL made = WritePrivateProfileString(section.c_str(), key.c_str(), val ? val->c_str() : nullptr, kFile);
  if (!made) {
    if (fileBytes() != before) broken("a refused write changed the file", section + "/" + key);
    return false;
  }
  checkKept(section, kept);
  // Stands after checkKept(), so a key that looks like a comment still may not disturb its
  // neighbours.
  if (!readable(key)) return true;
  std::string got = value(section, key);
  if (val != nullptr && got != asRead(*val)) broken("a written key reads back otherwise", key + "=" + got);
  if (val == nullptr && got != "\x01missing") broken("a removed key is still there", key);
  return true;
}

bool removeSection(const std::string &section) {
  if (!WritePrivateProfileString(section.c_str(), nullptr, nullptr, kFile)) return false;
  if (!keys(section).empty()) broken("a removed section still has keys", section);
  return true;
}

void readCut(const std::string &section, const std::string &key, const std::string &fallback, uint8_t size,
             bool list) {
  // Gives 1 to 64: a byte of 0 gives 1, 63 gives 64 and 64 gives 1 again. Never zero, so there is
  // room for the closing zero.
  INT16 room = static_cast<INT16>(size % 64 + 1);
  char *buffer = static_cast<char *>(std::malloc(static_cast<size_t>(room)));  // exactly: overruns show
  INT16 n = GetPrivateProfileString(section.c_str(), list ? nullptr : key.c_str(), fallback.c_str(), buffer, room,
                                    kFile);
  // Holds for lists too: their count leaves out the final zero, so buffer[n] is still that zero.
  if (n < 0 || n >= room || buffer[n] != '\0') broken("a read ran past its buffer", section + "/" + key);
  std::free(buffer);
}

}  // namespace

int profile_FuzzOne(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  // Low byte first: 5 and 1 give 5 + 256 = 261. A length beyond the input is cut below, so any two
  // bytes are a valid start.
  size_t length = data[0] | static_cast<size_t>(data[1]) << 8;
  if (length > size - 2) length = size - 2;
  putFile(data + 2, length);
  const uint8_t *at = data + 2 + length, *end = data + size;
  int writes = 0;
  for (size_t call = 0; call < kMaxCalls && end - at >= 2; ++call) {
    uint8_t op = at[0], bufferSize = at[1];
    at += 2;
    // The declarators are evaluated from left to right, and each take() moves the position on for
    // the next.
    std::string section = take(at, end), key = take(at, end), val = take(at, end);
    // The remainder turns every byte into one of the six operations, so no input is wasted on
    // unknown ones.
    switch (op % 6) {
      case 0: readCut(section, key, val, bufferSize, false); break;
      case 1: readCut(section, key, val, bufferSize, true); break;
      // The size byte serves as the default here. The answer isn't compared; the call only has to
      // survive the input.
      case 2: GetPrivateProfileInt(section.c_str(), key.c_str(), static_cast<INT16>(bufferSize), kFile); break;
      case 3: writes += write(section, key, &val); break;
      case 4: writes += write(section, key, nullptr); break;
      default: writes += removeSection(section); break;
    }
  }
  return writes;
}
