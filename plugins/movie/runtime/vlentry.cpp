// vlentry.cpp: VLIM's entry point: the image selectors, file references,
// handles, pictures and the data handler's reads.
#include "vlctl.h"

#include "win16/gdibits.h"
#include "win16/kfile.h"
#include "win16/module.h"

#include <cstring>

namespace {

// A file reference of ImOpenFile: the path and, without a data handler,
// the open file.
struct FileRef {
  std::string path;
  // HFILE_ERROR here marks a reference the data handler took: movieFromRef then goes by the path,
  // and closeFile has no file to close.
  HFILE file = HFILE_ERROR;
};
std::map<WORD, FileRef> g_refs;
constexpr UINT kShareBits = 0x70;  // OpenFile's sharing bits
// Numbers start at 1 and freeKey skips 0, so 0 can stand for no object in the calls that return a
// number.
WORD g_nextRef = 1;

// A runtime memory handle.
struct Handle {
  std::vector<BYTE> bytes;
  int locks = 0;
};
std::map<DWORD, Handle> g_handles;
DWORD g_nextHandle = 0x00400000;

// A picture: a frame copied out of its movie.
struct Picture {
  WORD width, height;
  // Pixel rows only, without a header: B, G, R bytes, top row first, each row padded to four
  // bytes, as vl_ReadFrame lays them out. drawPicture builds the matching header from width and
  // height.
  std::vector<BYTE> dib;
};
std::map<WORD, Picture> g_pictures;
WORD g_nextPicture = 1;

// ImUserData gives a movie one number and finds it here again on later calls. The movie is looked
// up by its own number at each use, so a disposed movie answers VLERR_BAD_OBJECT rather than
// leaving a stale pointer.
std::map<WORD, DWORD> g_userData;  // user data number -> movie
WORD g_nextUserData = 1;

// A null `open` means no data handler is registered; callers test that before they use any of its
// functions.
VlDataHandlerAccess g_handler{};
bool g_panorama = false;
int g_tasks = 0;

// Returns a number the map does not hold and leaves `next` one past it. When `next` is 5 and the
// map holds 5 and 6, the answer is 7 and `next` becomes 8. Counting wraps with the key type, and 0
// is stepped over. Nothing is reserved in the map, so the caller must insert under the number
// itself.
template <class Map, class Key>
Key freeKey(const Map &map, Key *next) {
  while (map.count(*next) != 0 || *next == 0) ++*next;
  return (*next)++;
}

// Reads the whole file from its start, wherever its position was, taking the size from a seek to
// the end. An empty file succeeds with no bytes and is refused later by vl_ReadMovieFile, which
// finds no atom in it.
LONG readFile(HFILE file, std::vector<BYTE> *bytes) {
  const LONG size = _llseek(file, 0, 2);
  if (size < 0 || _llseek(file, 0, 0) != 0) return VLERR_FILE_NOT_FOUND;
  bytes->resize(size_t(size));
  if (size > 0 && _hread(file, bytes->data(), size) != size) return VLERR_READ_SHORT;
  return VLERR_NONE;
}

// The movie's source through the registered data handler: an instance
// with the path as its data reference, open for reading.
LONG openThroughHandler(const std::string &path, VlMovie *movie) {
  // Each movie gets an instance of its own, which stays open for later frame reads and is closed
  // by the movie's `done`.
  const DWORD instance = g_handler.open();
  if (instance == 0) return VLERR_NO_DATA_HANDLER;
  // The path goes to the handler as a runtime memory handle holding a zero-terminated string, not
  // as a pointer. The handle lives only for this one call and is erased whether or not the call
  // succeeds.
  const DWORD name = freeKey(g_handles, &g_nextHandle);
  g_handles[name].bytes.assign(path.begin(), path.end());
  g_handles[name].bytes.push_back(0);
  DWORD args[6] = {name};
  LONG e = LONG(g_handler.call(instance, 10, 1, args));
  g_handles.erase(name);
  // Each step runs only when the one before it succeeded, so `e` keeps the first error and the
  // instance is closed in a single place below.
  if (e == VLERR_NONE) e = LONG(g_handler.call(instance, 8, 0, args));
  DWORD size = 0;
  args[0] = DWORD(uintptr_t(&size));
  if (e == VLERR_NONE) e = LONG(g_handler.call(instance, 18, 1, args));
  if (e != VLERR_NONE) {
    g_handler.close(instance);
    return e;
  }
  // The closures keep a copy of the handler's functions because g_handler may be replaced while
  // the movie lives; the instance must go back to the handler that opened it.
  const VlDataHandlerAccess access = g_handler;
  movie->file.fileSize = size;
  movie->read = [access, instance](DWORD offset, DWORD count, void *into) {
    DWORD a[6] = {DWORD(uintptr_t(into)), offset, count, 0, 0, 0};
    return LONG(access.call(instance, 14, 6, a));
  };
  movie->throughHandler = true;
  movie->done = [access, instance] {
    DWORD none[1] = {0};
    access.call(instance, 9, 0, none);
    access.close(instance);
  };
  return VLERR_NONE;
}

LONG movieFromRef(DWORD *out, WORD ref) {
  auto it = g_refs.find(ref);
  if (out == nullptr) return VLERR_BAD_ARGUMENT;
  *out = 0;
  if (it == g_refs.end()) return VLERR_BAD_OBJECT;
  auto movie = std::make_unique<VlMovie>();
  // Two sources end in the same `read` function: the handler's instance for a reference without a
  // file, or a copy of the whole file in memory. Parsing and frame reads below need not know which
  // it is.
  if (it->second.file == HFILE_ERROR) {
    if (g_handler.open == nullptr) return VLERR_FILE_NOT_FOUND;
    if (LONG e = openThroughHandler(it->second.path, movie.get()); e != VLERR_NONE) return e;
  } else {
    // The closure shares ownership of the bytes, so the movie stays readable after closeFile has
    // closed the reference it came from.
    auto bytes = std::make_shared<std::vector<BYTE>>();
    if (LONG e = readFile(it->second.file, bytes.get()); e != VLERR_NONE) return e;
    movie->file.fileSize = DWORD(bytes->size());
    movie->read = [bytes](DWORD offset, DWORD count, void *into) {
      // Testing the offset first keeps the subtraction from wrapping. With 100 bytes, offset 90
      // and count 20 fail because only 10 are left.
      if (offset > bytes->size() || count > bytes->size() - offset) return LONG(VLERR_READ_SHORT);
      std::memcpy(into, bytes->data() + offset, count);
      return LONG(VLERR_NONE);
    };
  }
  // A movie read through the data handler may still be arriving: its
  // samples may lie past the bytes written so far, which the handler
  // answers for when they are read.
  const DWORD size = movie->file.fileSize;
  const DWORD bound = movie->throughHandler ? 0xFFFFFFFFu : size;
  if (LONG e = vl_ReadMovieFile(movie->read, bound, &movie->file); e != VLERR_NONE) return e;
  movie->file.fileSize = size;
  // Never null here: vl_ReadMovieFile succeeds only when some track has samples.
  const VlTrack *t = movie->file.videoTrack();
  movie->box = {0, 0, INT16(t->width), INT16(t->height)};
  *out = vl_AddMovie(std::move(movie));
  return VLERR_NONE;
}

// Whether the registered data handler takes the path (its "can use"
// answer): a handler that does not answer that question takes every path.
bool handlerTakes(const std::string &path) {
  // Asks through a short-lived instance that is closed again before returning; openThroughHandler
  // opens another one when the movie is made. When no instance can be opened the path is not
  // taken, and openFile falls back to reading the file itself.
  const DWORD instance = g_handler.open();
  if (instance == 0) return false;
  const DWORD name = freeKey(g_handles, &g_nextHandle);
  g_handles[name].bytes.assign(path.begin(), path.end());
  g_handles[name].bytes.push_back(0);
  WORD answer = 0;
  DWORD args[6] = {name, DWORD(uintptr_t(&answer))};
  const LONG e = LONG(g_handler.call(instance, 19, 2, args));
  g_handles.erase(name);
  g_handler.close(instance);
  // An error counts as "does not answer the question" and so takes the path. Only a successful
  // call that leaves `answer` at 0 declines it.
  return e != VLERR_NONE || answer != 0;
}

// A file the runtime reads itself is opened for reading with the sharing
// the caller's permission asks (64: others may read and write), deny-write
// when it names none.
LONG openFile(const char *path, WORD *ref, WORD permission) {
  if (path == nullptr || ref == nullptr) return VLERR_BAD_ARGUMENT;
  FileRef r;
  r.path = path;
  if (g_handler.open == nullptr || !handlerTakes(r.path)) {
    // Only the sharing bits of the permission are used; access is read-only whatever was asked.
    // Permission 0x42 gives sharing 0x40, while 0x02 has no sharing bits and gets
    // OF_SHARE_DENY_WRITE.
    const UINT share = (permission & kShareBits) != 0 ? (permission & kShareBits) : OF_SHARE_DENY_WRITE;
    OFSTRUCT record{};
    r.file = OpenFile(path, &record, OF_READ | share);
    if (r.file == HFILE_ERROR) return VLERR_FILE_NOT_FOUND;
  }
  *ref = freeKey(g_refs, &g_nextRef);
  g_refs[*ref] = r;
  return VLERR_NONE;
}

LONG closeFile(WORD ref) {
  auto it = g_refs.find(ref);
  if (it == g_refs.end()) return VLERR_BAD_OBJECT;
  if (it->second.file != HFILE_ERROR) _lclose(it->second.file);
  g_refs.erase(it);
  return VLERR_NONE;
}

DWORD pictureAt(DWORD movie, DWORD time) {
  VlMovie *m = vl_Movie(movie);
  // The error is recorded for its side effect, and `& 0` turns the result into 0, "no object". The
  // selectors below that return numbers or values use the same form, so an error code cannot be
  // taken for a result.
  if (m == nullptr) return DWORD(vl_Fail(VLERR_BAD_OBJECT)) & 0;
  const VlTrack *t = m->file.videoTrack();
  Picture p{t->width, t->height, {}};
  // Movie time is converted to media time, in 64 bits so the product cannot wrap: time 300 at
  // movie scale 600 with media scale 30 gives 15. sampleAt then picks the frame showing at that
  // time.
  if (!vl_ReadFrame(m, *t, t->sampleAt(DWORD(int64_t(time) * t->mediaScale / m->file.scale)), &p.dib)) return 0;
  const WORD number = freeKey(g_pictures, &g_nextPicture);
  g_pictures[number] = std::move(p);
  return number;
}

LONG drawPicture(HDC dc, WORD picture, const RECT *rect) {
  auto it = g_pictures.find(picture);
  if (it == g_pictures.end() || rect == nullptr) return VLERR_BAD_OBJECT;
  const Picture &p = it->second;
  BITMAPINFO info{};
  // The negative height tells GDI that the first row is the top one, matching the order of the
  // stored rows.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), p.width, -LONG(p.height), 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  StretchDIBits(dc, rect->left, rect->top, INT16(rect->right - rect->left), INT16(rect->bottom - rect->top), 0,
                0, INT16(p.width), INT16(p.height), p.dib.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  return VLERR_NONE;
}

LONG userDataItem(WORD userData, DWORD *handle, DWORD type, DWORD index, DWORD *size) {
  auto u = g_userData.find(userData);
  VlMovie *m = u == g_userData.end() ? nullptr : vl_Movie(u->second);
  if (m == nullptr) return VLERR_BAD_OBJECT;
  // The caller must supply an existing handle; its contents are replaced and resized to the item,
  // so an address taken from it earlier may no longer hold.
  if (handle == nullptr || g_handles.count(*handle) == 0) return VLERR_BAD_ARGUMENT;
  // `index` counts from 1 among items of the same type only. With types A, B, A, asking for A with
  // index 2 finds the third item; index 0 matches nothing.
  DWORD seen = 0;
  for (const VlUserItem &item : m->file.userData)
    if (item.type == type && ++seen == index) {
      g_handles[*handle].bytes.assign(item.body.begin(), item.body.end());
      if (size != nullptr) *size = DWORD(item.body.size());
      return VLERR_NONE;
    }
  return VLERR_NO_USER_DATA;
}

LONG sampleLocation(DWORD media, DWORD *offset, DWORD *size, DWORD time) {
  VlMovie *m = nullptr;
  const VlTrack *t = vl_Track(media, &m);
  if (t == nullptr) return VLERR_BAD_OBJECT;
  // sampleAt would answer the last sample for a time past the end, so such times are refused
  // before it is asked.
  if (time >= t->mediaDuration || t->samples.empty()) return VLERR_NO_SAMPLE;
  const VlSample &s = t->samples[size_t(t->sampleAt(time))];
  if (offset != nullptr) *offset = s.offset;
  if (size != nullptr) *size = s.size;
  return VLERR_NONE;
}

LONG rescale(VlTimeRecord *record, DWORD scale) {
  if (record == nullptr || record->scale == 0 || scale == 0) return VLERR_BAD_ARGUMENT;
  // Multiplying before dividing keeps the precision: 900 at scale 600 becomes 1500 at scale 1000.
  // The division truncates toward zero.
  record->value = record->value * int64_t(scale) / int64_t(record->scale);
  record->scale = scale;
  return VLERR_NONE;
}

// The image selectors; results that are objects or values pass as they
// are, results that are errors are kept as the last error.
DWORD imageCall(WORD selector, va_list a) {
  // Arguments must be taken in the order the caller pushed them. Where a call needs several, the
  // earlier ones go into locals first, because C++ does not fix the order in which function
  // arguments are evaluated. WORD arguments are read as int, the type they are promoted to in a
  // variable argument list.
  switch (selector) {
    case VL_SEL_ImClearError: vl_ClearError(); return 0;
    case VL_SEL_ImCloseFile: return DWORD(vl_Fail(closeFile(WORD(va_arg(a, int)))));
    case VL_SEL_ImRescaleTime: {
      VlTimeRecord *r = va_arg(a, VlTimeRecord *);
      return DWORD(vl_Fail(rescale(r, va_arg(a, DWORD))));
    }
    case VL_SEL_ImDisposeMovie: vl_DisposeMovie(va_arg(a, DWORD)); return 0;
    case VL_SEL_ImDisposePicture: g_pictures.erase(WORD(va_arg(a, int))); return 0;
    case VL_SEL_ImDrawPicture: {
      HDC dc = HDC(va_arg(a, int));
      WORD picture = WORD(va_arg(a, int));
      return DWORD(vl_Fail(drawPicture(dc, picture, va_arg(a, const RECT *))));
    }
    case VL_SEL_ImEnterTask: ++g_tasks; return 0;
    case VL_SEL_ImLeaveTask: if (g_tasks > 0) --g_tasks; return 0;
    case VL_SEL_ImMovieBox: {
      VlMovie *m = vl_Movie(va_arg(a, DWORD));
      RECT *box = va_arg(a, RECT *);
      if (m == nullptr || box == nullptr) return DWORD(vl_Fail(VLERR_BAD_OBJECT));
      *box = m->box;
      return 0;
    }
    case VL_SEL_ImSetMovieBox: {
      VlMovie *m = vl_Movie(va_arg(a, DWORD));
      const RECT *box = va_arg(a, const RECT *);
      if (m == nullptr || box == nullptr) return DWORD(vl_Fail(VLERR_BAD_OBJECT));
      m->box = *box;
      // sampleAt never answers -2, so the next update sees a changed frame and draws it in the new
      // box.
      if (m->controller != nullptr) m->controller->shownSample = -2;
      return 0;
    }
    case VL_SEL_ImDuration: case VL_SEL_ImTimeScale: {
      VlMovie *m = vl_Movie(va_arg(a, DWORD));
      if (m == nullptr) return DWORD(vl_Fail(VLERR_BAD_OBJECT)) & 0;
      return selector == VL_SEL_ImDuration ? m->file.duration : m->file.scale;
    }
    case VL_SEL_ImPictureAt: {
      DWORD movie = va_arg(a, DWORD);
      return pictureAt(movie, va_arg(a, DWORD));
    }
    case VL_SEL_ImPendingError: return DWORD(vl_PendingError());
    case VL_SEL_ImLastError: return DWORD(vl_LastError());
    case VL_SEL_ImUserData: {
      DWORD movie = va_arg(a, DWORD);
      if (vl_Movie(movie) == nullptr) return DWORD(vl_Fail(VLERR_BAD_OBJECT)) & 0;
      for (auto [number, owner] : g_userData)
        if (owner == movie) return number;
      const WORD number = freeKey(g_userData, &g_nextUserData);
      g_userData[number] = movie;
      return number;
    }
    case VL_SEL_ImUserDataItem: {
      WORD userData = WORD(va_arg(a, int));
      DWORD *handle = va_arg(a, DWORD *);
      DWORD type = va_arg(a, DWORD), index = va_arg(a, DWORD);
      return DWORD(vl_Fail(userDataItem(userData, handle, type, index, va_arg(a, DWORD *))));
    }
    case VL_SEL_ImMovieFromRef: case VL_SEL_ImMovieFromRefEx: {
      DWORD *out = va_arg(a, DWORD *);
      return DWORD(vl_Fail(movieFromRef(out, WORD(va_arg(a, int)))));
    }
    case VL_SEL_ImOpenFile: {
      const char *path = va_arg(a, const char *);
      WORD *ref = va_arg(a, WORD *);
      return DWORD(vl_Fail(openFile(path, ref, WORD(va_arg(a, int)))));
    }
    case VL_SEL_ImSetActive: {
      VlMovie *m = vl_Movie(va_arg(a, DWORD));
      if (m == nullptr) return DWORD(vl_Fail(VLERR_BAD_OBJECT));
      m->active = va_arg(a, int) != 0;
      return 0;
    }
    case VL_SEL_ImRedraw: {
      VlMovie *m = vl_Movie(va_arg(a, DWORD));
      if (m == nullptr) return DWORD(vl_Fail(VLERR_BAD_OBJECT));
      if (m->controller != nullptr) {
        // The time is brought up to date without drawing, so that the unconditional draw after it
        // shows the current frame and draws it once.
        vl_UpdateController(m->controller, false);
        vl_DrawController(m->controller);
      }
      return 0;
    }
    case VL_SEL_ImCurrentTime: {
      VlMovie *m = vl_Movie(va_arg(a, DWORD));
      VlTimeRecord *r = va_arg(a, VlTimeRecord *);
      if (m == nullptr) return DWORD(vl_Fail(VLERR_BAD_OBJECT)) & 0;
      // A playing movie's time moves only when it is updated, so it must be brought up to date
      // before it is read.
      if (m->controller != nullptr) vl_UpdateController(m->controller, false);
      if (r != nullptr) *r = {m->time, m->file.scale, 0};
      return m->time;
    }
    case VL_SEL_ImDisposeController: vl_DisposeController(va_arg(a, DWORD)); return 0;
    case VL_SEL_ImNewController: {
      DWORD movie = va_arg(a, DWORD);
      const RECT *rect = va_arg(a, const RECT *);
      DWORD flags = va_arg(a, DWORD);
      return vl_NewController(movie, rect, flags, HWND(va_arg(a, int)));
    }
    case VL_SEL_ImLoadInit: case VL_SEL_ImUnloadExit: return 0;
    case VL_SEL_ImTrackAt: {
      DWORD movie = va_arg(a, DWORD), index = va_arg(a, DWORD);
      VlMovie *m = vl_Movie(movie);
      // Tracks count from 1, and the limit of 255 comes from the track number, which holds the
      // index in its high byte.
      if (m == nullptr || index == 0 || index > m->file.tracks.size() || index > 255)
        return DWORD(vl_Fail(VLERR_BAD_OBJECT)) & 0;
      return vl_TrackNumber(movie, index);
    }
    case VL_SEL_ImTrackCount: {
      VlMovie *m = vl_Movie(va_arg(a, DWORD));
      return m == nullptr ? DWORD(vl_Fail(VLERR_BAD_OBJECT)) & 0 : DWORD(m->file.tracks.size());
    }
    case VL_SEL_ImTrackMedia: {
      DWORD track = va_arg(a, DWORD);
      // A track and its media share one number, so this only checks that the track exists; the
      // media selectors look it up with vl_Track too.
      return vl_Track(track) == nullptr ? DWORD(vl_Fail(VLERR_BAD_OBJECT)) & 0 : track;
    }
    case VL_SEL_ImMediaTimeScale: {
      const VlTrack *t = vl_Track(va_arg(a, DWORD));
      return t == nullptr ? DWORD(vl_Fail(VLERR_BAD_OBJECT)) & 0 : t->mediaScale;
    }
    case VL_SEL_ImNewHandle: {
      DWORD size = va_arg(a, DWORD);
      if (size > 0x10000000) return DWORD(vl_Fail(VLERR_NO_MEMORY)) & 0;
      const DWORD number = freeKey(g_handles, &g_nextHandle);
      g_handles[number].bytes.assign(size, 0);
      return number;
    }
    case VL_SEL_ImHandleAddress: {
      auto it = g_handles.find(va_arg(a, DWORD));
      return it == g_handles.end() ? 0 : DWORD(uintptr_t(it->second.bytes.data()));
    }
    case VL_SEL_ImLockHandle: case VL_SEL_ImUnlockHandle: {
      auto it = g_handles.find(va_arg(a, DWORD));
      if (it == g_handles.end()) return DWORD(vl_Fail(VLERR_BAD_OBJECT));
      it->second.locks += selector == VL_SEL_ImLockHandle ? 1 : (it->second.locks > 0 ? -1 : 0);
      return 0;
    }
    case VL_SEL_ImDisposeHandle: g_handles.erase(va_arg(a, DWORD)); return 0;
    case VL_SEL_ImSampleLocation: {
      DWORD media = va_arg(a, DWORD);
      DWORD *offset = va_arg(a, DWORD *);
      DWORD *size = va_arg(a, DWORD *);
      return DWORD(vl_Fail(sampleLocation(media, offset, size, va_arg(a, DWORD))));
    }
    default: return VL_UNUSED_SELECTOR;
  }
}

}  // namespace

bool vl_PanoramaRegistered() { return g_panorama; }
void vl_SetPanoramaRegistered(BOOL registered) { g_panorama = registered != 0; }
void vl_UseDataHandler(const VlDataHandlerAccess *access) {
  // Movies read through the old handler are detached first, while its functions can still be
  // called to close their instances. Passing null then leaves no handler registered.
  if (g_handler.open != nullptr) vl_DetachHandlerMovies();
  g_handler = access != nullptr ? *access : VlDataHandlerAccess{};
}

DWORD vl_ImageEntryPoint(DWORD selector, ...) {
  va_list args;
  va_start(args, selector);
  // Only the low word of the selector counts.
  const DWORD result = imageCall(WORD(selector), args);
  va_end(args);
  return result;
}

// The runtime keeps no per-task state of its own to clean: it has done so.
extern "C" __attribute__((visibility("default"))) DWORD vl_CleanUpTask(void) { return 1; }

W16_EXPORT_TABLE = {
    {"EntryPoint", reinterpret_cast<FARPROC>(vl_ImageEntryPoint), 0},
    {"CLEANUPTASK", reinterpret_cast<FARPROC>(vl_CleanUpTask), 0},
    {nullptr, nullptr, 0},
};
