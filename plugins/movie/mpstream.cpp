// mpstream.cpp: the stream file, its atom scanner and the probe of file
// sharing.
#include "mpstream.h"

#include "win16/kfile.h"
#include "win16/dosfile.h"
#include "win16/msgbox.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr WORD kFirstCacheHost = 8;  // interface versions above this write through the cache
constexpr UINT kProbeStyle = 0x1021;  // OF_CREATE | OF_SHARE_DENY_WRITE | OF_WRITE
constexpr UINT kTooManyOpenFiles = 4;
constexpr char kCaption[] = "Vistrel Plug-In Error";
constexpr char kHandlesText[] =
    "The plug-in has detected a lack of system file handles.  Please increase the number of system files using the "
    "FILES command in your CONFIG.SYS or see your system administrator for assistance.";
constexpr char kSharingText[] =
    "The plug-in has detected that file sharing is not enabled.  The fast-start feature requires that file sharing "
    "is enabled.\n\nCheck that SHARE.EXE is loaded.  For more information on SHARE.EXE , see the readme or your DOS "
    "manuals.\n\nThe Vistrel movie will play after download is completed.";

// One flag for both boxes: at most one is ever shown.
bool g_messageShown = false;

// The flag is set before the box opens: a message box runs its own message loop, and a second
// failure reached from there would otherwise open another box.
void showOnce(const char *text, UINT style) {
  if (g_messageShown) return;
  g_messageShown = true;
  MessageBox(0, text, kCaption, style | MB_ICONEXCLAMATION | MB_OK);
}

DWORD bigEndian(const BYTE *b) {
  return static_cast<DWORD>(b[0]) << 24 | static_cast<DWORD>(b[1]) << 16 | static_cast<DWORD>(b[2]) << 8 | b[3];
}

LONG fileError(const CFileException &e) {
  return e.m_cause == CFileException::endOfFile ? MC_END_OF_FILE
         : e.m_cause != CFileException::none   ? MC_NOT_WRITABLE
                                               : MC_WRITE_FAILED;
}

}  // namespace

// ---- The atom scanner ----

BOOL AtomScanner::collect(BYTE *field, const BYTE *&data, DWORD &length) {
  // The fill pointer must already lie in this field: the start state aims it at sizeBytes, the
  // size state at typeBytes. If a block ends after 3 of the 4 bytes, fill stays at field + 3,
  // missing is 1 in the next call, and one more byte completes the field.
  const DWORD missing = static_cast<DWORD>(field + 4 - fill);
  const DWORD n = std::min(missing, length);
  std::memcpy(fill, data, n);
  fill += n;
  data += n;
  length -= n;
  return fill == field + 4;
}

BOOL AtomScanner::Feed(const BYTE *data, DWORD length) {
  BOOL completed = FALSE;
  while (length > 0 && state != done) {
    switch (state) {
      case start:
        fill = sizeBytes;
        state = size;
        break;
      case size:
        if (!collect(sizeBytes, data, length)) break;
        remaining = bigEndian(sizeBytes);
        // The size counts its own 8-byte header, so a smaller value would make the subtraction in
        // the type state wrap round to a huge unsigned count.
        if (remaining < 8) {
          state = done;
          break;
        }
        fill = typeBytes;
        state = type;
        break;
      case type:
        if (!collect(typeBytes, data, length)) break;
        remaining -= 8;
        state = std::memcmp(typeBytes, "moov", 4) == 0 ? header : skip;
        break;
      case skip:
      case header: {
        const DWORD n = std::min(remaining, length);
        remaining -= n;
        data += n;
        length -= n;
        break;
      }
    }
    // A body that has passed (an empty one at once).
    if (remaining == 0 && state == skip) state = start;
    // Tested after the switch, so a body of no bytes ends in the same pass even when the block is
    // used up. With a size of 16 and type "moov", remaining is 8 after the type and reaches 0 with
    // the eighth body byte.
    if (remaining == 0 && state == header) {
      state = done;
      scanning = 0;
      completed = TRUE;
    }
  }
  return completed;
}

// ---- The stream file ----

StreamFile::StreamFile(const char *name, WORD hostVersion, CacheRegistry &registry) : m_registry(registry) {
  // Open branches on cacheMode, so the mode is settled first. The result of Open is not kept here;
  // IsOpen tells whether it worked.
  cacheMode = mp_IsFileSharingAvailable() && hostVersion > kFirstCacheHost;
  Open(FALSE, name);
}

LONG StreamFile::Open(BOOL append, const char *name) {
  if (cacheMode) {
    WORD number = 0;
    LONG r = m_registry.Open(&number, name, kStreamFileMode);
    // Zero stands for closed, so after a failed open IsOpen answers FALSE and Write refuses data.
    cacheReference = r == MC_OK ? number : 0;
    if (r != MC_OK) return r;
    if (append) m_registry.Seek(number, m_registry.Size(number));
  } else {
    CFileException e;
    if (!file.Open(name, kStreamFileMode, &e)) return fileError(e);
    if (append) {
      try {
        file.SeekToEnd();
      } catch (const CFileException &seek) {
        return fileError(seek);
      }
    }
  }
  fileName = name;
  return MC_OK;
}

DWORD StreamFile::Write(const void *buffer, DWORD length) {
  if (buffer == nullptr || length == 0 || !IsOpen()) return 0;
  if (scanner.Feed(static_cast<const BYTE *>(buffer), length)) headerComplete = 1;
  if (cacheMode) {
    DWORD written = 0;
    m_registry.Write(cacheReference, buffer, length, &written);
    return written;
  }
  try {
    const BYTE *at = static_cast<const BYTE *>(buffer);
    for (DWORD left = length; left > 0;) {
      // Blocks of at most 32768 bytes keep each count within a 16-bit UINT: 70000 bytes go out as
      // 32768, 32768 and 4464.
      const UINT n = static_cast<UINT>(std::min<DWORD>(left, 0x8000));
      file.Write(at, n);
      at += n;
      left -= n;
    }
  } catch (const CFileException &) {
    // Earlier blocks of this call may already be in the file; the caller is told 0 all the same.
    return 0;
  }
  return length;
}

BOOL StreamFile::Close() {
  if (cacheMode) {
    if (cacheReference == 0) return FALSE;
    m_registry.Close(cacheReference);
    // Cleared so that a second Close, such as the destructor's after an explicit one, finds
    // nothing to close.
    cacheReference = 0;
    return TRUE;
  }
  if (file.m_hFile == CFile::hFileNull) return FALSE;
  try {
    file.Close();
  } catch (const CFileException &) {
  }
  return TRUE;
}

BOOL StreamFile::IsOpen() const { return cacheMode ? cacheReference != 0 : file.m_hFile != CFile::hFileNull; }

// ---- File sharing ----

BOOL mp_IsFileSharingAvailable() {
  char name[144];
  // With 0 as the unique number the call picks a free name and creates the file, which is why each
  // path below unlinks it, the failed open included.
  GetTempFileName(GetTempDrive(0), "WTF", 0, name);
  OFSTRUCT record{};
  const HFILE h = OpenFile(name, &record, kProbeStyle);
  if (h == HFILE_ERROR) {
    // DOS error 4 means that no handle was free, which says nothing about sharing, so it gets its
    // own text.
    if (record.nErrCode == kTooManyOpenFiles)
      showOnce(kHandlesText, MB_TASKMODAL);
    else
      showOnce(kSharingText, MB_SYSTEMMODAL);
    dos_unlink(name);
    return FALSE;
  }
  if (_llseek(h, 0, 0) != 0) {
    _lclose(h);
    dos_unlink(name);
    return FALSE;
  }
  // Byte 0 is locked for a length of 1 as the actual test; a lock that was taken is released again
  // before the handle is closed.
  const BOOL locked = dos_lockregion(h, FALSE, 0, 1) == 0;
  if (locked) dos_lockregion(h, TRUE, 0, 1);
  _lclose(h);
  dos_unlink(name);
  if (!locked) showOnce(kSharingText, MB_SYSTEMMODAL);
  return locked;
}
