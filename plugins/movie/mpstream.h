/*
 * mpstream.h: the stream file, which writes the downloading movie to the
 * instance's temporary file and watches its top-level atoms go by, so the
 * instance knows when the movie header ("moov") has arrived whole.
 *
 * In cache mode the file is written through the download cache, where the
 * runtime's data handler reads it while it grows; in plain mode it is a
 * file opened for writing that denies others the right to write.  A
 * stream file turns from cache mode into plain mode at most once (Close,
 * then Open in append mode with cache mode cleared), never back.
 *
 * The atom scanner reads each atom's 8-byte header (a big-endian size
 * counting the header, then the type) and skips the body, across blocks
 * split anywhere; a size below 8 ends the scan for good.  The header is
 * complete once the last byte of a "moov" body has been written.
 */
#ifndef MPSTREAM_H
#define MPSTREAM_H

#include "mpcache.h"

#include "appfw/affile.h"
#include "appfw/afstr.h"

// The mode both forms of the file are opened with: untranslated, deny
// write to others, write.
constexpr WORD kStreamFileMode = CFile::typeBinary | CFile::shareDenyWrite | CFile::modeWrite;

class AtomScanner {
 public:
  enum State : WORD { done = 0, start = 1, size = 2, type = 3, skip = 4, header = 5 };
  // Scans a block; TRUE when it completed the movie header.
  BOOL Feed(const BYTE *data, DWORD length);

  WORD state = start;
  WORD scanning = 1;     // 0 once the movie header is complete
  DWORD remaining = 0;   // bytes still to collect or to pass in this state
  BYTE sizeBytes[4] = {};
  BYTE typeBytes[4] = {};
  BYTE *fill = nullptr;  // where the next collected header byte goes

 private:
  // Copies header bytes into [field, field + 4); TRUE once all four are there.
  BOOL collect(BYTE *field, const BYTE *&data, DWORD &length);
};

class StreamFile {
 public:
  // Cache mode when file sharing works and the host's interface version
  // (major * 256 + minor) is above 8; then the file is opened.
  StreamFile(const char *fileName, WORD hostVersion, CacheRegistry &registry = mp_DownloadCache());
  ~StreamFile() { Close(); }
  StreamFile(const StreamFile &) = delete;
  StreamFile &operator=(const StreamFile &) = delete;

  // 0, or the cache's error, -2046 (end of file), -2043 (another file
  // error) or -20.  Appending places the writes after what is there.
  LONG Open(BOOL append, const char *fileName);
  // The bytes written: 0 for no data, a closed file or a failed write.
  DWORD Write(const void *buffer, DWORD length);
  // TRUE when something was closed.
  BOOL Close();
  BOOL IsOpen() const;

  AtomScanner scanner;
  CString fileName;
  WORD cacheMode;
  WORD cacheReference = 0;  // 0 while closed
  CFile file;               // plain mode's
  WORD headerComplete = 0;

 private:
  CacheRegistry &m_registry;
};

/* Whether SHARE's locks work, tried on a temporary file ("WTF"): TRUE when
 * a one-byte lock could be taken.  A failure says why in a message box,
 * the lack of file handles or of file sharing: at most one box while the
 * library is loaded. */
BOOL mp_IsFileSharingAvailable();

#endif
