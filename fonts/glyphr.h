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
};

extern const ClassInfo kModuleClass;
extern const ClassInfo kProducerClass;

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

// The factories.
WIN16_API DlmObject *CDLMFACTORY_CREATE(int32_t *error);
WIN16_API DlmObject *CFPFACTORY_CREATE(int32_t *error, DlmObject *broker);
WIN16_API DlmObject *CRFFACTORY_CREATE(int32_t *error);
WIN16_API DlmObject *CSTRMFACTORY_CREATE(int32_t *error, int32_t argument, int32_t, int32_t);

#endif
