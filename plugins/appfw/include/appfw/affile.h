/*
 * affile.h: the application framework's files, CFile and CFileException.
 *
 * A CFile wraps one DOS file handle (m_hFile, hFileNull while closed).  The
 * open flags are an access (modeRead, modeWrite, modeReadWrite), a sharing
 * mode (shareCompat ... shareDenyNone, with SHARE's rules between handles),
 * modeCreate to make or empty the file, and typeText / typeBinary (every
 * handle reads untranslated bytes; the type only travels with the flags).
 * 0x8021 is a binary write that denies other writers, 0x8040 a binary read
 * that denies nothing.
 *
 * Every failure of an open handle is thrown as a CFileException whose cause
 * says what went wrong and whose m_lOsError keeps the DOS error (or, for a
 * call of the C library's handle layer, its errno).  Open alone answers
 * FALSE instead, filling the exception the caller passes.  The destructor
 * closes the handle and never throws.
 */
#ifndef APPFW_AFFILE_H
#define APPFW_AFFILE_H

#include "appfw/afstr.h"
#include "win16/win16.h"

class CFileException {
 public:
  enum Cause {
    none = 0,
    generic = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  explicit CFileException(int cause = none, LONG osError = -1) : m_cause(cause), m_lOsError(osError) {}

  // The cause a DOS error code stands for (generic for codes of no cause).
  static int OsErrorToException(LONG dosError);
  // The cause a C library errno stands for.
  static int ErrnoToException(int error);
  [[noreturn]] static void ThrowOsError(LONG dosError);
  [[noreturn]] static void ThrowErrno(int error);

  int m_cause;
  LONG m_lOsError;
};

class CFile {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
  static constexpr UINT hFileNull = UINT(-1);

  CFile() = default;
  // Opens the file or throws the open's CFileException.
  CFile(const char *fileName, UINT openFlags);
  virtual ~CFile();
  CFile(const CFile &) = delete;
  CFile &operator=(const CFile &) = delete;

  // TRUE when open; FALSE with *error (when given) filled otherwise.
  virtual BOOL Open(const char *fileName, UINT openFlags, CFileException *error = nullptr);
  // Bytes read (0 at the end of the file).
  virtual UINT Read(void *buffer, UINT count);
  // Writes every byte or throws (a short write is diskFull).
  virtual void Write(const void *buffer, UINT count);
  // The new position from the start.
  virtual LONG Seek(LONG offset, UINT from);
  DWORD SeekToEnd() { return DWORD(Seek(0, end)); }
  void SeekToBegin() { Seek(0, begin); }
  virtual DWORD GetPosition() const;
  virtual DWORD GetLength() const;
  virtual void SetLength(DWORD length);
  virtual void LockRange(DWORD position, DWORD count);
  virtual void UnlockRange(DWORD position, DWORD count);
  virtual void Flush();
  // Closes the handle; a failed close throws after the handle is dropped.
  virtual void Close();
  // Closes without throwing.
  virtual void Abort();
  const CString &GetFilePath() const { return m_strFileName; }

  static void Remove(const char *fileName);

  UINT m_hFile = hFileNull;

 protected:
  CString m_strFileName;

 private:
  INT16 handle() const;
};

#endif
