// vlobj.cpp: the tables of movies and tracks, the error state and frames.
#include "vlobj.h"

namespace {
// The map owns the movies. A pointer from vl_Movie stays good while other movies come and go,
// until its own movie is erased.
std::map<DWORD, std::unique_ptr<VlMovie>> g_movies;
DWORD g_nextMovie = 1;
LONG g_lastError = VLERR_NONE;
LONG g_pendingError = VLERR_NONE;
}  // namespace

// The last error is overwritten by every call, success included, while the pending one keeps the
// first failure until vl_ClearError. It returns its argument, so callers can wrap a result in it.
LONG vl_Fail(LONG error) {
  g_lastError = error;
  if (error != VLERR_NONE && g_pendingError == VLERR_NONE) g_pendingError = error;
  return error;
}
LONG vl_LastError() { return g_lastError; }
LONG vl_PendingError() { return g_pendingError; }
void vl_ClearError() { g_lastError = g_pendingError = VLERR_NONE; }

VlMovie *vl_Movie(DWORD number) {
  auto it = g_movies.find(number);
  return it == g_movies.end() ? nullptr : it->second.get();
}

DWORD vl_AddMovie(std::unique_ptr<VlMovie> movie) {
  const DWORD number = g_nextMovie;
  g_nextMovie = (g_nextMovie + 1) & 0x00FFFFFF;  // tracks take the high byte
  if (g_nextMovie == 0) g_nextMovie = 1;
  g_movies[number] = std::move(movie);
  return number;
}

void vl_DetachHandlerMovies() {
  for (auto &[number, movie] : g_movies)
    if (movie->throughHandler) {
      // `done` runs once, then is cleared. The movie stays in the table with its description, but
      // reading a frame now fails.
      if (movie->done) movie->done();
      movie->done = nullptr;
      movie->read = [](DWORD, DWORD, void *) { return LONG(VLERR_NO_DATA_HANDLER); };
      movie->throughHandler = false;
    }
}

void vl_EraseMovie(DWORD number) { g_movies.erase(number); }

// Movie 5 with track 2 gives 0x02000005. The index must be 1 to 255 to fit the high byte.
DWORD vl_TrackNumber(DWORD movie, DWORD index) { return movie | index << 24; }

const VlTrack *vl_Track(DWORD number, VlMovie **movie) {
  VlMovie *m = vl_Movie(number & 0x00FFFFFF);
  const DWORD index = number >> 24;
  if (m == nullptr || index == 0 || index > m->file.tracks.size()) return nullptr;
  if (movie != nullptr) *movie = m;
  return &m->file.tracks[index - 1];
}

bool vl_ReadFrame(VlMovie *movie, const VlTrack &track, long sample, std::vector<BYTE> *dib) {
  if (sample < 0 || size_t(sample) >= track.samples.size()) return false;
  const VlSample &s = track.samples[size_t(sample)];
  std::vector<BYTE> rgb(s.size);
  if (vl_Fail(movie->read(s.offset, s.size, rgb.data())) != VLERR_NONE) return false;
  // DIB rows are padded to four bytes: a width of 10 gives 30 bytes of pixels and a stride of 32.
  const DWORD row = track.width * 3u, stride = (row + 3) & ~3u;
  dib->assign(size_t(stride) * track.height, 0);
  for (DWORD y = 0; y < track.height; ++y)
    for (DWORD x = 0; x < track.width; ++x) {
      const BYTE *from = &rgb[y * row + 3 * x];
      BYTE *to = &(*dib)[y * stride + 3 * x];
      // The file holds R, G, B and a DIB wants B, G, R, so the outer bytes change places.
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
  return true;
}
