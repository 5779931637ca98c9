// kfile.cpp: KERNEL's file calls over the DOS file layer.
#include "win16/kfile.h"

#include "w16dos.h"
#include "win16/dosfile.h"
#include "win16/clock.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char *kWindowsFolder = "C:\\WINDOWS";
constexpr const char *kSystemFolder = "C:\\WINDOWS\\SYSTEM";
constexpr const char *kTempFolder = "C:\\TEMP";
constexpr size_t kPathField = sizeof(OFSTRUCT{}.szPathName);
constexpr UINT kAccessBits = 0x0003;
constexpr UINT kShareBits = 0x0070;

std::string upper(std::string s) {
  for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// DOS's full form of a path, in upper case; false for a path DOS can't
// hold or one too long for OpenFile's record.
bool fullName(const char *path, std::string *full) {
  char buffer[kPathField];
  if (dos_fullpath(buffer, path, sizeof buffer) == nullptr) return false;
  *full = upper(buffer);
  return true;
}

bool exists(const std::string &path) { return dos_access(path.c_str(), DOS_F_OK) == 0; }

bool hasFolder(const char *path) { return std::strpbrk(path, "\\/:") != nullptr; }

// The file of a name without a folder: the root's, else the Windows
// folder's, else the system folder's; the root's when none has it.
std::string searched(const char *name, const std::string &inRoot) {
  if (hasFolder(name) || exists(inRoot)) return inRoot;
  for (const char *folder : {kWindowsFolder, kSystemFolder}) {
    std::string candidate = std::string(folder) + "\\" + upper(name);
    if (exists(candidate)) return candidate;
  }
  return inRoot;
}

// The DOS error of a failed call on `full`: a missing file whose folder is
// missing too is a missing path.
UINT failure(const std::string &full) {
  UINT error = w16dos_LastError();
  if (error != DOS_ERROR_FILE_NOT_FOUND) return error;
  std::string folder = full.substr(0, full.rfind('\\'));
  W16Stat st;
  bool folderThere = folder.size() <= 2 || (dos_stat(folder.c_str(), &st) == 0 && (st.mode & DOS_S_IFMT) == DOS_S_IFDIR);
  return folderThere ? DOS_ERROR_FILE_NOT_FOUND : DOS_ERROR_PATH_NOT_FOUND;
}

HFILE fail(OFSTRUCT *record, UINT error) {
  record->nErrCode = error;
  return HFILE_ERROR;
}

// The DOS open flags of an access (OF_READ ...), untranslated.
UINT openFlags(UINT access) { return access | DOS_O_BINARY; }

bool validMode(UINT mode) { return (mode & kAccessBits) != 3 && (mode & kShareBits) <= OF_SHARE_DENY_NONE; }

HFILE openWith(OFSTRUCT *record, const std::string &full, UINT style) {
  UINT access = style & kAccessBits;
  UINT flags = openFlags(access);
  if (style & OF_CREATE) {
    flags = openFlags(access == OF_READ ? OF_READWRITE : access) | DOS_O_CREAT | DOS_O_TRUNC;
  }
  HFILE h = dos_sopen(full.c_str(), flags, style & kShareBits, DOS_S_IREAD | DOS_S_IWRITE);
  if (h < 0) return fail(record, failure(full));
  if (style & OF_EXIST) dos_close(h);
  return h;
}

UINT copyPath(const char *path, char *buffer, UINT size) {
  UINT length = static_cast<UINT>(std::strlen(path));
  if (buffer == nullptr || size <= length) return static_cast<UINT>(length + 1);
  std::memcpy(buffer, path, length + 1);
  return length;
}

// A temporary file's name: the folder, "~", the prefix's first three
// characters and the number; false when the prefix would change the
// folder or can't be part of a DOS name.
bool tempName(const std::string &folder, const char *prefix, UINT number, std::string *name) {
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", number);
  std::string base = "~" + std::string(prefix == nullptr ? "" : prefix).substr(0, 3) + digits + ".TMP";
  std::string wanted = upper(folder + "\\" + base);
  std::string full;
  if (!fullName(wanted.c_str(), &full) || full != wanted) return false;
  *name = full;
  return true;
}

// The folder for temporary files of a drive argument; false for a drive
// that doesn't exist.
bool tempFolder(BYTE drive, std::string *folder) {
  if (!(drive & TF_FORCEDRIVE)) {
    if (!exists(kTempFolder)) dos_mkdir(kTempFolder);
    *folder = kTempFolder;
    return true;
  }
  *folder = "C:";
  return std::toupper(drive & ~TF_FORCEDRIVE) == 'C';
}

// Makes a new empty file of that name; false (errno set) when it can't.
bool createNew(const std::string &name) {
  INT16 h = dos_open(name.c_str(), DOS_O_CREAT | DOS_O_EXCL | DOS_O_WRONLY | DOS_O_BINARY,
                     DOS_S_IREAD | DOS_S_IWRITE);
  if (h < 0) return false;
  dos_close(h);
  return true;
}

UINT giveName(const std::string &name, char *out, UINT number) {
  std::memcpy(out, name.c_str(), name.size() + 1);
  return number;
}

}  // namespace

HFILE OpenFile(const char *fileName, OFSTRUCT *record, UINT style) {
  if (record == nullptr) return HFILE_ERROR;
  std::string path = (style & OF_REOPEN) ? std::string(record->szPathName, strnlen(record->szPathName, kPathField))
                                         : std::string(fileName == nullptr ? "" : fileName);
  std::memset(record, 0, sizeof *record);
  record->cBytes = sizeof *record;
  record->fFixedDisk = 1;
  std::string full;
  if (!fullName(path.c_str(), &full)) return fail(record, DOS_ERROR_PATH_NOT_FOUND);
  if (!(style & (OF_CREATE | OF_DELETE | OF_PARSE))) full = searched(path.c_str(), full);
  std::memcpy(record->szPathName, full.c_str(), full.size() + 1);
  if (style & OF_PARSE) return 0;
  if (style & OF_DELETE) return dos_unlink(full.c_str()) == 0 ? 1 : fail(record, failure(full));
  if (!validMode(style)) return fail(record, DOS_ERROR_INVALID_ACCESS);
  return openWith(record, full, style);
}

HFILE _lopen(const char *path, INT16 mode) {
  UINT m = static_cast<UINT>(mode);
  if (!validMode(m)) return static_cast<HFILE>(w16dos_Fail(EINVAL, DOS_ERROR_INVALID_ACCESS));
  return dos_sopen(path, openFlags(m & kAccessBits), m & kShareBits, 0);
}

HFILE _lcreat(const char *path, INT16 attribute) {
  UINT permissions = (attribute & 1) ? DOS_S_IREAD : DOS_S_IREAD | DOS_S_IWRITE;
  return dos_open(path, openFlags(OF_READWRITE) | DOS_O_CREAT | DOS_O_TRUNC, permissions);
}

UINT _lread(HFILE file, void *buffer, UINT count) {
  LONG n = dos_read(file, buffer, count);
  return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

UINT _lwrite(HFILE file, const void *buffer, UINT count) {
  if (count == 0) {
    LONG at = dos_lseek(file, 0, SEEK_CUR);
    return at >= 0 && dos_chsize(file, at) == 0 ? 0 : static_cast<UINT>(HFILE_ERROR);
  }
  LONG n = dos_write(file, buffer, count);
  return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

LONG _hread(HFILE file, void *buffer, LONG count) {
  if (count < 0) return w16dos_Fail(EINVAL, DOS_ERROR_INVALID_FUNCTION);
  char *at = static_cast<char *>(buffer);
  LONG done = 0;
  while (done < count) {
    UINT piece = static_cast<UINT>(count - done < 0x8000 ? count - done : 0x8000);
    LONG n = dos_read(file, at + done, piece);
    if (n < 0) return -1;
    done += n;
    if (static_cast<UINT>(n) < piece) break;  // the end of the file
  }
  return done;
}

LONG _hwrite(HFILE file, const void *buffer, LONG count) {
  if (count < 0) return w16dos_Fail(EINVAL, DOS_ERROR_INVALID_FUNCTION);
  if (count == 0) return _lwrite(file, buffer, 0) == 0 ? 0 : -1;
  const char *at = static_cast<const char *>(buffer);
  for (LONG done = 0; done < count;) {
    UINT piece = static_cast<UINT>(count - done < 0x8000 ? count - done : 0x8000);
    if (dos_write(file, at + done, piece) < 0) return -1;
    done += piece;
  }
  return count;
}

LONG _llseek(HFILE file, LONG offset, INT16 origin) { return dos_lseek(file, offset, origin); }

HFILE _lclose(HFILE file) { return dos_close(file) == 0 ? 0 : HFILE_ERROR; }

BYTE GetTempDrive(char) { return 'C'; }

UINT GetTempFileName(BYTE driveLetter, const char *prefix, UINT unique, char *name) {
  if (name == nullptr) return 0;
  name[0] = '\0';
  std::string folder, made;
  if (!tempFolder(driveLetter, &folder)) return 0;
  if (unique != 0) return tempName(folder, prefix, unique, &made) ? giveName(made, name, unique) : 0;
  UINT number = static_cast<UINT>(GetTickCount());
  for (DWORD tries = 0; tries < 0xFFFF; ++tries, ++number) {
    if (number == 0) ++number;
    if (!tempName(folder, prefix, number, &made)) return 0;
    if (createNew(made)) return giveName(made, name, number);
    if (errno != EEXIST) return giveName(made, name, 0);  // the caller's open will meet the same failure
  }
  return 0;
}

UINT GetWindowsDirectory(char *buffer, UINT size) { return copyPath(kWindowsFolder, buffer, size); }

UINT GetSystemDirectory(char *buffer, UINT size) { return copyPath(kSystemFolder, buffer, size); }
