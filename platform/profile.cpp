// profile.cpp: initialisation files, read line by line and rewritten with
// every untouched line kept as it was.
#include "win16/profile.h"

#include "w16dos.h"

#include "win16/dosfile.h"
#include "win16/kfile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char *kWinIni = "WIN.INI";
constexpr const char *kLineEnd = "\r\n";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool sameName(std::string_view a, std::string_view b) {
  a = trim(a);
  b = trim(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string_view upToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

std::string_view unquote(std::string_view s) {
  bool quoted = s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front();
  return quoted ? s.substr(1, s.size() - 2) : s;
}

// One line of a profile: its bytes with and without its line end, in the
// file as read or in a line made since.
struct Line {
  std::string_view raw;
  size_t textLength;
  std::string_view text() const { return raw.substr(0, textLength); }
  bool ended() const { return textLength < raw.size(); }
};

std::vector<Line> splitLines(std::string_view data) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back({data.substr(start), data.size() - start});
      break;
    }
    size_t next = end + (data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n' ? 2 : 1);
    lines.push_back({data.substr(start, next - start), end - start});
    start = next;
  }
  return lines;
}

// What a line holds: a section's header, an entry, or nothing.
struct Parsed {
  enum Kind { kSection, kEntry, kNothing } kind;
  std::string_view name;   // the section's or key's, blanks trimmed
  std::string_view value;  // an entry's, blanks trimmed
};

Parsed parse(std::string_view text) {
  std::string_view t = trim(text);
  if (!t.empty() && t.front() == '[') return {Parsed::kSection, trim(t.substr(1, t.find(']') - 1)), {}};
  size_t eq = t.find('=');
  if (t.empty() || t.front() == ';' || eq == std::string_view::npos) return {Parsed::kNothing, {}, {}};
  return {Parsed::kEntry, trim(t.substr(0, eq)), trim(t.substr(eq + 1))};
}

bool hasFolder(const char *file) { return std::strpbrk(file, "\\/:") != nullptr; }

// A profile's DOS path: a bare name is the Windows folder's file.
std::string pathOf(const char *file) {
  if (hasFolder(file)) return file;
  char folder[64];
  GetWindowsDirectory(folder, sizeof folder);
  return std::string(folder) + "\\" + file;
}

// A profile as read: its lines (none when the file is missing or can't be
// read) and, once edited, what to write back.  The lines point into the
// profile's own bytes, so it stays where it was made.
struct Profile {
  std::string path;
  bool bare = false;      // named without a folder: the Windows folder's file
  bool readable = false;  // read whole, or missing: a rewrite loses nothing
  std::string data;       // the file's bytes
  std::deque<std::string> made;  // the lines written since (a deque never moves them)
  std::vector<Line> lines;

  Profile() = default;
  Profile(const Profile &) = delete;
  Profile &operator=(const Profile &) = delete;

  // A line of this text, ended by CR LF.
  Line write(std::string_view text) {
    made.push_back(std::string(text) + kLineEnd);
    return {made.back(), text.size()};
  }

  // The first line of the named section and the line after its last; the
  // header is npos when there is no such section.
  struct Span {
    size_t header, end;
  };

  Span section(const char *name) const {
    for (size_t i = 0; i < lines.size(); ++i) {
      Parsed p = parse(lines[i].text());
      if (p.kind != Parsed::kSection || !sameName(p.name, name)) continue;
      size_t end = i + 1;
      while (end < lines.size() && parse(lines[end].text()).kind != Parsed::kSection) ++end;
      return {i, end};
    }
    return {std::string::npos, lines.size()};
  }

  // The line of the key in a section, or npos.
  size_t entry(const Span &s, const char *key) const {
    if (s.header == std::string::npos) return std::string::npos;
    for (size_t i = s.header + 1; i < s.end; ++i) {
      Parsed p = parse(lines[i].text());
      if (p.kind == Parsed::kEntry && sameName(p.name, key)) return i;
    }
    return std::string::npos;
  }
};

void load(const char *file, Profile *p) {
  p->path = pathOf(file);
  p->bare = !hasFolder(file);
  INT16 h = dos_sopen(p->path.c_str(), DOS_O_RDONLY | DOS_O_BINARY, DOS_SH_DENYNO, 0);
  if (h < 0) {
    p->readable = errno == ENOENT;
    return;
  }
  p->readable = w16dos_ReadAll(h, &p->data);
  if (p->readable) p->lines = splitLines(p->data);
  dos_close(h);
}

bool store(const Profile &p) {
  if (p.bare) {
    char folder[64];
    GetWindowsDirectory(folder, sizeof folder);
    if (dos_access(folder, DOS_F_OK) != 0) dos_mkdir(folder);
  }
  std::string data;
  for (const Line &l : p.lines) data += l.raw;
  INT16 h = dos_sopen(p.path.c_str(), DOS_O_WRONLY | DOS_O_CREAT | DOS_O_TRUNC | DOS_O_BINARY, DOS_SH_DENYWR,
                      DOS_S_IREAD | DOS_S_IWRITE);
  if (h < 0) return false;
  bool written = w16dos_WriteAll(h, data);
  return dos_close(h) == 0 && written;
}

// Inserts lines at `at`, first giving the line before them the line end
// it may lack (the last line of a file need not have one).
void insertLines(Profile *p, size_t at, std::vector<Line> added) {
  if (at > 0 && !p->lines[at - 1].ended()) p->lines[at - 1] = p->write(p->lines[at - 1].text());
  p->lines.insert(p->lines.begin() + static_cast<long>(at), added.begin(), added.end());
}

void setEntry(Profile *p, const char *section, const char *key, const char *value) {
  Profile::Span s = p->section(section);
  size_t line = p->entry(s, key);
  if (line != std::string::npos) {
    std::string name(parse(p->lines[line].text()).name);
    p->lines[line] = p->write(name + "=" + value);
    return;
  }
  std::string entry = std::string(trim(key)) + "=" + value;
  if (s.header == std::string::npos) {
    std::vector<Line> added;
    if (!p->lines.empty() && !trim(p->lines.back().text()).empty()) added.push_back(p->write(""));
    added.push_back(p->write("[" + std::string(section) + "]"));
    added.push_back(p->write(entry));
    insertLines(p, p->lines.size(), added);
    return;
  }
  size_t after = s.header + 1;
  for (size_t i = s.header + 1; i < s.end; ++i)
    if (!trim(p->lines[i].text()).empty()) after = i + 1;
  insertLines(p, after, {p->write(entry)});
}

// Removes every section of the name; false when there was none.
bool removeSections(Profile *p, const char *section) {
  bool removed = false;
  for (Profile::Span s; (s = p->section(section)).header != std::string::npos; removed = true)
    p->lines.erase(p->lines.begin() + static_cast<long>(s.header), p->lines.begin() + static_cast<long>(s.end));
  return removed;
}

// Removes every line of the key from the section, so that no later line of
// the same key shows through; false when there was none.
bool removeEntries(Profile *p, const char *section, const char *key) {
  bool removed = false;
  for (size_t line; (line = p->entry(p->section(section), key)) != std::string::npos; removed = true)
    p->lines.erase(p->lines.begin() + static_cast<long>(line));
  return removed;
}

bool breaksLine(const char *s) { return s != nullptr && std::strpbrk(s, "\r\n") != nullptr; }

// Texts that would add lines or sections of their own.
bool refused(const char *section, const char *key, const char *value) {
  if (breaksLine(section) || std::strchr(section, ']') != nullptr) return true;
  if (key != nullptr && (breaksLine(key) || std::strchr(key, '=') != nullptr || trim(key).starts_with('[')))
    return true;
  return breaksLine(value);
}

INT16 copyText(std::string_view text, char *buffer, INT16 size) {
  size_t n = text.size() < static_cast<size_t>(size - 1) ? text.size() : static_cast<size_t>(size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<INT16>(n);
}

// The keys, each ended by a zero, then one zero more.
INT16 copyList(const std::vector<std::string_view> &keys, char *buffer, INT16 size) {
  std::string list;
  for (std::string_view k : keys) (list += k) += '\0';
  if (keys.empty()) list += '\0';
  list += '\0';
  size_t room = static_cast<size_t>(size);
  if (list.size() <= room) {
    std::memcpy(buffer, list.data(), list.size());
    return static_cast<INT16>(keys.empty() ? 0 : list.size() - 1);
  }
  if (room < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, list.data(), room - 2);
  buffer[room - 2] = buffer[room - 1] = '\0';
  return static_cast<INT16>(room - 2);
}

std::vector<std::string_view> keysOf(const Profile &p, const Profile::Span &s) {
  std::vector<std::string_view> keys;
  if (s.header == std::string::npos) return keys;
  for (size_t i = s.header + 1; i < s.end; ++i) {
    Parsed e = parse(p.lines[i].text());
    if (e.kind != Parsed::kEntry) continue;
    std::string_view name = upToNul(e.name);
    bool seen = false;
    for (std::string_view k : keys) seen = seen || sameName(k, name);
    if (!seen) keys.push_back(name);
  }
  return keys;
}

// The value of a key, or false when there is none.
bool valueOf(const Profile &p, const char *section, const char *key, std::string_view *value) {
  size_t line = p.entry(p.section(section), key);
  if (line == std::string::npos) return false;
  *value = unquote(upToNul(parse(p.lines[line].text()).value));
  return true;
}

}  // namespace

INT16 GetPrivateProfileString(const char *section, const char *key, const char *defaultValue, char *buffer,
                              INT16 size, const char *file) {
  if (buffer == nullptr || size < 1) return 0;
  if (section == nullptr || file == nullptr) return copyText("", buffer, size);
  Profile p;
  load(file, &p);
  if (key == nullptr) return copyList(keysOf(p, p.section(section)), buffer, size);
  std::string_view value;
  if (valueOf(p, section, key, &value)) return copyText(value, buffer, size);
  std::string_view fallback = defaultValue == nullptr ? "" : defaultValue;
  while (!fallback.empty() && isBlank(fallback.back())) fallback.remove_suffix(1);
  return copyText(fallback, buffer, size);
}

INT16 GetProfileString(const char *section, const char *key, const char *defaultValue, char *buffer, INT16 size) {
  return GetPrivateProfileString(section, key, defaultValue, buffer, size, kWinIni);
}

UINT GetPrivateProfileInt(const char *section, const char *key, INT16 defaultValue, const char *file) {
  if (section == nullptr || key == nullptr || file == nullptr) return static_cast<UINT>(defaultValue);
  Profile p;
  load(file, &p);
  std::string_view value;
  if (!valueOf(p, section, key, &value)) return static_cast<UINT>(defaultValue);
  UINT number = 0;
  for (char c : value) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    number = static_cast<UINT>(number * 10 + (c - '0'));
  }
  return number;
}

UINT GetProfileInt(const char *section, const char *key, INT16 defaultValue) {
  return GetPrivateProfileInt(section, key, defaultValue, kWinIni);
}

BOOL WritePrivateProfileString(const char *section, const char *key, const char *value, const char *file) {
  if (section == nullptr) return key == nullptr && value == nullptr ? TRUE : FALSE;
  if (file == nullptr || refused(section, key, value)) return FALSE;
  Profile p;
  load(file, &p);
  if (!p.readable) return FALSE;
  bool changed = true;
  if (key == nullptr) changed = removeSections(&p, section);
  else if (value == nullptr) changed = removeEntries(&p, section, key);
  else setEntry(&p, section, key, value);
  return !changed || store(p) ? TRUE : FALSE;
}

BOOL WriteProfileString(const char *section, const char *key, const char *value) {
  return WritePrivateProfileString(section, key, value, kWinIni);
}
