/*
 * vpmovie.h: one loaded movie (MoviePlayer), the clips that play it
 * (Timeline) and the dictionary of its definitions (Character).
 *
 * A movie takes its stream's bytes into one buffer that holds the whole
 * file, sized by the length in the 8-byte header; the movie header is read
 * once every field of it has arrived, and the frames loaded are counted as
 * ShowFrame tags complete.  A Timeline runs a tag stream frame by frame:
 * a movie's own timeline runs the file, a sprite's timeline the sprite's
 * tag stream inside it.  Definitions go into the movie's dictionary;
 * placements, actions and sounds go to the hooks the display list, the
 * action queue and the sound output install (MovieHooks), so this module
 * works before and without them.
 *
 * Invariants: no read goes past the bytes present (a tag is acted on only
 * when it lies wholly below the limit; an incomplete tag leaves the position
 * at its header, to be read again when more has arrived); characters point
 * into the buffer and are destroyed before it is freed, and never while a
 * display object or a fill still uses them; a movie with an
 * error (-1 bad header, -2 no memory) takes no more data until ResetMovie.
 * Jumps replay the frames passed over with the seeking flag set, so only
 * the target frame's actions and sounds run.
 */
#ifndef VECPLAY_VPMOVIE_H
#define VECPLAY_VPMOVIE_H

#include <cstdint>

#include "vpcolor.h"
#include "vpgeom.h"
#include "vppool.h"
#include "vptag.h"

namespace vp {

struct MoviePlayer;
struct Timeline;

// Character kinds.
enum CharacterKind : uint8_t {
  kCharacterShape = 0,
  kCharacterBitmap = 1,
  kCharacterButton = 2,
  kCharacterFont = 3,
  kCharacterText = 4,
  kCharacterSound = 5,
  kCharacterSprite = 6,
  kCharacterMorphShape = 7,
  kCharacterLevelRoot = 98,  // the placeholder character of a level's root object
};

// The id of the level root character in every movie's dictionary.
constexpr uint16_t kLevelRootId = 0xFFFE;
constexpr int kDictionaryBuckets = 128;
constexpr uint16_t kCharactersPerChunk = 32;

// Errors of a movie (and of the timelines that report them).
constexpr int16_t kMovieBadHeader = -1;
constexpr int16_t kMovieNoMemory = -2;

// DispatchTag's and SeekFrame's answers beside the errors.
constexpr int kTagDone = 0;
constexpr int kTagWaiting = 1;  // the next tag has not arrived whole
constexpr int kTagEndReached = 2;

// Frames loaded once the whole file is present.
constexpr int16_t kAllFramesLoaded = 16000;
// The frame rectangle until the header is read, in twips.
constexpr FixedRect kDefaultFrame{0, 1440, 0, 1440};
// A frame rate of 0 has no period: such a movie ticks as at 12 frames a
// second.
constexpr int32_t kZeroRatePeriod = 83;
// A streamed sound that has caught up with the download waits for this
// many frames beyond it before it is refilled again.
constexpr int16_t kStreamLead = 30;

// A sound's definition: where its samples are and how they are coded.
struct SoundDefinition {
  uint16_t format;       // the sound format byte (vprecord.h)
  int32_t samples;       // sample count (a stream: samples per block)
  const uint8_t *data;   // inside the file buffer
  const uint8_t *end;    // the end of the tag that holds the data
};

struct Character {
  Character *next;      // bucket chain
  MoviePlayer *owner;   // the movie that defined it
  uint16_t id;
  uint8_t kind;         // CharacterKind
  uint8_t tagCode;      // low byte of the defining tag's code (DefineShape from DefineShape3, ...)
  const uint8_t *data;  // into the buffer: what the defining tag's readers start at
  const uint8_t *end;   // the end of the defining tag, which no reader of data passes
  FixedRect bounds;     // empty when unset
  union {
    struct {
      const uint8_t *soundData;   // DefineButtonSound body after the id, or null
      const uint8_t *soundEnd;
      const uint8_t *cxformData;  // DefineButtonCxform body after the id, or null
      const uint8_t *cxformEnd;
      uint8_t trackAsMenu;
    } button;
    struct {
      uint16_t glyphCount;
      uint16_t flags;  // flags byte | language byte << 8
    } font;
    SoundDefinition sound;
    struct {
      uint16_t frameCount;
      int32_t length;  // bytes of the sprite's tag stream
    } sprite;
    FixedRect endBounds;  // morph shapes
    void *bitmapImage;    // bitmaps: decoded on first use, freed by the release hook
  };
};

// The fields of a placement: PlaceObject2's flag byte says which were
// given; a PlaceObject gives character, matrix and colour transform.
constexpr uint8_t kPlaceMove = 0x01;
constexpr uint8_t kPlaceCharacter = 0x02;
constexpr uint8_t kPlaceMatrix = 0x04;
constexpr uint8_t kPlaceCxform = 0x08;
constexpr uint8_t kPlaceRatio = 0x10;
constexpr uint8_t kPlaceName = 0x20;
constexpr uint8_t kPlaceClipDepth = 0x40;

struct PlaceParameters {
  uint8_t flags;
  Character *character;  // null when not given
  uint16_t depth;
  FixedMatrix matrix;    // identity when not given
  ColorTransform cxform;
  uint16_t ratio;
  uint16_t clipDepth;
  const char *name;      // inside the tag, or null
  const char *nameEnd;   // the tag end, which the name does not pass
};

// A streamed sound's channel, owned by the sound output.
struct StreamChannel;

// What the other parts of the player do for a movie.  Every hook may be
// null (nothing is done; a placement that needs an object then fails).
struct MovieHooks {
  void *context;
  // The display list.
  bool (*placeObject)(void *context, Timeline &t, const PlaceParameters &place);
  void (*modifyObject)(void *context, Timeline &t, const PlaceParameters &place);
  void (*removeObject)(void *context, Timeline &t, uint16_t depth);
  void (*setBackground)(void *context, Timeline &t, uint32_t rgb);  // at priority 1
  // The level's root object for the level root character, or null.
  void *(*placeLevelRoot)(void *context, Timeline &t, Character &root);
  void (*removeLevelRoot)(void *context, MoviePlayer &movie);
  void (*detachChildren)(void *context, Timeline &t);
  void (*reconcileChildren)(void *context, Timeline &t);
  void (*cancelTimeline)(void *context, Timeline &t);
  // The action queue.
  void (*queueActions)(void *context, Timeline &t, const uint8_t *actions, const uint8_t *end);
  // The sound output.  startSound reads the SOUNDINFO at the reader.
  void (*startSound)(void *context, Timeline &t, Character &sound, TagReader &info);
  // A started channel for the timeline's stream, with one reference, or null.
  StreamChannel *(*openStream)(void *context, Timeline &t);
  // The frame the channel has played up to, or -1 when it is no longer alive.
  int32_t (*streamFrame)(void *context, StreamChannel *channel);
  void (*closeStream)(void *context, StreamChannel *channel);
  // The next block of a stream; resetDecoder for ADPCM blocks.
  void (*streamBlock)(void *context, StreamChannel *channel, const uint8_t *data,
                      const uint8_t *end, int32_t samplesPerBlock, bool resetDecoder);
  // Releases what a character holds beside its record (bitmap images, the
  // channels of a sound) before it is destroyed.
  void (*releaseCharacter)(void *context, Character &c);
  // Whether something on the timeline's stage still shows the character
  // (an object of it, a fill of its image): a FreeCharacter then keeps the
  // record until nothing does.
  bool (*characterInUse)(void *context, Timeline &t, const Character &c);
  // The JPEG tables decoder over a JPEGTables body.
  void *(*createJpegTables)(void *context, const uint8_t *data, int32_t length);
  void (*destroyJpegTables)(void *context, void *decoder);
  // Called after each block of data (the instance starts playing here).
  void (*dataArrived)(void *context, MoviePlayer &movie);
  // A stream feeds this movie no more (ResetMovie).
  void (*detachStream)(void *context, MoviePlayer &movie);
};

// The streamed sound of a timeline.
struct StreamState {
  bool waiting;           // refills wait until frames beyond the stream have loaded
  bool ended;             // the stream's End has been read
  SoundDefinition sound;  // from SoundStreamHead
  StreamChannel *channel; // null when no stream plays
  int16_t frame;          // the frame of the block the stream read last
  int32_t scanPosition;   // where the stream's next block is looked for
  // A block of the frame shown, passed over while the timeline was
  // stopped (frame 0 shows before playback starts): where it lies, or -1,
  // and the frame before it; the stream starts there when the timeline
  // runs again.
  int32_t pendingBlock;
  int16_t pendingFrame;
};

struct Timeline {
  TagReader reader;         // over the clip's tag stream
  MoviePlayer *rootMovie;   // whose file and dictionary the clip uses (a movie: itself)
  Timeline *nextTimeline;   // the display list's list of timelines
  int32_t firstTagPosition;
  int32_t limit;            // bytes present: received so far, or a sprite's stream length
  bool endReached;
  int16_t currentFrame;     // the last frame whose ShowFrame ran; -1 before the first
  bool seeking;             // replaying frames before a jump target
  bool playing;
  bool loop;
  uint16_t frameCount;
  int16_t error;            // 0, kMovieBadHeader or kMovieNoMemory
  uint16_t depth;           // a movie's level, a sprite's object depth
  void *displayList;
  void *object;             // what shows the clip
  bool stopped;
  StreamState stream;
};

struct MoviePlayer : Timeline {
  uint8_t *buffer;          // MemAlloc block of exactly the file length
  int32_t fileLength;       // -1 until the 8-byte header is complete
  uint8_t headerCollected;  // 0..8
  uint8_t header[kFileHeaderSize];
  bool headerParsed;
  int16_t framesLoaded;     // ShowFrame tags complete; -1 after a reset
  int32_t scanPosition;     // where the frames-loaded scan goes on
  FixedRect frame;
  int32_t frameRate;        // 16.16 frames a second
  int32_t framePeriod;      // milliseconds
  uint16_t version;
  void *jpegTables;
  void *instance;           // the player instance
  void *stream;             // the plug-in stream that feeds the movie
  MoviePlayer *nextLevel;
  const MovieHooks *hooks;  // null: nothing is placed, queued or played
  BlockPool characterPool;
  Character *buckets[kDictionaryBuckets];
  // Characters the file freed while the stage still showed them, out of
  // the dictionary (their ids may be defined again), by next; destroyed
  // once nothing shows them, at the latest when the movie is reset.
  Character *freedCharacters;
};

// Movie lifetime.
void InitMovie(MoviePlayer &movie, const MovieHooks *hooks);
void ResetMovie(MoviePlayer &movie);
void DestroyMovie(MoviePlayer &movie);
void LoadData(MoviePlayer &movie, const uint8_t *bytes, int32_t count);
bool MovieComplete(const MoviePlayer &movie);
bool FrameLoaded(const MoviePlayer &movie, int16_t n);

// Timeline control.
void InitTimeline(Timeline &t);
void ResetTimeline(Timeline &t);
void ReleaseTimeline(Timeline &t);
// Points a reset timeline at a sprite's tag stream.
void StartSpriteTimeline(Timeline &t, MoviePlayer &movie, const Character &sprite,
                         uint16_t depth, void *object);
int DispatchTag(Timeline &t);
int RunToFrame(Timeline &t, int16_t n);
int SeekFrame(Timeline &t, int16_t n, bool jump);
int AdvanceFrame(Timeline &t);
void TimelinePlay(Timeline &t, bool rewindAtEnd);
void TimelineStop(Timeline &t);
// A stopped timeline runs again (the frame timer started, or Play): a
// stream block of the frame it shows, passed over while it was stopped,
// starts its stream.
void TimelineResume(Timeline &t);
void TimelineGoto(Timeline &t, int16_t n);
int16_t FindLabel(Timeline &t, const char *label);
void StopStream(Timeline &t);
// The channel asks for the stream's next block: true when one was given.
bool StreamRefill(Timeline &t);

// Dictionary.
Character *FindCharacter(MoviePlayer &movie, uint16_t id);
Character *NewCharacter(MoviePlayer &movie, uint16_t id);
// Takes the record out of the dictionary and gives it, or null.
Character *UnlinkCharacter(MoviePlayer &movie, uint16_t id);
void RemoveCharacter(MoviePlayer &movie, uint16_t id);

// Text matching: only the letters a-z fold (to upper case).  The rest of
// text after the whole prefix matched, else null.
const char *MatchPrefixNoCase(const char *text, const char *prefix);
bool LabelEquals(const char *text, const char *label);

}  // namespace vp

#endif
