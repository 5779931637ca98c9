// dosio.cpp: whole reads and writes of DOS handles, for the modules that
// keep their data in files of the DOS root.
#include "w16dos.h"

#include "win16/dosfile.h"

namespace {

constexpr UINT kPiece = 0x8000;  // bytes per DOS read or write

}  // namespace

bool w16dos_ReadAll(INT16 handle, std::string *data) {
  char piece[kPiece];
  for (;;) {
    LONG n = dos_read(handle, piece, sizeof piece);
    if (n < 0) return false;
    if (n == 0) return true;
    data->append(piece, static_cast<size_t>(n));
  }
}

bool w16dos_WriteAll(INT16 handle, const std::string &data) {
  for (size_t at = 0; at < data.size(); at += kPiece) {
    UINT n = static_cast<UINT>(data.size() - at < kPiece ? data.size() - at : kPiece);
    if (dos_write(handle, data.data() + at, n) != n) return false;
  }
  return true;
}
