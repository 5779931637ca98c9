// vpmovie.cpp: the movie loader, the timelines and the dictionary.
#include "vpmovie.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "vpmem.h"
#include "vprecord.h"

namespace vp {

namespace {

constexpr uint32_t kCharacterPoolTag = 0x52414843;  // "CHAR"
// The smallest movie header: a RECT's 5-bit width field, the rate and the count.
constexpr int32_t kRateAndCountBytes = 4;

// A movie is its own rootMovie, as InitMovie sets it; StartSpriteTimeline points a sprite's
// timeline at the movie instead. Between InitTimeline and either of them rootMovie is null and the
// answer is false.
bool IsMovie(const Timeline &t) { return t.rootMovie == &t; }

const MovieHooks *HooksOf(const Timeline &t) {
  return t.rootMovie != nullptr ? t.rootMovie->hooks : nullptr;
}

// Calls a hook when the movie has it.
#define CALL_HOOK(t, hook, ...)                                     \
  do {                                                              \
    const MovieHooks *h_ = HooksOf(t);                              \
    if (h_ != nullptr && h_->hook != nullptr) h_->hook(h_->context, __VA_ARGS__); \
  } while (0)

const uint8_t *At(const TagReader &r) { return r.buffer + r.position; }
const uint8_t *TagEndOf(const TagReader &r) { return r.buffer + ReaderEnd(r); }

void DestroyCharacter(MoviePlayer &movie, Character *c) {
  // The hook runs while the record is still whole, before it returns to the pool. Nothing is
  // unlinked here: the caller has taken the record off its list or steps past it.
  CALL_HOOK(movie, releaseCharacter, *c);
  BlockPoolFree(c, movie.characterPool);
}

void DestroyChain(MoviePlayer &movie, Character *&head) {
  while (head != nullptr) {
    Character *next = head->next;
    DestroyCharacter(movie, head);
    head = next;
  }
}

void DestroyAllCharacters(MoviePlayer &movie) {
  for (Character *&head : movie.buckets) DestroyChain(movie, head);
  DestroyChain(movie, movie.freedCharacters);
}

// Parses the movie header once all of it is present: the RECT's width
// field tells how many bytes the rectangle takes.
void ParseMovieHeader(MoviePlayer &m) {
  if (m.limit <= kFileHeaderSize) return;
  int bits = m.buffer[kFileHeaderSize] >> 3;
  // The five-bit width is followed by four fields of that width, rounded up to whole bytes: a
  // width of 15 gives (5 + 60 + 7) / 8 = 9 bytes.
  int32_t rectBytes = (5 + 4 * bits + 7) / 8;
  if (m.limit < kFileHeaderSize + rectBytes + kRateAndCountBytes) return;
  TagReader r;
  ReaderInit(r, m.buffer, kFileHeaderSize, m.limit);
  m.frame = ReadRect(r);
  uint16_t rate = ReadU16(r);
  m.frameCount = ReadU16(r);
  m.frameRate = static_cast<int32_t>(rate) << 8;
  // 65536000 is 1000.0 in 16.16, so the period is in milliseconds, truncated. A rate of 0x0C00
  // (12.0 frames per second) becomes 0xC0000 and gives 83.
  m.framePeriod = rate != 0 ? 65536000 / m.frameRate : kZeroRatePeriod;
  m.firstTagPosition = m.scanPosition = m.reader.position = r.position;
  m.currentFrame = -1;
  m.framesLoaded = 0;
  m.headerParsed = true;
}

void CountLoadedFrames(MoviePlayer &m) {
  if (m.limit >= m.fileLength) {
    m.framesLoaded = kAllFramesLoaded;
    return;
  }
  TagReader scan;
  // The scan has its own reader and keeps its place in scanPosition, just past the last whole tag,
  // so a call goes on where the one before stopped and counts a ShowFrame once.
  ReaderInit(scan, m.buffer, m.scanPosition, m.fileLength);
  while (NextTag(scan, m.limit) != kTagIncomplete) {
    if (scan.tagCode == kTagShowFrame) ++m.framesLoaded;
    scan.position = scan.tagEnd;
    m.scanPosition = scan.position;
  }
}

// Takes the 8-byte file header; false when the movie cannot go on.
bool CollectFileHeader(MoviePlayer &m, const uint8_t *&bytes, int32_t &count) {
  // The header may come in pieces; bytes and count move on by what was taken, so that LoadData
  // copies just the rest. With 5 bytes and then 100, the second call takes 3 and leaves 97.
  int32_t n = std::min<int32_t>(kFileHeaderSize - m.headerCollected, count);
  std::memcpy(m.header + m.headerCollected, bytes, n);
  m.headerCollected = static_cast<uint8_t>(m.headerCollected + n);
  bytes += n;
  count -= n;
  if (m.headerCollected < kFileHeaderSize) return true;
  if (std::memcmp(m.header, kSignature, sizeof kSignature) != 0) {
    m.error = kMovieBadHeader;
    return false;
  }
  m.version = m.header[3];
  uint32_t length = m.header[4] | m.header[5] << 8 | m.header[6] << 16 |
                    static_cast<uint32_t>(m.header[7]) << 24;
  if (length < kFileHeaderSize || length > INT32_MAX) {
    m.error = kMovieBadHeader;
    return false;
  }
  // The buffer has the full file length from the start and does not move as data arrives, because
  // characters and readers keep pointers into it until ResetMovie frees it.
  m.buffer = static_cast<uint8_t *>(MemAlloc(length));
  if (m.buffer == nullptr) {
    m.error = kMovieNoMemory;
    return false;
  }
  m.fileLength = static_cast<int32_t>(length);
  std::memcpy(m.buffer, m.header, kFileHeaderSize);
  ReaderInit(m.reader, m.buffer, kFileHeaderSize, m.fileLength);
  m.limit = kFileHeaderSize;
  return true;
}

// A definition's record: null when the id is taken or memory runs out.
Character *Define(Timeline &t, uint8_t kind) {
  TagReader &r = t.reader;
  Character *c = NewCharacter(*t.rootMovie, ReadU16(r));
  if (c == nullptr) return nullptr;
  c->kind = kind;
  c->tagCode = static_cast<uint8_t>(r.tagCode);
  c->end = TagEndOf(r);
  return c;
}

// Shapes and texts: bounds, then the data their readers start at.
void DefineWithBounds(Timeline &t, uint8_t kind) {
  Character *c = Define(t, kind);
  if (c == nullptr) return;
  c->bounds = ReadRect(t.reader);
  // The rectangle is a run of bit fields and may end inside a byte, while data has to start on a
  // whole one.
  AlignBits(t.reader);
  c->data = At(t.reader);
}

void DefineMorphShape(Timeline &t) {
  Character *c = Define(t, kCharacterMorphShape);
  if (c == nullptr) return;
  c->bounds = ReadRect(t.reader);
  c->endBounds = ReadRect(t.reader);
  AlignBits(t.reader);
  c->data = At(t.reader);
}

void DefineBitmap(Timeline &t) {
  Character *c = Define(t, kCharacterBitmap);
  if (c == nullptr) return;
  // Unlike the data of the other definitions, a bitmap's starts at the tag's own header and not
  // after the id.
  c->data = t.reader.buffer + t.reader.tagStart;
  c->bitmapImage = nullptr;
}

void DefineButton(Timeline &t) {
  Character *c = Define(t, kCharacterButton);
  if (c == nullptr) return;
  c->button = {};
  if (t.reader.tagCode == kTagDefineButton2) c->button.trackAsMenu = ReadU8(t.reader);
  c->data = At(t.reader);
}

void AttachButtonData(Timeline &t, bool sound) {
  Character *c = FindCharacter(*t.rootMovie, ReadU16(t.reader));
  if (c == nullptr || c->kind != kCharacterButton) return;
  const uint8_t *&data = sound ? c->button.soundData : c->button.cxformData;
  // The first tag of either sort stands for a button; a later one of the same sort is ignored.
  if (data != nullptr) return;
  data = At(t.reader);
  (sound ? c->button.soundEnd : c->button.cxformEnd) = TagEndOf(t.reader);
}

void DefineFont(Timeline &t) {
  Character *c = Define(t, kCharacterFont);
  if (c == nullptr) return;
  c->font = {};
  if (t.reader.tagCode == kTagDefineFont2) {
    c->font.flags = ReadU16(t.reader);
    SkipBytes(t.reader, ReadU8(t.reader));
    c->font.glyphCount = ReadU16(t.reader);
  }
  c->data = At(t.reader);
}

void DefineSound(Timeline &t) {
  Character *c = Define(t, kCharacterSound);
  if (c == nullptr) return;
  c->sound.format = ReadU8(t.reader);
  c->sound.samples = static_cast<int32_t>(ReadU32(t.reader));
  c->sound.data = c->data = At(t.reader);
  c->sound.end = c->end;
  uint8_t compression = SoundCompression(static_cast<uint8_t>(c->sound.format));
  if (compression != kSoundUncompressed && compression != kSoundAdpcm) {
    // The format follows the id in the tag, so the record is made first and withdrawn when the
    // compression is neither of the two accepted. The id is then free again, and c must not be
    // used after this.
    RemoveCharacter(*t.rootMovie, c->id);
  }
}

void DefineSprite(Timeline &t) {
  Character *c = Define(t, kCharacterSprite);
  if (c == nullptr) return;
  c->sprite.frameCount = ReadU16(t.reader);
  // What is left of the tag after the frame count is the sprite's own run of tags;
  // StartSpriteTimeline reads it with positions counted from 0.
  c->sprite.length = ReaderEnd(t.reader) - t.reader.position;
  c->data = At(t.reader);
}

void StartSound(Timeline &t) {
  Character *c = FindCharacter(*t.rootMovie, ReadU16(t.reader));
  if (c == nullptr || c->kind != kCharacterSound) return;
  CALL_HOOK(t, startSound, t, *c, t.reader);
}

PlaceParameters NewPlacement(uint16_t depth) {
  PlaceParameters p{};
  p.depth = depth;
  p.matrix = kIdentityMatrix;
  p.cxform = kIdentityCxform;
  return p;
}

void PlaceObject(Timeline &t) {
  TagReader &r = t.reader;
  Character *c = FindCharacter(*t.rootMovie, ReadU16(r));
  PlaceParameters p = NewPlacement(ReadU16(r));
  if (c == nullptr) return;
  p.flags = kPlaceCharacter | kPlaceMatrix | kPlaceCxform;
  p.character = c;
  p.matrix = ReadMatrix(r);
  AlignBits(r);
  // The colour transform is optional and no flag announces it; bytes left in the tag do. The
  // matrix ends in bit fields, so the reader is aligned before the positions are compared.
  if (r.position < ReaderEnd(r)) p.cxform = ReadCxform(r, false);
  CALL_HOOK(t, placeObject, t, p);
}

void PlaceObject2(Timeline &t) {
  TagReader &r = t.reader;
  uint8_t flags = ReadU8(r);
  PlaceParameters p = NewPlacement(ReadU16(r));
  // The fields below follow one another in the tag in this order, each present when its flag is
  // set, so the reads have to keep both the order and the conditions.
  p.flags = flags;
  if (flags & kPlaceCharacter) {
    p.character = FindCharacter(*t.rootMovie, ReadU16(r));
    if (p.character == nullptr) return;
  }
  if (flags & kPlaceMatrix) p.matrix = ReadMatrix(r);
  if (flags & kPlaceCxform) p.cxform = ReadCxform(r, true);
  if (flags & kPlaceRatio) p.ratio = ReadU16(r);
  if (flags & kPlaceName) {
    AlignBits(r);
    // name points into the movie's buffer, not at a copy. Without a zero before the tag's end it
    // is not terminated, and nameEnd alone bounds it. With one, the skip takes the zero too: "abc"
    // moves on by 4.
    p.name = reinterpret_cast<const char *>(At(r));
    p.nameEnd = reinterpret_cast<const char *>(TagEndOf(r));
    const void *zero = std::memchr(p.name, 0, p.nameEnd - p.name);
    SkipBytes(r, zero != nullptr ? static_cast<const char *>(zero) - p.name + 1
                                 : p.nameEnd - p.name);
  }
  if (flags & kPlaceClipDepth) p.clipDepth = ReadU16(r);
  // The move flag decides, even when the tag names a character as well.
  if (flags & kPlaceMove) {
    CALL_HOOK(t, modifyObject, t, p);
  } else {
    CALL_HOOK(t, placeObject, t, p);
  }
}

void RemoveObject(Timeline &t) {
  if (t.reader.tagCode == kTagRemoveObject) ReadU16(t.reader);
  CALL_HOOK(t, removeObject, t, ReadU16(t.reader));
}

bool InUse(Timeline &t, const Character &c) {
  const MovieHooks *h = HooksOf(t);
  return h != nullptr && h->characterInUse != nullptr && h->characterInUse(h->context, t, c);
}

// Destroys the freed characters that nothing on the stage shows any more.
void SweepFreedCharacters(Timeline &t) {
  MoviePlayer &m = *t.rootMovie;
  // link holds the address of the pointer to the current record, so the head and later records
  // come off in the same way; it advances when a record is kept.
  for (Character **link = &m.freedCharacters; *link != nullptr;) {
    Character *c = *link;
    if (InUse(t, *c)) {
      link = &c->next;
    } else {
      *link = c->next;
      DestroyCharacter(m, c);
    }
  }
}

// The record leaves the dictionary at once; one that the stage still shows
// (a placed shape, a button, a sprite, a bitmap in a fill) is destroyed
// only when nothing does.  The level's root record is the player's own: a
// file that names its id cannot free it from under the placed root object.
void FreeCharacter(Timeline &t) {
  uint16_t id = ReadU16(t.reader);
  if (id == kLevelRootId) return;
  MoviePlayer &m = *t.rootMovie;
  Character *c = UnlinkCharacter(m, id);
  SweepFreedCharacters(t);
  if (c == nullptr) return;
  if (InUse(t, *c)) {
    c->next = m.freedCharacters;
    m.freedCharacters = c;
  } else {
    DestroyCharacter(m, c);
  }
}

void JpegTables(Timeline &t) {
  MoviePlayer &m = *t.rootMovie;
  const MovieHooks *h = m.hooks;
  if (m.jpegTables != nullptr || h == nullptr || h->createJpegTables == nullptr) return;
  m.jpegTables = h->createJpegTables(h->context, At(t.reader), ReaderEnd(t.reader) - t.reader.position);
}

void SoundStreamHead(Timeline &t) {
  ReadU8(t.reader);
  t.stream.sound.format = ReadU8(t.reader);
  t.stream.sound.samples = ReadU16(t.reader);
}

bool StreamPlayable(const Timeline &t) {
  uint8_t compression = SoundCompression(static_cast<uint8_t>(t.stream.sound.format));
  return compression == kSoundUncompressed || compression == kSoundAdpcm;
}

// Opens the stream with the block at position, read in the frame after
// frame.
void OpenStreamAt(Timeline &t, int32_t position, int16_t frame) {
  if (!StreamPlayable(t)) return;
  // The stream's state is set before the hook runs, so that a refill made from inside it would
  // start at the right tag. If the hook gives no channel, the next block met while running tries
  // again.
  t.stream.ended = false;
  t.stream.frame = frame;
  t.stream.scanPosition = position;
  const MovieHooks *h = HooksOf(t);
  if (h == nullptr || h->openStream == nullptr) return;
  t.stream.channel = h->openStream(h->context, t);
}

// A stopped timeline keeps its frame's first block for when it runs
// again (one kept for another frame, before a rewind, is dropped).
void StartStream(Timeline &t) {
  if (!t.stopped) {
    OpenStreamAt(t, t.reader.tagStart, t.currentFrame);
  } else if (t.stream.pendingBlock < 0 || t.stream.pendingFrame != t.currentFrame) {
    t.stream.pendingBlock = t.reader.tagStart;
    t.stream.pendingFrame = t.currentFrame;
  }
}

// A kept block belongs to the frame its ShowFrame shows, and to no later one.
void RunShowFrame(Timeline &t) {
  // A block kept while currentFrame is 4 has pendingFrame 4 and outlives the ShowFrame that makes
  // it 5; the next ShowFrame compares 4 with 5 and drops it.
  if (t.stream.pendingFrame != t.currentFrame) t.stream.pendingBlock = -1;
  ++t.currentFrame;
}

void RunTag(Timeline &t) {
  switch (t.reader.tagCode) {
    case kTagEnd: t.endReached = true; break;
    case kTagShowFrame: RunShowFrame(t); break;
    case kTagDefineShape:
    case kTagDefineShape2:
    case kTagDefineShape3: DefineWithBounds(t, kCharacterShape); break;
    case kTagDefineMorphShape: DefineMorphShape(t); break;
    case kTagFreeCharacter: FreeCharacter(t); break;
    case kTagPlaceObject: PlaceObject(t); break;
    case kTagPlaceObject2: PlaceObject2(t); break;
    case kTagRemoveObject:
    case kTagRemoveObject2: RemoveObject(t); break;
    case kTagDefineBits:
    case kTagDefineBitsLossless:
    case kTagDefineBitsJPEG2:
    case kTagDefineBitsJPEG3:
    case kTagDefineBitsLossless2: DefineBitmap(t); break;
    case kTagJPEGTables: JpegTables(t); break;
    case kTagDefineButton:
    case kTagDefineButton2: DefineButton(t); break;
    case kTagDefineButtonSound: AttachButtonData(t, true); break;
    case kTagDefineButtonCxform: AttachButtonData(t, false); break;
    case kTagSetBackgroundColor: CALL_HOOK(t, setBackground, t, ReadPackedRGB(t.reader, false)); break;
    case kTagDefineFont:
    case kTagDefineFont2: DefineFont(t); break;
    case kTagDefineText:
    case kTagDefineText2: DefineWithBounds(t, kCharacterText); break;
    case kTagDoAction:
      // Frames passed over by a seek queue no actions, though their placements still take effect.
      if (!t.seeking) CALL_HOOK(t, queueActions, t, At(t.reader), TagEndOf(t.reader));
      break;
    case kTagDefineSound: DefineSound(t); break;
    case kTagStartSound:
      // While a stream is open, StreamStep starts the sounds it meets, so starting them here too
      // would ask for them twice.
      if (t.stream.channel == nullptr && !t.seeking) StartSound(t);
      break;
    case kTagSoundStreamHead:
    case kTagSoundStreamHead2: SoundStreamHead(t); break;
    case kTagSoundStreamBlock:
      if (t.stream.channel == nullptr && !t.seeking) StartStream(t);
      break;
    case kTagDefineSprite: DefineSprite(t); break;
    default: break;  // FrameLabel, DefineFontInfo and the tags the player skips
  }
}

// The letters a-z fold to upper case, nothing else.
char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// LabelEquals over a label inside a tag, which ends at its zero or at the
// tag end.
bool TagLabelEquals(const uint8_t *text, const uint8_t *end, const char *label) {
  for (; text < end && *text != 0; ++text, ++label) {
    if (*label == '\0' || FoldCase(static_cast<char>(*text)) != FoldCase(*label)) return false;
  }
  return *label == '\0';
}

}  // namespace

// Movie lifetime.

void InitMovie(MoviePlayer &movie, const MovieHooks *hooks) {
  InitTimeline(movie);
  BlockPoolInit(sizeof(Character), kCharactersPerChunk, false, kCharacterPoolTag,
                movie.characterPool);
  // InitTimeline has just cleared rootMovie, and the hooks are found through it, so it is set
  // after that call and before ResetMovie.
  movie.rootMovie = &movie;
  std::fill(std::begin(movie.buckets), std::end(movie.buckets), nullptr);
  movie.freedCharacters = nullptr;
  movie.buffer = nullptr;
  movie.frame = kDefaultFrame;
  movie.frameRate = 0;
  movie.framePeriod = 0;
  movie.version = 0;
  movie.jpegTables = nullptr;
  movie.instance = nullptr;
  movie.stream = nullptr;
  movie.nextLevel = nullptr;
  movie.hooks = hooks;
  // ResetMovie tests or walks the pointers set above, so they must hold null by now and not
  // leftover memory.
  ResetMovie(movie);
}

void ResetMovie(MoviePlayer &movie) {
  if (movie.stream != nullptr) {
    CALL_HOOK(movie, detachStream, movie);
    movie.stream = nullptr;
  }
  // The stage is told to let go of the level's root before the characters are destroyed.
  if (movie.object != nullptr) CALL_HOOK(movie, removeLevelRoot, movie);
  movie.object = nullptr;
  DestroyAllCharacters(movie);
  movie.reader.position = movie.firstTagPosition;
  movie.currentFrame = -1;
  movie.endReached = false;
  if (movie.jpegTables != nullptr) CALL_HOOK(movie, destroyJpegTables, movie.jpegTables);
  movie.jpegTables = nullptr;
  // The characters hold pointers into the buffer, so it is freed after they are gone.
  MemFree(movie.buffer);
  movie.buffer = nullptr;
  ResetTimeline(movie);
  movie.headerParsed = false;
  movie.headerCollected = 0;
  // A negative length sends LoadData back to collecting a file header, which makes the movie ready
  // for another file.
  movie.fileLength = -1;
  movie.framesLoaded = -1;
  movie.scanPosition = 0;
}

void DestroyMovie(MoviePlayer &movie) {
  ResetMovie(movie);
  BlockPoolDestroy(movie.characterPool);
  ReleaseTimeline(movie);
}

void LoadData(MoviePlayer &movie, const uint8_t *bytes, int32_t count) {
  if (movie.error != 0 || count <= 0) return;
  if (movie.fileLength < 0 && !CollectFileHeader(movie, bytes, count)) return;
  if (movie.buffer == nullptr) return;
  int32_t n = std::min(count, movie.fileLength - movie.limit);
  std::memcpy(movie.buffer + movie.limit, bytes, n);
  movie.limit += n;
  if (!movie.headerParsed) ParseMovieHeader(movie);
  // This is a second test and not an else, because the chunk that completes the header may already
  // hold whole frames behind it.
  if (movie.headerParsed) CountLoadedFrames(movie);
  CALL_HOOK(movie, dataArrived, movie);
}

bool MovieComplete(const MoviePlayer &movie) {
  return movie.buffer != nullptr && movie.limit >= movie.fileLength;
}

bool FrameLoaded(const MoviePlayer &movie, int16_t n) { return movie.framesLoaded >= n; }

// Timeline control.

void InitTimeline(Timeline &t) {
  t.reader = {};
  t.displayList = nullptr;
  t.object = nullptr;
  t.depth = 0;
  t.rootMovie = nullptr;
  t.nextTimeline = nullptr;
  t.firstTagPosition = 0;
  t.stream = {};
  t.stream.waiting = true;
  ResetTimeline(t);
}

void ResetTimeline(Timeline &t) {
  t.currentFrame = -1;
  t.endReached = false;
  t.seeking = false;
  t.limit = 0;
  t.reader.position = 0;
  t.reader.buffer = nullptr;
  t.reader.extent = 0;
  // stopped and playing are separate: playing lets AdvanceFrame run, while stopped makes
  // StartStream keep a sound block instead of opening it, until TimelineResume clears the flag.
  t.stopped = true;
  StopStream(t);
  t.stream.pendingBlock = -1;
  t.frameCount = 0;
  t.error = 0;
  t.playing = true;
  t.loop = true;
}

void ReleaseTimeline(Timeline &t) {
  if (t.displayList == nullptr) return;
  CALL_HOOK(t, cancelTimeline, t);
  t.displayList = nullptr;
}

void StartSpriteTimeline(Timeline &t, MoviePlayer &movie, const Character &sprite,
                         uint16_t depth, void *object) {
  t.rootMovie = &movie;
  t.depth = depth;
  t.object = object;
  ReaderInit(t.reader, sprite.data, 0, sprite.sprite.length);
  t.limit = sprite.sprite.length;
  t.firstTagPosition = 0;
  t.frameCount = sprite.sprite.frameCount;
}

int DispatchTag(Timeline &t) {
  if (t.endReached) return kTagEndReached;
  if (NextTag(t.reader, t.limit) == kTagIncomplete) return kTagWaiting;
  RunTag(t);
  // The reader goes to the tag's end whatever the handler consumed, so handlers may return early
  // or leave fields unread.
  t.reader.position = t.reader.tagEnd;
  return t.error;
}

// A ShowFrame raises currentFrame by one, so from -1 a single one reaches frame 0. When the data
// runs out kTagWaiting comes back, and a later call goes on from where this one stopped.
int RunToFrame(Timeline &t, int16_t n) {
  int result = kTagDone;
  while (t.currentFrame < n && result == kTagDone) result = DispatchTag(t);
  return result;
}

namespace {

// A level's root object, made when the level first seeks.
bool PlaceLevelRoot(Timeline &t) {
  const MovieHooks *h = HooksOf(t);
  if (h == nullptr || h->placeLevelRoot == nullptr) return true;
  MoviePlayer &m = *t.rootMovie;
  Character *root = FindCharacter(m, kLevelRootId);
  if (root == nullptr) {
    root = NewCharacter(m, kLevelRootId);
    if (root == nullptr) return false;
    root->kind = kCharacterLevelRoot;
  }
  t.object = h->placeLevelRoot(h->context, t, *root);
  return t.object != nullptr;
}

void ReplayBefore(Timeline &t, int16_t n) {
  t.seeking = true;
  // Frame n itself is left for the caller to run with seeking off, so that its actions and sounds
  // take effect: a jump from 2 to 5 runs 3 and 4 quietly and 5 in full.
  RunToFrame(t, static_cast<int16_t>(n - 1));
  t.seeking = false;
}

}  // namespace

int SeekFrame(Timeline &t, int16_t n, bool jump) {
  if (t.error != 0) return t.error;
  if (!t.rootMovie->headerParsed) return kTagWaiting;
  if (t.object == nullptr && IsMovie(t) && !PlaceLevelRoot(t)) {
    t.error = kMovieNoMemory;
    return t.error;
  }
  // Tags that have run cannot be undone, so going back starts again at the first tag, with the
  // child hooks called before and after the replay. A jump to the current frame runs nothing.
  if (jump && n < t.currentFrame) {
    t.reader.position = t.firstTagPosition;
    t.currentFrame = -1;
    t.endReached = false;
    CALL_HOOK(t, detachChildren, t);
    ReplayBefore(t, n);
    int result = RunToFrame(t, n);
    CALL_HOOK(t, reconcileChildren, t);
    return result;
  }
  if (jump) ReplayBefore(t, n);
  return RunToFrame(t, n);
}

int AdvanceFrame(Timeline &t) {
  if (!t.playing) return 0;
  int32_t step = 1;
  if (t.stream.channel != nullptr) {
    const MovieHooks *h = HooksOf(t);
    int32_t channelFrame = h != nullptr && h->streamFrame != nullptr
                               ? h->streamFrame(h->context, t.stream.channel)
                               : -1;
    if (channelFrame < 0) {
      StopStream(t);
    } else if (channelFrame == t.currentFrame) {
      // Timeline and sound agree, so the timeline waits, unless the stream has met its end tag;
      // then it steps on by one.
      if (!t.stream.ended) return 0;
    } else {
      // The timeline follows the sound. With the sound at 12 and the timeline at 9, three frames
      // run; with the sound behind, the target lies below currentFrame and SeekFrame, not asked to
      // jump, runs nothing.
      step = channelFrame - t.currentFrame;
    }
  }
  int32_t target = t.currentFrame + step;
  // A movie may still be arriving, so its target is held to the frames loaded, but not below 0. A
  // sprite's tags are all present and need no such bound.
  if (IsMovie(t)) target = std::max<int32_t>(0, std::min<int32_t>(target, t.rootMovie->framesLoaded));
  int result = SeekFrame(t, static_cast<int16_t>(std::clamp<int32_t>(target, -1, INT16_MAX)), false);
  if (result == kTagWaiting) return result;
  if (result >= 0 && result != kTagEndReached) return result;
  if (result == kTagEndReached) {
    StopStream(t);
    // At frame 0 the timeline has shown a single frame, so it stops rather than looping on it.
    if (t.loop && t.currentFrame != 0) return SeekFrame(t, 0, true);
  }
  t.stopped = true;
  t.playing = false;
  return result;
}

void TimelinePlay(Timeline &t, bool rewindAtEnd) {
  // TimelineGoto stops the timeline, so playing has to be set after it. Frames count from 0: with
  // a frameCount of 10 the rewind happens from frame 9 on.
  if (rewindAtEnd && !t.loop && t.currentFrame >= t.frameCount - 1) TimelineGoto(t, 0);
  t.playing = true;
  TimelineResume(t);
}

void TimelineStop(Timeline &t) {
  t.playing = false;
  StopStream(t);
  t.stopped = true;
}

void TimelineResume(Timeline &t) {
  t.stopped = false;
  int32_t block = t.stream.pendingBlock;
  t.stream.pendingBlock = -1;
  // A block kept while currentFrame was 4 belongs to the frame then shown as 5, hence the + 1. If
  // the timeline has moved elsewhere the block is lost, as pendingBlock is already cleared.
  if (block < 0 || t.stream.channel != nullptr || t.currentFrame != t.stream.pendingFrame + 1) return;
  OpenStreamAt(t, block, t.stream.pendingFrame);
}

void TimelineGoto(Timeline &t, int16_t n) {
  // Stopping first closes the old stream and makes StartStream keep a block met in frame n, for
  // TimelineResume to open.
  TimelineStop(t);
  SeekFrame(t, std::max<int16_t>(n, 0), true);
}

int16_t FindLabel(Timeline &t, const char *label) {
  if (t.reader.buffer == nullptr) return -1;
  // The search moves a copy of the reader, so the timeline keeps its place. The ShowFrames before
  // a label give its frame, counted from 0. A label not loaded yet gives -1, and labels inside a
  // sprite's tag are passed over with it.
  TagReader r = t.reader;
  r.position = t.firstTagPosition;
  int16_t frames = 0;
  while (NextTag(r, t.limit) != kTagIncomplete && r.tagCode != kTagEnd) {
    if (r.tagCode == kTagShowFrame) ++frames;
    if (r.tagCode == kTagFrameLabel && TagLabelEquals(At(r), TagEndOf(r), label)) return frames;
    r.position = r.tagEnd;
  }
  return -1;
}

void StopStream(Timeline &t) {
  if (t.stream.channel != nullptr) {
    CALL_HOOK(t, closeStream, t.stream.channel);
    t.stream.channel = nullptr;
  }
  // A movie may still be loading, so its next stream waits for the lead StreamRefill asks for; a
  // sprite's data is whole.
  t.stream.waiting = IsMovie(t);
}

namespace {

// One step of the stream's scan: -1 to go on, else the refill's answer.
int StreamStep(Timeline &t) {
  TagReader &r = t.reader;
  if (NextTag(r, t.limit) == kTagIncomplete) {
    t.stream.waiting = true;
    return MovieComplete(*t.rootMovie) ? 1 : 0;
  }
  t.stream.scanPosition = r.tagEnd;
  switch (r.tagCode) {
    case kTagEnd: t.stream.ended = true; return 1;
    case kTagShowFrame: ++t.stream.frame; return 1;
    // The scan can run ahead of the timeline, so a sound is defined here for a StartSound that
    // follows. When the timeline reaches the same tag, Define finds the id taken and leaves the
    // record alone.
    case kTagDefineSound: DefineSound(t); break;
    case kTagStartSound: StartSound(t); break;
    case kTagSoundStreamBlock: {
      bool adpcm = SoundCompression(static_cast<uint8_t>(t.stream.sound.format)) == kSoundAdpcm;
      CALL_HOOK(t, streamBlock, t.stream.channel, At(r), TagEndOf(r), t.stream.sound.samples, adpcm);
      break;
    }
    default: break;
  }
  return -1;
}

}  // namespace

bool StreamRefill(Timeline &t) {
  if (t.stream.ended) return false;
  if (t.stream.waiting) {
    if (t.rootMovie->framesLoaded < t.stream.frame + kStreamLead) return false;
    t.stream.waiting = false;
  }
  // The tag handlers read through t.reader, so the scan borrows it and puts the timeline's place
  // back afterwards.
  TagReader saved = t.reader;
  t.reader.position = t.stream.scanPosition;
  int answer;
  do {
    answer = StreamStep(t);
    t.reader.position = t.stream.scanPosition;
  } while (answer < 0);
  t.reader = saved;
  return answer != 0;
}

// Dictionary.

Character *FindCharacter(MoviePlayer &movie, uint16_t id) {
  for (Character *c = movie.buckets[id & (kDictionaryBuckets - 1)]; c != nullptr; c = c->next) {
    if (c->id == id) return c;
  }
  return nullptr;
}

Character *NewCharacter(MoviePlayer &movie, uint16_t id) {
  if (FindCharacter(movie, id) != nullptr) return nullptr;
  auto *c = static_cast<Character *>(BlockPoolAlloc(movie.characterPool));
  if (c == nullptr) return nullptr;
  // The clearing leaves the pointers null. The bounds are set apart from it, because four zeros
  // are a rectangle holding the point (0, 0), not an empty one.
  std::memset(static_cast<void *>(c), 0, sizeof *c);
  Character *&head = movie.buckets[id & (kDictionaryBuckets - 1)];
  c->next = head;
  c->owner = &movie;
  c->id = id;
  RectSetEmpty(c->bounds);
  head = c;
  return c;
}

Character *UnlinkCharacter(MoviePlayer &movie, uint16_t id) {
  for (Character **link = &movie.buckets[id & (kDictionaryBuckets - 1)]; *link != nullptr;
       link = &(*link)->next) {
    Character *c = *link;
    if (c->id == id) {
      *link = c->next;
      c->next = nullptr;
      return c;
    }
  }
  return nullptr;
}

void RemoveCharacter(MoviePlayer &movie, uint16_t id) {
  if (Character *c = UnlinkCharacter(movie, id)) DestroyCharacter(movie, c);
}

// Text matching.

const char *MatchPrefixNoCase(const char *text, const char *prefix) {
  for (; *prefix != '\0'; ++text, ++prefix) {
    // A text shorter than the prefix fails here, its zero differing from the prefix's character,
    // so nothing beyond its end is read. The text "Level12" with the prefix "LEVEL" returns a
    // pointer to "12".
    if (FoldCase(*text) != FoldCase(*prefix)) return nullptr;
  }
  return text;
}

bool LabelEquals(const char *text, const char *label) {
  const char *rest = MatchPrefixNoCase(text, label);
  return rest != nullptr && *rest == '\0';
}

}  // namespace vp
