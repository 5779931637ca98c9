// glstream.cpp: the font stream: a font arriving in chunks, kept from its
// signature on in a growing buffer, moved to a temporary file once the
// buffer would reach 64 KB, and handed whole to the kit at completion.
//
// The buffer starts at 32768 bytes and grows by 4096; it never reaches
// 65536 bytes, at which size the bytes go to the temporary file instead,
// which stays open until the stream is finalised and is deleted then.
#include "glyphr.h"

#include "win16/kfile.h"

#include <cstring>
#include <initializer_list>

namespace gl {
namespace {

constexpr uint32_t kFirstCapacity = 32768;
constexpr uint32_t kStep = 4096;
constexpr uint32_t kSpillCapacity = 65536;
constexpr int32_t kSignature = 4;

FontStream *streamOf(DlmObject *self) { return reinterpret_cast<FontStream *>(self); }

bool isSignature(const BYTE *at, char version) { return std::memcmp(at, "PFR", 3) == 0 && at[3] == version; }

// Where the first signature of the chunk starts: "PFR0" anywhere before
// "PFR1" anywhere before "PFR2", each searched at positions 0 to count - 5
// (a signature ending at the chunk's last byte is not found); -1 for none.
int32_t findSignature(const BYTE *data, int32_t count) {
  for (char version : {'0', '1', '2'})
    for (int32_t i = 0; i <= count - 5; ++i)
      if (isSignature(data + i, version)) return i;
  return -1;
}

bool beginsWithSignature(const BYTE *data, int32_t count) {
  if (count < kSignature) return false;
  return isSignature(data, '0') || isSignature(data, '1') || isSignature(data, '2');
}

// A new buffer of `capacity` bytes holding the kept ones; false (the old
// one kept) when it cannot be had.
bool enlarge(FontStream *s, uint32_t capacity) {
  auto *bigger = static_cast<BYTE *>(Alloc(capacity));
  if (bigger == nullptr) return false;
  std::memcpy(bigger, s->buffer, s->count);
  Free(s->buffer);
  s->buffer = bigger;
  s->capacity = capacity;
  return true;
}

// A new temporary file of the prefix, open for reading and writing, its
// name in `name`; HFILE_ERROR when none can be made.
HFILE createTemporary(const char *prefix, char (&name)[128]) {
  char made[144] = {};
  GetTempFileName(GetTempDrive(0), prefix, 0, made);
  const size_t length = strnlen(made, sizeof made);
  if (length == 0 || length >= sizeof name) return HFILE_ERROR;  // a name the field cannot hold
  std::memcpy(name, made, length + 1);
  OFSTRUCT record;
  return OpenFile(name, &record, OF_CREATE);
}

// Moves the kept bytes to a new temporary file: true when the file took
// them all.
bool spill(FontStream *s, const char *prefix) {
  const HFILE file = createTemporary(prefix, s->fileName);
  if (file == HFILE_ERROR) return false;
  s->file = file;
  const LONG written = _hwrite(file, s->buffer, static_cast<LONG>(s->count));
  Free(s->buffer);
  s->buffer = nullptr;
  return written == static_cast<LONG>(s->count);
}

int32_t writeToFile(FontStream *s, const BYTE *data, int32_t count) {
  const LONG written = _hwrite(s->file, data, count);
  if (written > 0) s->count += static_cast<uint32_t>(written);
  return written < count ? 1 : 0;
}

// The reader the kit opens a stream held in memory with.
LONG readStream(void *context, void *destination, LONG count) {
  FontStream *s = static_cast<FontStream *>(context);
  if (count <= 0 || s->buffer == nullptr) return 0;
  const uint32_t left = s->completed - s->count;
  const uint32_t n = static_cast<uint32_t>(count) < left ? static_cast<uint32_t>(count) : left;
  std::memcpy(destination, s->buffer + s->count, n);
  s->count += n;
  return static_cast<LONG>(n);
}

// Copies the whole of an open file into another, leaving both at their end.
bool copyFile(HFILE from, HFILE to) {
  if (_llseek(from, 0, 0) != 0) return false;
  BYTE chunk[4096];
  bool ok = true;
  for (;;) {
    const LONG n = _hread(from, chunk, sizeof chunk);
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (_hwrite(to, chunk, n) != n) ok = false;
  }
  _llseek(from, 0, 2);
  return ok;
}

void deleteTemporary(HFILE file, const char *name) {
  _lclose(file);
  OFSTRUCT record;
  OpenFile(name, &record, OF_DELETE);
}

}  // namespace

bool StreamInit(FontStream *s) {
  s->buffer = static_cast<BYTE *>(Alloc(kFirstCapacity));
  s->capacity = kFirstCapacity;
  s->completed = 0;
  s->count = 0;
  s->file = 0;
  return s->buffer != nullptr;
}

void StreamCleanUp(DlmObject *self) {
  FontStream *s = streamOf(self);
  Free(s->buffer);
  if (s->file != 0) deleteTemporary(s->file, s->fileName);
}

// A clone keeps bytes of its own: a copy of the buffer, or of the
// temporary file in a file of its own.
bool StreamOwnCopies(DlmObject *copy) {
  FontStream *s = streamOf(copy);
  if (s->buffer != nullptr) {
    const BYTE *kept = s->buffer;
    s->buffer = static_cast<BYTE *>(Alloc(s->capacity));
    if (s->buffer == nullptr) return false;
    std::memcpy(s->buffer, kept, s->capacity);
  }
  if (s->file == 0) return true;
  const HFILE original = s->file;
  s->file = createTemporary("PFR", s->fileName);
  if (s->file != HFILE_ERROR && copyFile(original, s->file)) return true;
  if (s->file != HFILE_ERROR) deleteTemporary(s->file, s->fileName);
  Free(s->buffer);
  return false;
}

}  // namespace gl

using namespace gl;

WIN16_API int32_t CSTRM_ISWRITEREADY(DlmObject *self, int32_t, int32_t *) {
  FontStream *s = streamOf(self);
  if (s->file != 0) return static_cast<int32_t>(kStep);
  if (s->capacity - s->count >= kStep) return static_cast<int32_t>(s->capacity - s->count);
  // The buffer keeps its size when the move fails: the capacity is what
  // the buffer holds, never more.
  const uint32_t capacity = s->capacity + kStep;
  if (capacity >= kSpillCapacity) return spill(s, "PFX") ? static_cast<int32_t>(kStep) : 0;
  if (!enlarge(s, capacity)) return 0;
  return static_cast<int32_t>(s->capacity - s->count);
}

WIN16_API int32_t CSTRM_WRITE(DlmObject *self, int32_t, const void *data, int32_t count, int32_t *) {
  FontStream *s = streamOf(self);
  auto *bytes = static_cast<const BYTE *>(data);
  if (count <= 0 || bytes == nullptr) return 0;
  if (s->count == 0 && !beginsWithSignature(bytes, count)) {
    const int32_t at = findSignature(bytes, count);
    if (at < 0) return 0;
    bytes += at;
    count -= at;
  }
  if (s->file != 0) return writeToFile(s, bytes, count);
  while (s->count + static_cast<uint32_t>(count) > s->capacity) {
    const uint32_t capacity = s->capacity + kStep;
    if (capacity >= kSpillCapacity) {
      if (!spill(s, "PFR")) return 1;
      return writeToFile(s, bytes, count);
    }
    if (!enlarge(s, capacity)) return 1;
  }
  std::memcpy(s->buffer + s->count, bytes, static_cast<size_t>(count));
  s->count += static_cast<uint32_t>(count);
  return 0;
}

WIN16_API int32_t CSTRM_ABORT(DlmObject *, int32_t, int32_t *) { return 0; }

WIN16_API FontHandle *CSTRM_COMPLETE(DlmObject *self, int32_t, int32_t *) {
  FontStream *s = streamOf(self);
  s->completed = s->count;
  s->count = 0;
  FkSource source;
  INT16 kind;
  if (s->file != 0) {
    kind = FK_SOURCE_FILE;
    source.file = s->file;
  } else {
    kind = FK_SOURCE_READER;
    source.reader = readStream;
  }
  auto *handle = static_cast<FontHandle *>(Alloc(sizeof(FontHandle)));
  if (handle == nullptr) return nullptr;
  handle->kitFont = fk_OpenFont(s->renderer, kind, s, source, 0, 0);
  if (handle->kitFont == 0) {
    Free(handle);
    return nullptr;
  }
  return handle;
}
