// dosfile.cpp: DOS paths inside one host folder, DOS handles with text
// mode, and directory searches.
#include "win16/dosfile.h"

#include "w16dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

// --- names and paths ---

std::string g_root;  // the root's real host path; empty: the working folder

// With no root set, the working folder is asked for on each call, so a later change of it moves
// the DOS root too.
std::string rootFolder() {
  if (!g_root.empty()) return g_root;
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string(".");
}

// A folder of the root that stands for another host folder.
struct Mount {
  std::string host;   // its real host path
  bool readOnly;      // nothing inside may be created, written, renamed or removed
  bool wholeNames;    // names below it are the host's own, never cut to 8.3
};
// The mounted folders, by DOS name in upper case.
std::map<std::string, Mount> g_mounts;

// The DOS C library's number for a host error.
int dosErrno(int e) {
  switch (e) {
    case ENOENT: case ENOTDIR: case ENAMETOOLONG: return ENOENT;
    case EBADF: return EBADF;
    case EMFILE: case ENFILE: return EMFILE;
    case EEXIST: return EEXIST;
    case EINVAL: return EINVAL;
    // DOS knows one way for a write to run out of room: the disk is full.
    case ENOSPC: case EFBIG: case EDQUOT: return ENOSPC;
    // Everything else becomes "access denied", including the ELOOP that an open with O_NOFOLLOW
    // gives for a link, which matches what resolve returns for one.
    default: return EACCES;
  }
}

// DOS's error for the C library's number.
UINT dosErrorOf(int e) {
  switch (e) {
    case ENOENT: return DOS_ERROR_FILE_NOT_FOUND;
    case EMFILE: return DOS_ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return DOS_ERROR_INVALID_HANDLE;
    case EEXIST: return DOS_ERROR_FILE_EXISTS;
    case EINVAL: case ERANGE: return DOS_ERROR_INVALID_FUNCTION;
    // ENOSPC ends here as well: a full disk leaves ENOSPC in errno but "access denied" as the DOS
    // error.
    default: return DOS_ERROR_ACCESS_DENIED;
  }
}

// Set by failures only; a call that succeeds leaves the previous error in place.
UINT g_lastError = 0;

// Records a failure in both g_lastError and errno and passes the result through, so a caller can
// fail in one return statement whatever its return type.
template <typename T>
T failWith(int e, T result) {
  g_lastError = dosErrorOf(e);
  errno = e;
  return result;
}

bool nameChar(unsigned char c, bool wild) {
  // strchr also finds the terminating zero of its list, so a zero byte would pass without the
  // final test.
  if (std::isalnum(c) || c >= 0x80 || std::strchr("!#$%&'()-@^_`{}~", c) != nullptr) return c != 0;
  return wild && (c == '*' || c == '?');
}

// A name in DOS's 8.3 form: the base cut to 8 characters, the extension
// after the first dot cut to 3.  False for a name DOS can't hold.
bool cut83(const std::string &name, bool wild, std::string *out) {
  // "longfilename.text" becomes "longfile.tex" and "A." becomes "A". ".cfg" fails for its empty
  // base and "a.b.c" for its second dot.
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || ext.find('.') != std::string::npos) return false;
  for (char c : base + ext)
    if (!nameChar(static_cast<unsigned char>(c), wild)) return false;
  *out = base.substr(0, 8);
  if (!ext.empty()) *out += "." + ext.substr(0, 3);
  return true;
}

std::string upper(std::string s) {
  for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A host entry's DOS name, or false when DOS can't see it (not 8.3).
bool dosName(const char *host, std::string *out) {
  std::string cut;
  // A length that changed means something was cut, so "notes.text" stays hidden instead of
  // appearing as "NOTES.TEX", where it could collide with a real file of that name.
  if (!cut83(host, false, &cut) || cut.size() != std::strlen(host)) return false;
  *out = upper(cut);
  return true;
}

// The extension doesn't count, so "nul.txt" is the null device too.
bool isNulName(const std::string &name) { return upper(name.substr(0, name.find('.'))) == "NUL"; }

std::string upperCut(const std::string &name) {
  std::string cut;
  // An empty result can't match a mount, since cut83 refuses an empty base and every key of
  // g_mounts has passed through it.
  return cut83(name, false, &cut) ? upper(cut) : std::string();
}

// The mount a path's first name stands for, or null.
const Mount *mountNamed(const std::string &first) {
  // The name is cut and upper-cased as the keys are, so "longfolder" finds a mount called
  // LONGFOLD. The pointer is good only until that mount is removed.
  auto found = g_mounts.find(upperCut(first));
  return found == g_mounts.end() ? nullptr : &found->second;
}

// A name as a whole-name mount holds it: anything but an empty name, "."
// or "..", which the path has resolved already.
bool wholeName(const std::string &name) { return !name.empty() && name.find('\0') == std::string::npos; }

// Splits a DOS path into its names with "." and ".." resolved, each cut to
// 8.3 except below a mount of whole names; the last name may hold wildcards
// when `wild` (a search's pattern is 8.3 everywhere).  0 or the error
// number.
int parsePath(const char *path, bool wild, std::vector<std::string> *names, bool *wasCut = nullptr) {
  if (path == nullptr || *path == '\0') return ENOENT;
  if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    // C is the only drive. There is no current folder either: "C:A", "\A" and "A" all start at the
    // root.
    if (std::toupper(static_cast<unsigned char>(path[0])) != 'C') return ENOENT;
    path += 2;
  }
  std::vector<std::string> parts;
  std::string part;
  for (const char *p = path;; ++p) {
    // The terminating zero is handled like a separator so that the last name is stored before the
    // loop ends. Doubled and trailing separators leave empty parts, which are dropped.
    if (*p == '\\' || *p == '/' || *p == '\0') {
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
  names->clear();
  // ".." is resolved on the names alone, without looking at the host: "A\B\..\C" gives A and C
  // even when B doesn't exist.
  for (const std::string &s : parts) {
    if (s != "..") {
      names->push_back(s);
    } else if (names->empty()) {
      return ENOENT;  // above the root: nothing there
    } else {
      names->pop_back();
    }
  }
  // Looked up only now because ".." may have changed which name comes first.
  const Mount *mount = names->empty() ? nullptr : mountNamed((*names)[0]);
  for (size_t i = 0; i < names->size(); ++i) {
    std::string &s = (*names)[i];
    const bool pattern = wild && i + 1 == names->size();
    // The mount's own name, at index 0, is still cut to 8.3; only the names below it keep the
    // host's form.
    if (i > 0 && mount != nullptr && mount->wholeNames && !pattern) {
      if (!wholeName(s)) return ENOENT;
      continue;
    }
    std::string cut;
    if (!cut83(s, pattern, &cut)) return ENOENT;
    // The flag is only ever raised here, so the caller must start it at false. A change of case
    // isn't a cut, but a dropped trailing dot counts as one.
    if (wasCut != nullptr && cut.size() != s.size()) *wasCut = true;
    s = cut;
  }
  return 0;
}

// The host entry of folder `dir` whose DOS name is `name`, the exact
// spelling first (the only one when `whole`); false when there is none.
bool findEntry(const std::string &dir, const std::string &name, bool whole, std::string *found) {
  struct stat st;
  // lstat finds a link itself, even a dangling one, so that the callers can see it and refuse it.
  // An exact match also saves reading the folder.
  if (lstat((dir + "/" + name).c_str(), &st) == 0) {
    *found = name;
    return true;
  }
  if (whole) return false;
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return false;
  bool ok = false;
  while (dirent *e = readdir(d)) {
    std::string dos;
    // The comparison ignores case. When host names differ only in case, the first that readdir
    // returns wins.
    if (dosName(e->d_name, &dos) && dos == upper(name)) {
      *found = e->d_name;
      ok = true;
      break;
    }
  }
  closedir(d);
  return ok;
}

// The mount a path's names lie in, or null.
const Mount *mountedHost(const std::vector<std::string> &names) {
  return names.empty() ? nullptr : mountNamed(names[0]);
}

// Walks the first `count` names, each an existing folder that is no link;
// the host path of the last, or the error number.
int enterFolders(const std::vector<std::string> &names, size_t count, std::string *host) {
  *host = rootFolder();
  size_t first = 0;
  const Mount *mount = mountedHost(names);
  // With a count of 0 the path may still name a mount, but the folder wanted is the one holding
  // it, so the host path stays at the root.
  if (mount != nullptr && count > 0) {
    *host = mount->host;
    first = 1;
  }
  const bool whole = mount != nullptr && mount->wholeNames;
  for (size_t i = first; i < count; ++i) {
    std::string entry;
    if (!findEntry(*host, names[i], whole, &entry)) return ENOENT;
    *host += "/" + entry;
    struct stat st;
    if (lstat(host->c_str(), &st) != 0) return ENOENT;
    // Following a link could lead out of the root or the mount, so no folder on the way may be
    // one.
    if (S_ISLNK(st.st_mode)) return EACCES;
    if (!S_ISDIR(st.st_mode)) return ENOENT;
  }
  return 0;
}

// A DOS path resolved to the host.
struct Target {
  bool nul = false;     // the null device
  bool root = false;    // the root folder itself
  bool exists = false;
  bool mounted = false; // inside a read-only folder: nothing may change
  bool mountPoint = false; // a mounted folder itself, which stays
  std::string host;     // host path (not for the null device)
  struct stat st = {};  // when it exists
};

int resolve(const char *path, Target *t, bool *wasCut = nullptr) {
  std::vector<std::string> names;
  if (int e = parsePath(path, false, &names, wasCut)) return e;
  // Tested before the folders are walked, so "C:\MISSING\NUL" is the device although the folder
  // doesn't exist. The host path stays empty then.
  if (!names.empty() && isNulName(names.back())) {
    t->nul = t->exists = true;
    return 0;
  }
  size_t folders = names.empty() ? 0 : names.size() - 1;
  if (int e = enterFolders(names, folders, &t->host)) return e;
  const Mount *mount = mountedHost(names);
  t->mounted = mount != nullptr && mount->readOnly;
  if (mount != nullptr && names.size() == 1) {
    // For a path of one name enterFolders was given no folders and returned the root, so the
    // mount's own host path replaces it.
    t->host = mount->host;
    t->mountPoint = true;
    t->exists = stat(t->host.c_str(), &t->st) == 0;
    return t->exists ? 0 : ENOENT;
  }
  if (names.empty()) {
    t->root = true;
    t->exists = stat(t->host.c_str(), &t->st) == 0;
    return t->exists ? 0 : ENOENT;
  }
  std::string entry;
  if (findEntry(t->host, names.back(), mount != nullptr && mount->wholeNames, &entry)) {
    t->host += "/" + entry;
    if (lstat(t->host.c_str(), &t->st) != 0) return ENOENT;
    if (S_ISLNK(t->st.st_mode)) return EACCES;
    t->exists = true;
  } else {
    // A missing last name isn't an error here: resolve returns 0 with exists false and the path
    // where the file would be created. Each caller has to test exists itself.
    t->host += "/" + names.back();
  }
  return 0;
}

bool readOnly(const struct stat &st) { return (st.st_mode & S_IWUSR) == 0; }

LONG clampLong(long long v) { return v > LONG_MAX ? LONG_MAX : static_cast<LONG>(v); }

void fillStat(const struct stat &st, W16Stat *out) {
  WORD type = S_ISDIR(st.st_mode) ? DOS_S_IFDIR : S_ISREG(st.st_mode) ? DOS_S_IFREG : DOS_S_IFCHR;
  *out = {};
  out->drive = 2;
  out->mode = static_cast<WORD>(type | DOS_S_IREAD | (readOnly(st) ? 0 : DOS_S_IWRITE) |
                                (S_ISDIR(st.st_mode) ? DOS_S_IEXEC : 0));
  out->links = 1;
  // Only regular files report a size; folders and devices give 0.
  out->size = S_ISREG(st.st_mode) ? clampLong(st.st_size) : 0;
  out->accessed = static_cast<LONG>(st.st_atime);
  out->modified = static_cast<LONG>(st.st_mtime);
  out->created = static_cast<LONG>(st.st_ctime);
}

void fillDeviceStat(W16Stat *out) {
  *out = {};
  out->drive = 2;
  out->mode = DOS_S_IFCHR | DOS_S_IREAD | DOS_S_IWRITE;
  out->links = 1;
}

// --- handles ---

constexpr int kHandles = 255;
// Handles 0 to 4 belong to the standard streams and devices, so files get 5 to 254.
constexpr int kFirstFileHandle = 5;

struct Handle {
  bool open;
  bool nullDevice;  // NUL, AUX, PRN: reads end at once, writes vanish
  bool device;      // a character device (the standard streams too)
  bool text;
  int fd;           // host descriptor, -1 for the null device
};

// An open entry owns its host descriptor, and dos_close releases it, except for the process's own
// descriptors 0 to 2.
Handle g_handles[kHandles];
bool g_handlesReady = false;
UINT g_fileLimit = kHandles - kFirstFileHandle;  // files that may be open at once

void initHandles() {
  // Runs once, on first use. Running it again would reopen standard handles that the program has
  // closed.
  if (g_handlesReady) return;
  g_handlesReady = true;
  for (int i = 0; i < 3; ++i) g_handles[i] = {true, false, true, false, i};
  for (int i = 3; i < kFirstFileHandle; ++i) g_handles[i] = {true, true, true, false, -1};
}

Handle *handleOf(INT16 h) {
  initHandles();
  if (h < 0 || h >= kHandles || !g_handles[h].open) return failWith<Handle *>(EBADF, nullptr);
  return &g_handles[h];
}

INT16 freeHandle() {
  initHandles();
  INT16 free = -1;
  UINT open = 0;
  // The scan goes on past the first free entry because it also counts the open ones: with a limit
  // of 20 and 20 open, the answer is -1 though entries are free. Nothing is reserved; the caller
  // must fill the entry.
  for (int i = kFirstFileHandle; i < kHandles; ++i) {
    if (g_handles[i].open) ++open;
    else if (free < 0) free = static_cast<INT16>(i);
  }
  return open < g_fileLimit ? free : -1;
}

// The access an open needs of the sharing rules: cutting a file writes it.
UINT sharedAccess(UINT flags) {
  UINT access = flags & 3;
  return access == DOS_O_RDONLY && (flags & DOS_O_TRUNC) ? DOS_O_WRONLY : access;
}

// Where the next read or write of a handle happens (an appending write: at
// the end); -1 when the host can't tell.
long long nextByte(const Handle &h, bool writing) {
  struct stat st;
  if (writing && (fcntl(h.fd, F_GETFL) & O_APPEND) && fstat(h.fd, &st) == 0) return st.st_size;
  return lseek(h.fd, 0, SEEK_CUR);
}

// DOS error 33 when a read or write of `count` bytes would touch a region
// another handle locked.
UINT lockedAway(INT16 handle, const Handle &h, UINT count, bool writing) {
  // Without locks the position is never asked for, which saves a system call on each read and
  // write. A position the host can't tell, as on a pipe, lets the transfer through.
  if (!w16share_AnyLocks() || h.fd < 0) return 0;
  long long at = nextByte(h, writing);
  return at < 0 ? 0 : w16share_RegionRefusal(handle, at, count);
}

int hostOpenFlags(UINT flags) {
  // O_NOFOLLOW makes the open fail if the last name has become a link since resolve looked.
  // O_CLOEXEC keeps the descriptor out of programs the process starts.
  int f = O_CLOEXEC | O_NOFOLLOW;
  switch (flags & 3) {
    case DOS_O_WRONLY: f |= O_WRONLY; break;
    case DOS_O_RDWR: f |= O_RDWR; break;
    default: f |= O_RDONLY; break;
  }
  if (flags & DOS_O_APPEND) f |= O_APPEND;
  if (flags & DOS_O_CREAT) f |= O_CREAT;
  if (flags & DOS_O_TRUNC) f |= O_TRUNC;
  if (flags & DOS_O_EXCL) f |= O_EXCL;
  return f;
}

// Why a DOS open of an existing target must fail, or 0.
int refuseExisting(const Target &t, UINT flags) {
  // Comes before the type test, so an exclusive create over an existing folder reports EEXIST, not
  // EACCES.
  if ((flags & DOS_O_CREAT) && (flags & DOS_O_EXCL)) return EEXIST;
  if (!S_ISREG(t.st.st_mode)) return EACCES;
  bool writes = (flags & 3) != DOS_O_RDONLY || (flags & DOS_O_TRUNC);
  return writes && readOnly(t.st) ? EACCES : 0;
}

// Reads raw bytes and turns them into text in place: CR LF becomes LF, and
// a Ctrl-Z ends the data (the position stays on it, so every later read
// ends there too).
LONG readText(int fd, char *buffer, UINT count) {
  ssize_t n = read(fd, buffer, count);
  if (n <= 0) return n == 0 ? 0 : failWith<LONG>(dosErrno(errno), -1);
  LONG out = 0;
  // The write index never passes the read index, so converting in place is sound: "A\r\nB" becomes
  // "A\nB" and 3 is returned for 4 bytes read. Each pair still leaves its LF, so 0 means the end
  // of the data or a Ctrl-Z at the start.
  for (ssize_t i = 0; i < n; ++i) {
    char c = buffer[i];
    if (c == 0x1A) {
      // Goes back over the Ctrl-Z and all that follows it: with 10 bytes read and the Ctrl-Z at
      // index 4, that is 6 bytes.
      lseek(fd, -(n - i), SEEK_CUR);
      break;
    }
    if (c == '\r') {
      if (i + 1 < n && buffer[i + 1] == '\n') continue;
      // The CR is the last byte read, so its LF may still be in the file. One more byte is read:
      // an LF replaces the CR, and another byte is put back by seeking. Otherwise a pair split
      // between two reads would leave a stray CR.
      if (i + 1 == n) {
        char next;
        ssize_t more = read(fd, &next, 1);
        if (more == 1 && next == '\n') c = '\n';
        else if (more == 1) lseek(fd, -1, SEEK_CUR);
      }
    }
    buffer[out++] = c;
  }
  return out;
}

bool writeAll(int fd, const char *data, size_t count) {
  // The host may write less than asked or be interrupted by a signal, so the loop continues from
  // where it stopped until everything is out.
  while (count > 0) {
    ssize_t n = write(fd, data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool writeText(int fd, const char *data, UINT count) {
  std::string out;
  out.reserve(count + count / 8);
  for (UINT i = 0; i < count; ++i) {
    // Each LF gets a CR, even one that already follows a CR: "\r\n" is written as "\r\r\n".
    if (data[i] == '\n') out += '\r';
    out += data[i];
  }
  return writeAll(fd, out.data(), out.size());
}

// --- directory searches ---

struct FoundEntry {
  std::string name;
  BYTE attrib;
  WORD time;
  WORD date;
  DWORD size;
};

// A listing taken once by dos_findfirst and handed out one by one; next is the index of the entry
// dos_findnext returns.
struct Search {
  std::vector<FoundEntry> entries;
  size_t next;
};

constexpr size_t kMaxSearches = 64;  // searches left unfinished are dropped, oldest first
// Keyed by a rising id, so the first element of the map is the oldest search, and that is the one
// dropped when the table is full.
std::map<uint32_t, Search> g_searches;
uint32_t g_lastSearch = 0;

// A name as the 11 characters of its two fields, wildcards expanded: a '*'
// fills the rest of its field with '?'.
void fields(const std::string &name, char out[11]) {
  std::memset(out, ' ', 11);
  size_t dot = name.find('.');
  std::string parts[2] = {name.substr(0, dot), dot == std::string::npos ? "" : name.substr(dot + 1)};
  const size_t widths[2] = {8, 3};
  char *field = out;
  for (int f = 0; f < 2; ++f) {
    for (size_t i = 0; i < parts[f].size() && i < widths[f]; ++i) {
      if (parts[f][i] == '*') {
        std::memset(field + i, '?', widths[f] - i);
        break;
      }
      field[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(parts[f][i])));
    }
    field += widths[f];
  }
}

// A '?' also matches the blank padding, so "A?.TXT" finds "A.TXT" as well as "AB.TXT".
bool matches(const char pattern[11], const std::string &name) {
  char n[11];
  fields(name, n);
  for (int i = 0; i < 11; ++i)
    if (pattern[i] != '?' && pattern[i] != n[i]) return false;
  return true;
}

void dosTimes(time_t t, WORD *time, WORD *date) {
  struct tm tm = {};
  localtime_r(&t, &tm);
  // The packed date counts years from 1980 and can't hold earlier ones, so those become 1980 with
  // their month and day kept. Seconds are stored in twos: 13:45:30 packs as 13 << 11 | 45 << 5 |
  // 15.
  int year = tm.tm_year + 1900 < 1980 ? 1980 : tm.tm_year + 1900;
  *time = static_cast<WORD>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  *date = static_cast<WORD>((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
}

FoundEntry entryOf(const std::string &name, const struct stat &st) {
  FoundEntry e{name, 0, 0, 0, 0};
  if (S_ISDIR(st.st_mode)) e.attrib |= DOS_A_SUBDIR;
  else e.attrib |= DOS_A_ARCH;
  if (readOnly(st)) e.attrib |= DOS_A_RDONLY;
  if (S_ISREG(st.st_mode)) e.size = static_cast<DWORD>(clampLong(st.st_size));
  dosTimes(st.st_mtime, &e.time, &e.date);
  return e;
}

// Every entry of host folder `dir` that the pattern and attributes select,
// in DOS's order.
std::vector<FoundEntry> listFolder(const std::string &dir, bool isRoot, const char pattern[11],
                                   UINT attributes) {
  std::vector<FoundEntry> found;
  bool dirs = (attributes & DOS_A_SUBDIR) != 0;
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return found;
  while (dirent *e = readdir(d)) {
    std::string dos;
    struct stat st;
    // lstat doesn't follow links, so a link shows up as one and is dropped by the next test
    // instead of passing for its target.
    if (!dosName(e->d_name, &dos) || lstat((dir + "/" + e->d_name).c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;  // links and devices stay unseen
    if (S_ISDIR(st.st_mode) && !dirs) continue;
    if (matches(pattern, dos)) found.push_back(entryOf(dos, st));
  }
  closedir(d);
  std::sort(found.begin(), found.end(),
            [](const FoundEntry &a, const FoundEntry &b) { return a.name < b.name; });
  // Only the eight characters of the base are looked at, so "*.TXT" gets the dot entries too.
  bool everyName = std::all_of(pattern, pattern + 8, [](char c) { return c == '?'; });
  struct stat self;
  if (!isRoot && dirs && everyName && stat(dir.c_str(), &self) == 0) {
    FoundEntry dot = entryOf(".", self);
    FoundEntry dotdot = dot;
    dotdot.name = "..";
    // Added after the sort so that they lead the list. Both carry the attributes and time of the
    // folder itself.
    found.insert(found.begin(), {dot, dotdot});
  }
  return found;
}

void fillFound(const FoundEntry &e, uint32_t search, W16FindData *out) {
  std::memset(out, 0, sizeof *out);
  // The search id travels in the caller's own record, and dos_findnext reads it back from there.
  // An id of 0 means there is nothing more to find.
  std::memcpy(out->reserved, &search, sizeof search);
  out->attrib = e.attrib;
  out->wr_time = e.time;
  out->wr_date = e.date;
  out->size = e.size;
  std::memcpy(out->name, e.name.c_str(), e.name.size() + 1);
}

}  // namespace

INT16 dos_open(const char *path, UINT flags, UINT mode) {
  return dos_sopen(path, flags, DOS_SH_COMPAT, mode);
}

INT16 dos_sopen(const char *path, UINT flags, UINT share, UINT mode) {
  // The two access bits hold three valid values, so 3 is refused. The sharing mode may use only
  // the bits of 0x70 and not go beyond DOS_SH_DENYNO.
  if ((flags & 3) == 3 || (share & ~0x70u) != 0 || share > DOS_SH_DENYNO) return failWith<INT16>(EINVAL, -1);
  Target t;
  if (int e = resolve(path, &t)) return failWith<INT16>(e, -1);
  // A free handle is found before the host file is touched, so running out of handles can't leave
  // a file newly created or emptied.
  INT16 h = freeHandle();
  if (h < 0) return failWith<INT16>(EMFILE, -1);
  // The null device takes up a handle and counts towards the file limit like a file.
  if (t.nul) {
    g_handles[h] = {true, true, true, false, -1};
    return h;
  }
  if (t.root) return failWith<INT16>(EACCES, -1);
  if (t.mounted && ((flags & 3) != 0 || (flags & DOS_O_CREAT) != 0)) return failWith<INT16>(EACCES, -1);
  if (t.exists) {
    if (int e = refuseExisting(t, flags)) return failWith<INT16>(e, -1);
    // Asked before the host open, which may already empty the file. w16dos_Fail keeps the sharing
    // refusal as the DOS error in place of the one EACCES would give.
    if (UINT refusal = w16share_Refusal(t.st, sharedAccess(flags), share)) return w16dos_Fail(EACCES, refusal);
  } else if (!(flags & DOS_O_CREAT)) {
    return failWith<INT16>(ENOENT, -1);
  }
  // Matters only when the open creates the file: without DOS_S_IWRITE it gets no write permission,
  // and readOnly will then report it as read-only.
  mode_t permissions = (mode & DOS_S_IWRITE) ? 0644 : 0444;
  int fd = open(t.host.c_str(), hostOpenFlags(flags), permissions);
  if (fd < 0) return failWith<INT16>(dosErrno(errno), -1);
  struct stat st;
  // The descriptor is asked again because a file just created had no status in t. The entry made
  // here is removed by dos_close.
  if (fstat(fd, &st) == 0) w16share_Enter(h, st, flags & 3, share);
  g_handles[h] = {true, false, false, (flags & DOS_O_BINARY) == 0, fd};
  return h;
}

INT16 dos_close(INT16 handle) {
  Handle *h = handleOf(handle);
  if (h == nullptr) return -1;
  // Descriptors 0 to 2 belong to the whole process and stay open; only the DOS handle is freed.
  // The handle is given up even if the host's close fails.
  int result = h->fd > 2 ? close(h->fd) : 0;
  *h = {};
  w16share_Leave(handle);
  return result == 0 ? 0 : failWith<INT16>(dosErrno(errno), -1);
}

LONG dos_read(INT16 handle, void *buffer, UINT count) {
  Handle *h = handleOf(handle);
  if (h == nullptr) return -1;
  // Comes before the buffer test, so a null buffer is accepted when nothing is to be read or when
  // the device is the null one.
  if (h->nullDevice || count == 0) return 0;
  if (buffer == nullptr) return failWith<LONG>(EINVAL, -1);
  if (UINT refusal = lockedAway(handle, *h, count, false)) return w16dos_Fail(EACCES, refusal);
  if (h->text) return readText(h->fd, static_cast<char *>(buffer), count);
  ssize_t n = read(h->fd, buffer, count);
  return n >= 0 ? static_cast<LONG>(n) : failWith<LONG>(dosErrno(errno), -1);
}

LONG dos_write(INT16 handle, const void *buffer, UINT count) {
  Handle *h = handleOf(handle);
  if (h == nullptr) return -1;
  if (h->nullDevice || count == 0) return count;
  if (buffer == nullptr) return failWith<LONG>(EINVAL, -1);
  if (UINT refusal = lockedAway(handle, *h, count, true)) return w16dos_Fail(EACCES, refusal);
  const char *data = static_cast<const char *>(buffer);
  bool ok = h->text ? writeText(h->fd, data, count) : writeAll(h->fd, data, count);
  // The count is the caller's, without the CRs added in text mode. It is all or nothing: a write
  // that stops halfway returns -1 although some bytes may be in the file.
  return ok ? static_cast<LONG>(count) : failWith<LONG>(dosErrno(errno), -1);
}

LONG dos_lseek(INT16 handle, LONG offset, INT16 origin) {
  Handle *h = handleOf(handle);
  if (h == nullptr) return -1;
  if (origin < SEEK_SET || origin > SEEK_END) return failWith<LONG>(EINVAL, -1);
  if (h->nullDevice) return 0;
  // Offsets count the bytes on the host, so in a text file the CRs that dos_read drops are
  // included.
  off_t at = lseek(h->fd, offset, origin);
  if (at < 0) return failWith<LONG>(dosErrno(errno), -1);
  if (at > LONG_MAX) return failWith<LONG>(EINVAL, -1);
  return static_cast<LONG>(at);
}

INT16 dos_fstat(INT16 handle, W16Stat *status) {
  Handle *h = handleOf(handle);
  if (h == nullptr) return -1;
  if (status == nullptr) return failWith<INT16>(EINVAL, -1);
  if (h->device) {
    fillDeviceStat(status);
    return 0;
  }
  struct stat st;
  if (fstat(h->fd, &st) != 0) return failWith<INT16>(dosErrno(errno), -1);
  fillStat(st, status);
  return 0;
}

INT16 dos_chsize(INT16 handle, LONG size) {
  Handle *h = handleOf(handle);
  if (h == nullptr) return -1;
  if (size < 0) return failWith<INT16>(EINVAL, -1);
  // The access mode is read back from the descriptor, since the handle entry doesn't store it.
  if (h->device || (fcntl(h->fd, F_GETFL) & O_ACCMODE) == O_RDONLY) return failWith<INT16>(EACCES, -1);
  // Growing the file fills it with zeros, and the position of the handle doesn't move.
  return ftruncate(h->fd, size) == 0 ? 0 : failWith<INT16>(dosErrno(errno), -1);
}

INT16 dos_stat(const char *path, W16Stat *status) {
  if (status == nullptr) return failWith<INT16>(EINVAL, -1);
  Target t;
  if (int e = resolve(path, &t)) return failWith<INT16>(e, -1);
  if (!t.exists) return failWith<INT16>(ENOENT, -1);
  if (t.nul) fillDeviceStat(status);
  else fillStat(t.st, status);
  return 0;
}

char *dos_fullpath(char *buffer, const char *path, UINT size) {
  std::vector<std::string> names;
  if (buffer == nullptr) return failWith<char *>(EINVAL, nullptr);
  // Works on the names alone, so the path need not exist. Case is kept but long names are cut:
  // "docs\longfilename.txt" gives "C:\docs\longfile.txt".
  if (int e = parsePath(path, false, &names)) return failWith<char *>(e, nullptr);
  std::string full = "C:";
  for (const std::string &name : names) full += "\\" + name;
  if (names.empty()) full += "\\";
  // The size includes the terminating zero: "C:\A" has 4 characters and needs a buffer of 5.
  if (full.size() >= size) return failWith<char *>(ERANGE, nullptr);
  std::memcpy(buffer, full.c_str(), full.size() + 1);
  return buffer;
}

INT16 dos_access(const char *path, INT16 mode) {
  Target t;
  if (int e = resolve(path, &t)) return failWith<INT16>(e, -1);
  if (!t.exists) return failWith<INT16>(ENOENT, -1);
  if ((mode & DOS_W_OK) && !t.nul && readOnly(t.st)) return failWith<INT16>(EACCES, -1);
  return 0;
}

INT16 dos_mkdir(const char *path) {
  Target t;
  if (int e = resolve(path, &t)) return failWith<INT16>(e, -1);
  // The root and the null device count as existing, so this test covers them as well.
  if (t.exists || t.mounted) return failWith<INT16>(EACCES, -1);
  return mkdir(t.host.c_str(), 0755) == 0 ? 0 : failWith<INT16>(dosErrno(errno), -1);
}

INT16 dos_rename(const char *oldPath, const char *newPath) {
  Target from, to;
  if (int e = resolve(oldPath, &from)) return failWith<INT16>(e, -1);
  if (!from.exists) return failWith<INT16>(ENOENT, -1);
  if (int e = resolve(newPath, &to)) return failWith<INT16>(e, -1);
  // An existing target has to be refused here because the host's rename would silently replace it.
  // That includes a new name differing from the old only in case, which resolve finds as the same
  // file.
  if (from.nul || from.root || to.nul || to.exists || from.mounted || to.mounted || from.mountPoint || to.mountPoint)
    return failWith<INT16>(EACCES, -1);
  return rename(from.host.c_str(), to.host.c_str()) == 0 ? 0 : failWith<INT16>(dosErrno(errno), -1);
}

INT16 dos_unlink(const char *path) {
  Target t;
  if (int e = resolve(path, &t)) return failWith<INT16>(e, -1);
  if (!t.exists) return failWith<INT16>(ENOENT, -1);
  // The host decides by the folder's permissions whether a file may be removed, so a read-only
  // file has to be refused here.
  if (t.nul || t.root || t.mounted || !S_ISREG(t.st.st_mode) || readOnly(t.st)) return failWith<INT16>(EACCES, -1);
  return unlink(t.host.c_str()) == 0 ? 0 : failWith<INT16>(dosErrno(errno), -1);
}

INT16 dos_rmdir(const char *path) {
  Target t;
  if (int e = resolve(path, &t)) return failWith<INT16>(e, -1);
  if (!t.exists) return failWith<INT16>(ENOENT, -1);
  if (t.nul || t.root || t.mounted || t.mountPoint || !S_ISDIR(t.st.st_mode)) return failWith<INT16>(EACCES, -1);
  // Every host failure, such as a folder that isn't empty, is reported as EACCES.
  return rmdir(t.host.c_str()) == 0 ? 0 : failWith<INT16>(EACCES, -1);
}

UINT dos_findfirst(const char *pattern, UINT attributes, W16FindData *found) {
  std::vector<std::string> names;
  if (found == nullptr) return failWith<UINT>(EINVAL, DOS_ERROR_FILE_NOT_FOUND);
  if (parsePath(pattern, true, &names) != 0 || names.empty())
    return failWith<UINT>(ENOENT, DOS_ERROR_FILE_NOT_FOUND);
  std::string dir;
  if (enterFolders(names, names.size() - 1, &dir) != 0)
    return failWith<UINT>(ENOENT, DOS_ERROR_PATH_NOT_FOUND);
  char wanted[11];
  fields(names.back(), wanted);
  // The whole listing is taken now, so files added or removed later don't disturb the search.
  std::vector<FoundEntry> entries = listFolder(dir, names.size() == 1, wanted, attributes);
  if (entries.empty()) return failWith<UINT>(ENOENT, DOS_ERROR_FILE_NOT_FOUND);
  uint32_t id = 0;
  // A single match needs no stored search: its id stays 0 and dos_findnext ends at once.
  if (entries.size() > 1) {
    if (g_searches.size() >= kMaxSearches) g_searches.erase(g_searches.begin());
    // When the counter wraps it must skip 0, which means no search, and any id still in use.
    do id = ++g_lastSearch; while (id == 0 || g_searches.count(id) != 0);
    g_searches[id] = {entries, 1};
  }
  fillFound(entries[0], id, found);
  return 0;
}

UINT dos_findnext(W16FindData *found) {
  if (found == nullptr) return failWith<UINT>(EINVAL, DOS_ERROR_NO_MORE_FILES);
  uint32_t id;
  std::memcpy(&id, found->reserved, sizeof id);
  auto it = g_searches.find(id);
  if (id == 0 || it == g_searches.end()) return failWith<UINT>(ENOENT, DOS_ERROR_NO_MORE_FILES);
  Search &s = it->second;
  // In range because a search is erased as soon as its last entry is handed out, so a stored one
  // has at least one left.
  fillFound(s.entries[s.next++], id, found);
  if (s.next == s.entries.size()) {
    // This ends the life of s as well, so nothing after it may use s.
    g_searches.erase(it);
    std::memset(found->reserved, 0, sizeof id);  // the next call finds no more
  }
  return 0;
}

FILE *dos_fopen(const char *path, const char *mode) {
  if (mode == nullptr) return failWith<FILE *>(EINVAL, nullptr);
  Target t;
  if (int e = resolve(path, &t)) return failWith<FILE *>(e, nullptr);
  if (t.nul) return std::fopen("/dev/null", mode);
  // Any of these letters in the mode means writing: "r+b" does, "rb" doesn't.
  bool writes = std::strpbrk(mode, "wa+") != nullptr;
  if (writes && t.mounted) return failWith<FILE *>(EACCES, nullptr);
  if (t.exists) {
    if (!S_ISREG(t.st.st_mode)) return failWith<FILE *>(EACCES, nullptr);
    if (writes && readOnly(t.st)) return failWith<FILE *>(EACCES, nullptr);
  } else if (mode[0] == 'r') {
    return failWith<FILE *>(ENOENT, nullptr);
  }
  // The stream is the host's own: it takes no DOS handle and does no CR LF conversion.
  FILE *f = std::fopen(t.host.c_str(), mode);
  return f != nullptr ? f : failWith<FILE *>(dosErrno(errno), nullptr);
}

BOOL w16dos_HostPathOf(const char *path, char *buffer, UINT size, BOOL *cut) {
  Target t;
  bool wasCut = false;
  if (buffer == nullptr || size == 0) return failWith<BOOL>(EINVAL, FALSE);
  if (int e = resolve(path, &t, &wasCut)) return failWith<BOOL>(e, FALSE);
  // Folders, the root included, are answered as well as files. The null device has no host path
  // and fails.
  if (!t.exists || t.nul) return failWith<BOOL>(ENOENT, FALSE);
  if (t.host.size() >= size) return failWith<BOOL>(ERANGE, FALSE);
  std::memcpy(buffer, t.host.c_str(), t.host.size() + 1);
  if (cut != nullptr) *cut = wasCut ? TRUE : FALSE;
  return TRUE;
}

BOOL w16dos_SetRoot(const char *hostFolder) {
  if (hostFolder == nullptr) {
    g_root.clear();
    return TRUE;
  }
  char real[PATH_MAX];
  struct stat st;
  // realpath resolves links in the root's own path once, here; the walk in enterFolders then
  // refuses only those below it. On failure the old root stays.
  if (realpath(hostFolder, real) == nullptr || stat(real, &st) != 0 || !S_ISDIR(st.st_mode))
    return FALSE;
  g_root = real;
  return TRUE;
}

BOOL w16dos_Mount(const char *dosName, const char *hostFolder, UINT flags) {
  if (dosName == nullptr) {
    g_mounts.clear();
    return TRUE;
  }
  std::string cut;
  if (hostFolder == nullptr) {
    // Removing a mount that isn't there still returns TRUE.
    if (cut83(dosName, false, &cut)) g_mounts.erase(upper(cut));
    return TRUE;
  }
  char real[PATH_MAX];
  struct stat st;
  // A name that would have to be cut is refused, so a mount can't end up under a name other than
  // the one asked for.
  if (!cut83(dosName, false, &cut) || cut.size() != std::strlen(dosName) || realpath(hostFolder, real) == nullptr ||
      stat(real, &st) != 0 || !S_ISDIR(st.st_mode))
    return FALSE;
  // Mounting on a name already in use replaces its folder and flags.
  g_mounts[upper(cut)] = {real, (flags & W16DOS_MOUNT_READONLY) != 0, (flags & W16DOS_MOUNT_WHOLE_NAMES) != 0};
  return TRUE;
}

BOOL w16dos_MountReadOnly(const char *dosName, const char *hostFolder) {
  return w16dos_Mount(dosName, hostFolder, W16DOS_MOUNT_READONLY);
}

void w16dos_SetFileLimit(UINT files) {
  // At most 255 - 5 = 250. A limit below the number of files now open closes none; freeHandle just
  // gives no more until enough are closed.
  g_fileLimit = files < kHandles - kFirstFileHandle ? files : kHandles - kFirstFileHandle;
}

UINT w16dos_LastError(void) { return g_lastError; }

INT16 w16dos_Fail(int error, UINT dosError) {
  failWith<INT16>(error, -1);
  // Must follow failWith, which has just set g_lastError from the C number; this puts the more
  // exact DOS error over it.
  g_lastError = dosError;
  return -1;
}
