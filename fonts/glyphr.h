/*
 * glyphr.h: GLYPHR16's private interface: its heap, its classes, the
 * producer's records and the calls it makes of the broker's objects.
 *
 * Objects are zero-filled global blocks headed by DlmObject; only the
 * library frees them (FINALIZE).  A class is its table, identifier, size
 * and clean-up; the factories make objects of any class alike.
 */
#ifndef GLYPHR_H
#define GLYPHR_H

#include "fontdlm/dlm.h"
#include "fontkit/fontkit.h"

#include <stdint.h>

namespace gl {

// ---- glmodel.cpp: the heap, the classes and the object model ----

void *Alloc(uint32_t size);  // zero-filled, or null
void Free(void *block);      // a null block is ignored
// A copy of the text in a block of its own, or null.
char *CopyText(const char *text);

struct ClassInfo {
  const DlmMethod *table;
  const DlmIid *iid;
  uint32_t size;                // the whole object, head included
  void (*cleanUp)(DlmObject *); // FINALIZE's work before the memory goes
  // CLONE's work on the copy of an object that owns resources, so that the
  // two never free one resource twice; false when the copy cannot have
  // its own (CLONE then answers null).
  bool (*ownCopies)(DlmObject *copy);
};

extern const ClassInfo kModuleClass;
extern const ClassInfo kProducerClass;
extern const ClassInfo kRenderableClass;
extern const ClassInfo kStreamClass;

// Factory steps 1 to 3: the object with its table and count 1, or null
// with -1 stored in the error slot (when there is one).
DlmObject *NewObject(const ClassInfo &cls, int32_t *error);
// Step 4: the object, or null (and the object freed) when INIT left an
// error in the slot.
DlmObject *Finish(DlmObject *object, int32_t *error);

// ---- glproducer.cpp: the font producer ----

// The producer's own fields.
struct Producer {
  DlmObject head;
  DlmObject *broker;  // may be null: then nothing asks the broker
  WORD renderer;      // the kit renderer every font of this producer joins
};

// What the producer hands the broker for a font: a lookup's (every field
// set, kitFont 0) or an opened font's (kitFont alone).
struct FontHandle {
  WORD kitFont;
  FkFontAttributes attributes;
  WORD resolutionX;
  WORD resolutionY;
  WORD unicode;    // 1: texts for this font are 16-bit Unicode
  char *encoding;  // the handle's own copy, only when unicode is 0
};

void ProducerInit(Producer *producer, DlmObject *broker);

// ---- glrender.cpp: the renderable font ----

struct RenderableFont {
  DlmObject head;
  DlmObject *broker;
  WORD renderer;  // the producer's, shared
  FkFontAttributes attributes;
  FkFontInfo info;  // filled at set-up
  WORD drawing;     // 1 from PREPAREDRAW to ENDDRAW
  INT16 widths[256];
  double pointSize;
  WORD mode;       // the kit's rendering mode for drawing
  WORD unicode;
  const char *encoding;  // the font handle's text, not a copy
};

// Binds the font to the render context's device and fills its information,
// rendering mode and width table.
void SetUpRenderable(RenderableFont *font, DlmObject *renderContext);
void RenderableCleanUp(DlmObject *font);

// ---- glstream.cpp: the font stream ----

struct FontStream {
  DlmObject head;
  DlmObject *broker;
  WORD renderer;
  BYTE *buffer;        // null once the bytes moved to the temporary file
  uint32_t completed;  // the bytes the reader may deliver (from COMPLETE on)
  uint32_t capacity;   // the buffer's size
  uint32_t count;      // bytes kept; from COMPLETE on the reader's position
  HFILE file;          // the temporary file, 0 while there is none
  char fileName[128];
};

// INIT's work: the first buffer; false when it cannot be had.
bool StreamInit(FontStream *stream);
void StreamCleanUp(DlmObject *stream);
bool StreamOwnCopies(DlmObject *copy);

// ---- glbroker.cpp: what the library asks of the broker's objects ----

// The broker's utility interface, asked for anew at each use; null for a
// null broker.
DlmObject *Utility(DlmObject *broker);
// A block from the broker for the caller of a producer method, or null.
void *BrokerAlloc(DlmObject *broker, uint32_t size);
// The match-info object of a font's information, or null.
DlmObject *MatchInfoOf(DlmObject *broker, const FkFontInfo &info);
// A match-info value: a number, or a text's address.
int32_t MatchValue(DlmObject *matchInfo, const char *name);
const char *MatchText(DlmObject *matchInfo, const char *name);
// The device context of a render context's device record.
HDC DeviceOf(DlmObject *renderContext);
// Tells the broker that a renderable font is being finalised.
void FontFinalized(DlmObject *broker, DlmObject *font);
// The broker's conversion of text to 16-bit codes: the count, and the codes.
int32_t ConvertedLength(DlmObject *broker, const char *encoding, const char *text, int32_t length);
int32_t Convert(DlmObject *broker, const char *encoding, const char *text, int32_t length, WORD *codes,
                int32_t capacity);

}  // namespace gl

// The producer's own methods, which the table holds.
WIN16_API gl::FontHandle *CFP_LOOKUPFONT(DlmObject *self, int32_t op, DlmObject *matchInfo, int32_t *error);
WIN16_API gl::FontHandle *CFP_CREATEFONTFROMFILE(DlmObject *self, int32_t op, int32_t, int32_t, const char *path,
                                                 void *, int32_t *error);
WIN16_API DlmObject *CFP_CREATEFONTSTREAMHANDLER(DlmObject *self, int32_t op, int32_t argument, const char *,
                                                 int32_t *error);
WIN16_API double *CFP_ENUMERATESIZES(DlmObject *self, int32_t op, int32_t *error);
WIN16_API int32_t CFP_RELEASEFONTHANDLE(DlmObject *self, int32_t op, gl::FontHandle *handle, int32_t *error);
WIN16_API DlmObject *CFP_GETMATCHINFO(DlmObject *self, int32_t op, int32_t *error);
WIN16_API DlmObject *CFP_GETRENDERABLEFONT(DlmObject *self, int32_t op, DlmObject *renderContext,
                                           gl::FontHandle *handle, double pointSize, int32_t *error);
WIN16_API const char *CFP_NAME(DlmObject *self, int32_t op, int32_t *error);
WIN16_API const char *CFP_DESCRIPTION(DlmObject *self, int32_t op, int32_t *error);
WIN16_API const char *CFP_ENUMERATEMIMETYPES(DlmObject *self, int32_t op, int32_t *error);
WIN16_API DlmObject **CFP_LISTFONTS(DlmObject *self, int32_t op, int32_t *error);
WIN16_API double *CFP_LISTSIZES(DlmObject *self, int32_t op, int32_t *error);
WIN16_API int32_t CFP_CACHEFONTINFO(DlmObject *self, int32_t op, int32_t *error);

// The renderable font's own methods.
WIN16_API DlmObject *CRF_GETMATCHINFO(DlmObject *self, int32_t op, int32_t *error);
WIN16_API const double *CRF_GETPOINTSIZE(DlmObject *self, int32_t op, int32_t *error);
WIN16_API int32_t CRF_GETMAXWIDTH(DlmObject *self, int32_t op, int32_t *error);
WIN16_API int32_t CRF_GETFONTASCENT(DlmObject *self, int32_t op, int32_t *error);
WIN16_API int32_t CRF_GETFONTDESCENT(DlmObject *self, int32_t op, int32_t *error);
WIN16_API int32_t CRF_GETMAXLEFTBEARING(DlmObject *self, int32_t op, int32_t *error);
WIN16_API int32_t CRF_GETMAXRIGHTBEARING(DlmObject *self, int32_t op, int32_t *error);
WIN16_API int32_t CRF_SETTRANSFORMMATRIX(DlmObject *self, int32_t op, const void *matrix, int32_t *error);
WIN16_API const void *CRF_GETTRANSFORMMATRIX(DlmObject *self, int32_t op, int32_t *error);
WIN16_API int32_t CRF_MEASURETEXT(DlmObject *self, int32_t op, int32_t, int32_t, const char *text, int32_t length,
                                  int32_t *positions, int32_t capacity, int32_t *error);
WIN16_API int32_t CRF_MEASUREBOUNDINGBOX(DlmObject *self, int32_t op, int32_t, int32_t, const char *text,
                                         int32_t length, INT16 *box, int32_t *error);
WIN16_API int32_t CRF_DRAWTEXT(DlmObject *self, int32_t op, DlmObject *renderContext, int32_t x, int32_t y, int32_t,
                               const char *text, int32_t length, int32_t *error);
WIN16_API int32_t CRF_PREPAREDRAW(DlmObject *self, int32_t op, DlmObject *renderContext, int32_t *error);
WIN16_API int32_t CRF_ENDDRAW(DlmObject *self, int32_t op, int32_t *error);

// The font stream's own methods.
WIN16_API int32_t CSTRM_ISWRITEREADY(DlmObject *self, int32_t op, int32_t *error);
WIN16_API int32_t CSTRM_WRITE(DlmObject *self, int32_t op, const void *data, int32_t count, int32_t *error);
WIN16_API int32_t CSTRM_ABORT(DlmObject *self, int32_t op, int32_t *error);
WIN16_API gl::FontHandle *CSTRM_COMPLETE(DlmObject *self, int32_t op, int32_t *error);

// The factories.
WIN16_API DlmObject *CDLMFACTORY_CREATE(int32_t *error);
WIN16_API DlmObject *CFPFACTORY_CREATE(int32_t *error, DlmObject *broker);
WIN16_API DlmObject *CRFFACTORY_CREATE(int32_t *error);
WIN16_API DlmObject *CSTRMFACTORY_CREATE(int32_t *error, int32_t argument, int32_t, int32_t);

#endif
