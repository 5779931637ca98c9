// mpsave.h: "Save Movie...": a copy of the downloaded movie where the user
// chooses.
//
// The name proposed comes from the movie's URL, cut to the DOS short-name
// form when its stem is longer than 8 characters.  The destination is
// deleted after a failure only when this command opened (created or
// emptied) it, so an existing file the copy never reached stays as it was.
#ifndef MPSAVE_H
#define MPSAVE_H

#include "appfw/afstr.h"

// The proposed name: the URL's part after its last "/" (else after its last
// "\", else the whole URL), cut to fit the name buffer, whose size goes to
// *bufferSize: 256, or the URL's length + 1 for URLs of 255..32766
// characters.
CString ProposedMovieName(const CString &url, UINT *bufferSize);

// A stem (the part before the first ".") longer than 8 characters becomes
// its first 6, "~1", then the rest from the "." on.
CString ShortMovieName(const CString &name);

// The whole command: asks for the destination (owner `owner`) with the
// proposed name and copies `movieFile` there.  TRUE when a copy was made;
// FALSE on a cancel or after the "Save Error" box.
BOOL SaveMovieCopy(HWND owner, const CString &movieUrl, const CString &movieFile);

#endif
