// affile.cpp: CFile over the stand-in's DOS handles; CFileException's causes.
#include "appfw/affile.h"

#include "win16/dosfile.h"
#include "win16/kfile.h"

#include <cerrno>

namespace {

// Turns DOS error codes and errno values into CFileException causes, and runs CFile's operations
// over a DOS file handle. Open stores the handle and the path together, and Close and Abort clear
// both. In between, reads, writes, seeks and locks fetch the handle through handle(), which throws
// when the file is closed. Failed reads and closes report errno through ThrowErrno, while the lock
// calls return a DOS code that goes through ThrowOsError; either way the raw code travels beside
// the cause.
struct CauseOf {
  LONG code;
  int cause;
};

// DOS error codes by cause (the rest are generic).
constexpr CauseOf kDosCauses[] = {
    {DOS_ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
    {DOS_ERROR_PATH_NOT_FOUND, CFileException::badPath},
    {DOS_ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
    {DOS_ERROR_ACCESS_DENIED, CFileException::accessDenied},
    {DOS_ERROR_INVALID_HANDLE, CFileException::invalidFile},
    {16, CFileException::removeCurrentDir},
    {DOS_ERROR_NO_MORE_FILES, CFileException::directoryFull},
    {25, CFileException::badSeek},
    {DOS_ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
    {36, CFileException::sharingViolation},
    {DOS_ERROR_LOCK_VIOLATION, CFileException::lockViolation},
    {39, CFileException::diskFull},
    {38, CFileException::endOfFile},
};

// The C library's errno values by cause.
constexpr CauseOf kErrnoCauses[] = {
    {ENOENT, CFileException::fileNotFound}, {ENOTDIR, CFileException::badPath},
    {EMFILE, CFileException::tooManyOpenFiles}, {EACCES, CFileException::accessDenied},
    {EBADF, CFileException::invalidFile}, {EINVAL, CFileException::badSeek},
    {EIO, CFileException::hardIO}, {ENOSPC, CFileException::diskFull},
};

// N is deduced from the array, so both tables share one scan; a code with no entry becomes
// generic.
template <size_t N>
int causeIn(const CauseOf (&table)[N], LONG code) {
  for (const CauseOf &entry : table)
    if (entry.code == code) return entry.cause;
  return CFileException::generic;
}

}  // namespace

int CFileException::OsErrorToException(LONG dosError) {
  if (dosError == 0) return none;
  // Tested before the table, so this range wins over it: 21 becomes hardIO here, while 32 goes on
  // to the table and becomes sharingViolation.
  if (dosError >= 19 && dosError <= 31) return hardIO;  // the device errors
  return causeIn(kDosCauses, dosError);
}

int CFileException::ErrnoToException(int error) { return error == 0 ? none : causeIn(kErrnoCauses, error); }

void CFileException::ThrowOsError(LONG dosError) { throw CFileException(OsErrorToException(dosError), dosError); }

void CFileException::ThrowErrno(int error) { throw CFileException(ErrnoToException(error), error); }

// A throw here skips the destructor, which leaks nothing because a failed Open holds no handle.
CFile::CFile(const char *fileName, UINT openFlags) {
  CFileException error;
  if (!Open(fileName, openFlags, &error)) throw error;
}

CFile::~CFile() { Abort(); }

INT16 CFile::handle() const {
  if (m_hFile == hFileNull) throw CFileException(CFileException::invalidFile, DOS_ERROR_INVALID_HANDLE);
  return INT16(m_hFile);
}

BOOL CFile::Open(const char *fileName, UINT openFlags, CFileException *error) {
  // Drops a file already held, so a reused object does not leak its handle and a failed open
  // leaves it closed.
  Abort();
  // Keeps only the access and sharing bits: 0x8021 becomes 0x0021. The type and modeNoInherit bits
  // go no further, and modeCreate is added back below as OF_CREATE.
  UINT style = UINT(openFlags & (modeReadWrite | modeWrite | 0x0070));
  if ((openFlags & modeCreate) != 0) style |= OF_CREATE;
  OFSTRUCT record{};
  HFILE file = fileName != nullptr ? OpenFile(fileName, &record, style) : HFILE_ERROR;
  if (file == HFILE_ERROR) {
    // A null name never reaches OpenFile, so the record holds no code and path-not-found, hence
    // badPath, is supplied instead.
    LONG code = fileName != nullptr ? LONG(record.nErrCode) : DOS_ERROR_PATH_NOT_FOUND;
    if (error != nullptr) *error = CFileException(CFileException::OsErrorToException(code), code);
    return FALSE;
  }
  m_hFile = UINT(file);
  m_strFileName = fileName;
  return TRUE;
}

UINT CFile::Read(void *buffer, UINT count) {
  // Returns before handle() is called, so a zero count does not throw even on a closed file.
  if (count == 0) return 0;
  LONG got = dos_read(handle(), buffer, count);
  if (got < 0) CFileException::ThrowErrno(errno);
  return UINT(got);
}

void CFile::Write(const void *buffer, UINT count) {
  if (count == 0) return;
  LONG put = dos_write(handle(), buffer, count);
  if (put < 0) CFileException::ThrowErrno(errno);
  // A short write sets no error of its own, so the disk-full cause and DOS code 39 are given
  // directly.
  if (put < LONG(count)) throw CFileException(CFileException::diskFull, 39);
}

LONG CFile::Seek(LONG offset, UINT from) {
  LONG position = dos_lseek(handle(), offset, INT16(from));
  // The cause is badSeek whatever errno holds; errno is kept only as the code.
  if (position < 0) throw CFileException(CFileException::badSeek, errno);
  return position;
}

DWORD CFile::GetPosition() const {
  // Moving 0 bytes from the current position (1) reports the position without changing it.
  LONG position = dos_lseek(handle(), 0, 1);
  if (position < 0) CFileException::ThrowErrno(errno);
  return DWORD(position);
}

DWORD CFile::GetLength() const {
  W16Stat status{};
  if (dos_fstat(handle(), &status) != 0) CFileException::ThrowErrno(errno);
  return DWORD(status.size);
}

void CFile::SetLength(DWORD length) {
  if (dos_chsize(handle(), LONG(length)) != 0) CFileException::ThrowErrno(errno);
}

void CFile::LockRange(DWORD position, DWORD count) {
  // FALSE locks and TRUE unlocks; the result is a DOS error code, 0 for success, not an errno.
  UINT error = dos_lockregion(handle(), FALSE, position, count);
  if (error != 0) CFileException::ThrowOsError(error);
}

void CFile::UnlockRange(DWORD position, DWORD count) {
  UINT error = dos_lockregion(handle(), TRUE, position, count);
  if (error != 0) CFileException::ThrowOsError(error);
}

// The handle layer keeps nothing back: what was written is in the file.
void CFile::Flush() { handle(); }

void CFile::Close() {
  INT16 file = handle();
  // Cleared before the close, so if that fails and throws, the destructor finds no handle to close
  // again.
  m_hFile = hFileNull;
  m_strFileName.Empty();
  if (dos_close(file) != 0) CFileException::ThrowErrno(errno);
}

void CFile::Abort() {
  if (m_hFile == hFileNull) return;
  // The result is ignored, because the destructor comes through here and must not throw.
  dos_close(INT16(m_hFile));
  m_hFile = hFileNull;
  m_strFileName.Empty();
}

void CFile::Remove(const char *fileName) {
  if (dos_unlink(fileName) != 0) CFileException::ThrowErrno(errno);
}
