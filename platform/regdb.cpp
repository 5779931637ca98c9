// regdb.cpp: the registration database, read from its file at every call
// and rewritten whole when a call changes it.
#include "win16/regdb.h"

#include "w16dos.h"
#include "win16/dosfile.h"
#include "win16/kfile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr const char *kFile = "C:\\WINDOWS\\REG.TXT";
// A rewrite goes here first; read in the file's place when a rewrite was
// cut off between putting the old file away and renaming this one.
constexpr const char *kNewFile = "C:\\WINDOWS\\REG.NEW";
constexpr std::string_view kHeader = "REGEDIT";
constexpr std::string_view kRootName = "HKEY_CLASSES_ROOT";

std::string folded(std::string_view name) {
  std::string out(name);
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// One key.  Keys live in one vector, found by index, so that a deep path
// needs no recursion to build, walk or drop.
struct Key {
  std::string name;
  std::string value;
  bool hasValue = false;
  int parent = -1;
  std::vector<int> children;                    // in the order they were made
  std::unordered_map<std::string, int> byName;  // folded name -> index
};

using Path = std::vector<std::string>;

// The database as one call sees it.
struct Database {
  std::vector<Key> keys{Key{}};  // keys[0] is HKEY_CLASSES_ROOT

  int child(int key, std::string_view name) const {
    auto found = keys[key].byName.find(folded(name));
    return found == keys[key].byName.end() ? -1 : found->second;
  }
  int add(int parent, std::string_view name) {
    int index = static_cast<int>(keys.size());
    keys.push_back(Key{std::string(name), {}, false, parent, {}, {}});
    keys[parent].children.push_back(index);
    keys[parent].byName[folded(name)] = index;
    return index;
  }
  // The key a path names from `from`, or -1; with `make`, missing keys are
  // made on the way.
  int find(int from, const Path &path, bool make) {
    int key = from;
    for (const std::string &name : path) {
      int next = child(key, name);
      if (next < 0 && make) next = add(key, name);
      if (next < 0) return -1;
      key = next;
    }
    return key;
  }
  void unlink(int key) {
    Key &parent = keys[keys[key].parent];
    parent.byName.erase(folded(keys[key].name));
    std::erase(parent.children, key);
  }
  Path pathOf(int key) const {
    Path path;
    for (; key > 0; key = keys[key].parent) path.push_back(keys[key].name);
    std::reverse(path.begin(), path.end());
    return path;
  }
};

// Splits a subkey text into names; false when a name is empty.  A null or
// empty text is the empty path.
bool splitPath(const char *text, Path *path) {
  path->clear();
  if (text == nullptr || *text == '\0') return true;
  std::string_view rest(text);
  for (;;) {
    size_t cut = rest.find('\\');
    std::string_view name = rest.substr(0, cut);
    if (name.empty()) return false;
    path->emplace_back(name);
    if (cut == std::string_view::npos) return true;
    rest.remove_prefix(cut + 1);
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// True when text[i] is '%' followed by two hexadecimal digits: an escape.
bool escapeAt(std::string_view text, size_t i) {
  return i + 2 < text.size() && text[i] == '%' && hexDigit(text[i + 1]) >= 0 &&
         hexDigit(text[i + 2]) >= 0;
}

// The file's escapes, %XX: for '=', control characters, a '%' that would
// read as an escape, and the blanks a reader would trim (at a name's ends,
// at a value's end).  "%1" of a command line stays as it is.
std::string escaped(std::string_view text, bool name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    auto c = static_cast<unsigned char>(text[i]);
    bool edgeBlank = c == ' ' && ((name && i == 0) || i + 1 == text.size());
    if (c < 0x20 || c == 0x7F || c == '=' || escapeAt(text, i) || edgeBlank) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Undoes the escapes; a '%' not followed by two hexadecimal digits stands
// for itself.
std::string unescaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    if (escapeAt(text, i)) {
      out += static_cast<char>(hexDigit(text[i + 1]) << 4 | hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool startsWithRoot(std::string_view line) {
  if (line.size() <= kRootName.size() || line[kRootName.size()] != '\\') return false;
  return folded(line.substr(0, kRootName.size())) == folded(kRootName);
}

// Enters one line of the file; lines of another form change nothing.
void enterLine(Database *db, std::string_view line) {
  line = trimmed(line);
  if (!startsWithRoot(line)) return;
  std::string_view rest = line.substr(kRootName.size() + 1);
  size_t equals = rest.find('=');
  std::string_view keyText = trimmed(rest.substr(0, equals));
  Path path;
  for (;;) {
    size_t cut = keyText.find('\\');
    std::string name = unescaped(keyText.substr(0, cut));
    if (name.empty()) return;
    path.push_back(std::move(name));
    if (cut == std::string_view::npos) break;
    keyText.remove_prefix(cut + 1);
  }
  int key = db->find(0, path, true);
  if (equals == std::string_view::npos) return;
  std::string_view value = rest.substr(equals + 1);
  if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  db->keys[key].value = unescaped(value);
  db->keys[key].hasValue = true;
}

// Reads the database; ERROR_SUCCESS (an absent file is an empty database)
// or ERROR_CANTREAD.
LONG load(Database *db) {
  INT16 h = dos_sopen(kFile, DOS_O_RDONLY | DOS_O_BINARY, DOS_SH_DENYNO, 0);
  if (h < 0 && errno == ENOENT)
    h = dos_sopen(kNewFile, DOS_O_RDONLY | DOS_O_BINARY, DOS_SH_DENYNO, 0);
  if (h < 0) return errno == ENOENT ? ERROR_SUCCESS : ERROR_CANTREAD;
  std::string data;
  bool read = w16dos_ReadAll(h, &data);
  dos_close(h);
  if (!read) return ERROR_CANTREAD;
  std::string_view rest(data);
  while (!rest.empty()) {
    size_t end = rest.find_first_of("\r\n");
    enterLine(db, rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return ERROR_SUCCESS;
}

std::string text(const Database &db) {
  std::string out(kHeader);
  out += "\r\n";
  std::vector<int> pending(db.keys[0].children.rbegin(), db.keys[0].children.rend());
  while (!pending.empty()) {
    int key = pending.back();
    pending.pop_back();
    const Key &k = db.keys[key];
    if (k.hasValue || k.children.empty()) {
      out += kRootName;
      for (const std::string &name : db.pathOf(key)) out += "\\" + escaped(name, true);
      if (k.hasValue) out += " = " + escaped(k.value, false);
      out += "\r\n";
    }
    pending.insert(pending.end(), k.children.rbegin(), k.children.rend());
  }
  return out;
}

bool writeFile(const char *path, const std::string &data) {
  INT16 h = dos_sopen(path, DOS_O_WRONLY | DOS_O_CREAT | DOS_O_TRUNC | DOS_O_BINARY, DOS_SH_DENYWR,
                      DOS_S_IREAD | DOS_S_IWRITE);
  if (h < 0) return false;
  bool written = w16dos_WriteAll(h, data);
  return dos_close(h) == 0 && written;
}

// Writes the database: the new file first, then in the old one's place.
LONG store(const Database &db) {
  char folder[64];
  GetWindowsDirectory(folder, sizeof folder);
  if (dos_access(folder, DOS_F_OK) != 0) dos_mkdir(folder);
  if (!writeFile(kNewFile, text(db))) {
    dos_unlink(kNewFile);
    return ERROR_CANTWRITE;
  }
  if (dos_access(kFile, DOS_F_OK) == 0 && dos_unlink(kFile) != 0) {
    dos_unlink(kNewFile);
    return ERROR_CANTWRITE;
  }
  return dos_rename(kNewFile, kFile) == 0 ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// Open keys: each handle keeps its key's path, found again at each call.
std::mutex g_mutex;
std::map<HKEY, Path> g_open;
HKEY g_nextHandle = 0x100;

// The key a handle and a subkey text name in db: ERROR_SUCCESS and *key,
// or the error.  With `make` missing keys are made.
LONG resolve(Database *db, HKEY handle, const char *sub, bool make, int *key) {
  Path path;
  if (handle != HKEY_CLASSES_ROOT) {
    auto open = g_open.find(handle);
    if (open == g_open.end()) return ERROR_BADKEY;
    path = open->second;
    if (db->find(0, path, false) < 0) return ERROR_BADKEY;
  }
  Path more;
  if (!splitPath(sub, &more)) return ERROR_BADKEY;
  path.insert(path.end(), more.begin(), more.end());
  *key = db->find(0, path, make);
  return *key < 0 ? ERROR_BADKEY : ERROR_SUCCESS;
}

// Reads the database and finds the key a handle and a subkey text name in
// it (made when `make`): ERROR_SUCCESS and *key, or the error.
LONG loadKey(Database *db, HKEY handle, const char *sub, bool make, int *key) {
  LONG status = load(db);
  return status == ERROR_SUCCESS ? resolve(db, handle, sub, make, key) : status;
}

LONG openKey(HKEY handle, const char *sub, HKEY *result, bool make) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = 0;
  std::lock_guard<std::mutex> hold(g_mutex);
  Database db;
  LONG status = load(&db);
  size_t before = db.keys.size();
  int key = 0;
  if (status == ERROR_SUCCESS) status = resolve(&db, handle, sub, make, &key);
  if (status == ERROR_SUCCESS && db.keys.size() != before) status = store(db);
  if (status != ERROR_SUCCESS) return status;
  *result = g_nextHandle++;
  if (g_nextHandle == 0) g_nextHandle = 0x100;
  g_open[*result] = db.pathOf(key);
  return ERROR_SUCCESS;
}

void copyCut(const std::string &text, char *out, size_t size) {
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  text.copy(out, n);
  out[n] = '\0';
}

}  // namespace

LONG RegOpenKey(HKEY key, const char *sub, HKEY *result) {
  return openKey(key, sub, result, false);
}

LONG RegCreateKey(HKEY key, const char *sub, HKEY *result) {
  return openKey(key, sub, result, true);
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> hold(g_mutex);
  return g_open.erase(key) != 0 ? ERROR_SUCCESS : ERROR_BADKEY;
}

LONG RegDeleteKey(HKEY handle, const char *sub) {
  std::lock_guard<std::mutex> hold(g_mutex);
  Database db;
  int key = 0;
  if (LONG status = loadKey(&db, handle, sub, false, &key); status != ERROR_SUCCESS) return status;
  if (key == 0) return ERROR_ACCESS_DENIED;
  db.unlink(key);
  return store(db);
}

LONG RegQueryValue(HKEY handle, const char *sub, char *value, LONG *size) {
  if (size == nullptr || (value != nullptr && *size <= 0)) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> hold(g_mutex);
  Database db;
  int key = 0;
  if (LONG status = loadKey(&db, handle, sub, false, &key); status != ERROR_SUCCESS) return status;
  const std::string &text = db.keys[key].value;
  if (value == nullptr) {
    *size = static_cast<LONG>(text.size() + 1);
    return ERROR_SUCCESS;
  }
  copyCut(text, value, static_cast<size_t>(*size));
  *size = static_cast<LONG>(std::strlen(value) + 1);
  return ERROR_SUCCESS;
}

LONG RegSetValue(HKEY handle, const char *sub, DWORD type, const char *value, DWORD) {
  if (type != REG_SZ || value == nullptr) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> hold(g_mutex);
  Database db;
  int key = 0;
  if (LONG status = loadKey(&db, handle, sub, true, &key); status != ERROR_SUCCESS) return status;
  if (key == 0) return ERROR_ACCESS_DENIED;
  db.keys[key].value = value;
  db.keys[key].hasValue = true;
  return store(db);
}

LONG RegEnumKey(HKEY handle, DWORD index, char *name, DWORD size) {
  if (name == nullptr || size == 0) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> hold(g_mutex);
  Database db;
  int key = 0;
  if (LONG status = loadKey(&db, handle, nullptr, false, &key); status != ERROR_SUCCESS)
    return status;
  const std::vector<int> &children = db.keys[key].children;
  if (index >= children.size()) return ERROR_NO_MORE_ITEMS;
  copyCut(db.keys[children[index]].name, name, size);
  return ERROR_SUCCESS;
}

DWORD w16h_OpenRegKeys(void) {
  std::lock_guard<std::mutex> hold(g_mutex);
  return static_cast<DWORD>(g_open.size());
}
