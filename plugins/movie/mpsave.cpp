// mpsave.cpp: the proposed name, the save dialog and the copy.
#include "mpsave.h"

#include "appfw/affile.h"
#include "win16/commdlg.h"
#include "win16/kfile.h"
#include "win16/msgbox.h"

#include <strings.h>

#include <cstring>
#include <vector>

namespace {

constexpr UINT kNameBuffer = 256;
constexpr UINT kCopyBlock = 1024;
constexpr DWORD kSaveFlags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;  // 0x806
constexpr char kFilter[] = "Movies (*.mov)\0*.mov\0";

// The chosen DOS path, or an empty string on a cancel or a failure other
// than the two the dialog is asked again after.
CString askDestination(HWND owner, const CString &proposed, UINT size) {
  std::vector<char> buffer(size, '\0');
  std::strncpy(buffer.data(), proposed, size - 1);
  for (;;) {
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = DWORD(buffer.size());
    ofn.lpstrTitle = "Save Movie File";
    ofn.Flags = kSaveFlags;
    if (GetSaveFileName(&ofn)) return CString(buffer.data());
    const DWORD error = CommDlgExtendedError();
    if (error == FNERR_INVALIDFILENAME) {
      buffer.assign(buffer.size(), '\0');
    } else if (error == FNERR_BUFFERTOOSMALL) {
      // The dialog wrote the size it needs over the name: propose it again.
      buffer.assign(buffer.size() + kNameBuffer, '\0');
      std::strncpy(buffer.data(), proposed, buffer.size() - 1);
    } else {
      return CString();
    }
  }
}

// Whether two DOS names name one file: then there is nothing to copy, and
// creating the destination would empty the movie before it is read.
bool sameFile(const char *a, const char *b) {
  OFSTRUCT first{}, second{};
  return OpenFile(a, &first, OF_PARSE) != HFILE_ERROR && OpenFile(b, &second, OF_PARSE) != HFILE_ERROR &&
         strcasecmp(first.szPathName, second.szPathName) == 0;
}

// Copies in blocks; FALSE when an open, a read or a write failed.  The
// destination is removed only once its open created or emptied it.  The
// movie is read sharing it, as the runtime does (denying others only the
// right to write): the runtime keeps it open while the movie plays.
BOOL copyFile(const char *source, const char *destination) {
  CFile from;
  if (!from.Open(source, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return FALSE;
  if (sameFile(source, destination)) return TRUE;
  CFile to;
  if (!to.Open(destination, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return FALSE;
  try {
    char block[kCopyBlock];
    for (UINT got; (got = from.Read(block, sizeof block)) != 0;) to.Write(block, got);
    to.Close();
    return TRUE;
  } catch (const CFileException &) {
    to.Abort();
    try {
      CFile::Remove(destination);
    } catch (const CFileException &) {
    }
    return FALSE;
  }
}

}  // namespace

CString ProposedMovieName(const CString &url, UINT *bufferSize) {
  const char *text = url;
  const char *cut = std::strrchr(text, '/');
  if (cut == nullptr) cut = std::strrchr(text, '\\');
  const char *name = cut != nullptr ? cut + 1 : text;
  const int length = url.GetLength();
  const UINT size = length < 255 || length > 32766 ? kNameBuffer : UINT(length + 1);
  *bufferSize = size;
  return CString(name, int(std::min<size_t>(std::strlen(name), size - 1)));
}

CString ShortMovieName(const CString &name) {
  const char *text = name;
  const char *dot = std::strchr(text, '.');
  const int stem = dot != nullptr ? int(dot - text) : name.GetLength();
  if (stem <= 8) return name;
  return CString(text, 6) + "~1" + CString(dot != nullptr ? dot : "");
}

BOOL SaveMovieCopy(HWND owner, const CString &movieUrl, const CString &movieFile) {
  UINT size = 0;
  const CString proposed = ShortMovieName(ProposedMovieName(movieUrl, &size));
  const CString destination = askDestination(owner, proposed, size);
  if (destination.IsEmpty()) return FALSE;
  if (copyFile(movieFile, destination)) return TRUE;
  MessageBox(owner, "An Error occurred while trying to save your file", "Save Error",
             MB_TASKMODAL | MB_ICONEXCLAMATION);
  return FALSE;
}
