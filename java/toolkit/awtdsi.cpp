// awtdsi.cpp: the natives of WDrawingSurfaceInfo (beanui16/awtdsi.h).
#include "beanui16/awtdsi.h"

#include <cstddef>
#include <cstdint>

#include "awtdc.h"
#include "awtimage.h"
#include "awtpeer.h"
#include "basert16/prhost.h"
#include "beanui16/awtfont.h"
#include "beanvm16/jvbasis.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvsys.h"
#include "win16/window.h"

namespace {

// What native code asks of a surface: set by the first lock, kept until
// dispose.
struct SurfaceRecord {
  // Set from lock until unlock or dispose; the queries raise an exception while it is 0.
  int16 locked;
  DcState *state;    // one reference held; null when the owner has none
  HDC dc;            // while locked
  NativePeer *peer;  // a component's, null for an image
  ImageBits *image;  // an image's, null for a component
  HWND window;       // 0 for an image
};

// Laid over the Java object's body, so the order and size of the fields matter, even of those not
// read here. CheckSurfaceFieldOffsets compares pData, peer and imgrep with the loaded class.
struct SurfaceFields {  // basis.awt.windows.WDrawingSurfaceInfo
  int32 pData;          // SurfaceRecord address
  HObject *target;
  int32 width, height;
  HObject *peer;  // WComponentPeer, null for an image
  HObject *imgrep;
};

constexpr AwtFieldOffset kSurfaceFieldOffsets[] = {
    {JV_WDRAWING_SURFACE_INFO, "pData", "I", offsetof(SurfaceFields, pData)},
    {JV_WDRAWING_SURFACE_INFO, "peer", JV_DESCRIPTOR(JV_WCOMPONENT_PEER),
     offsetof(SurfaceFields, peer)},
    {JV_WDRAWING_SURFACE_INFO, "imgrep", JV_DESCRIPTOR(JV_IMAGE_REPRESENTATION),
     offsetof(SurfaceFields, imgrep)},
};

// The messages, each as native code sees it.
enum class Fault {
  kNone,
  kNullComponent,
  kDisposedComponent,
  kNoSurface,
  kNullImage,
  kNotLocked,
  kNullThis,
  kImageWindow,
  kWindowBitmap,
  kWindowDepth
};
// Indexed by Fault, so both must keep the same order: kNullImage is 4 and picks "null image". The
// assertion below checks the number of messages, not their order.
constexpr const char *kMessages[] = {
    nullptr,
    "null component",
    "disposed component",
    "no DrawingSurface provided; not possible to retrive native resource",
    "null image",
    "DrawingSurfaceInfo not locked, missing data",
    "unexpected null this pointer",
    "images don't have a window handle",
    "windows don't have associated bitmaps",
    "color for pixel is an image related info; not available for windows",
};
static_assert(sizeof kMessages / sizeof kMessages[0] ==
                  static_cast<size_t>(Fault::kWindowDepth) + 1,
              "one message per fault");

// Counts calls of lock, failed ones included, and wraps from 65535 to 0.
uint16 g_lockCounter = 0;

void raise(Fault fault) {
  SignalError(EE(), "java/lang/NullPointerException", kMessages[static_cast<int>(fault)]);
}

SurfaceFields *fieldsOf(HObject *self) { return static_cast<SurfaceFields *>(self->body); }

SurfaceRecord *recordOf(HObject *self) {
  // The step through uint32 prevents sign extension where pointers are wider than 32 bits: -4096
  // in pData becomes 0xFFFFF000, without ones in the upper half.
  return reinterpret_cast<SurfaceRecord *>(
      static_cast<uintptr_t>(static_cast<uint32>(fieldsOf(self)->pData)));
}

// pData has 32 bits, so a record's address must fit in them.
void keepRecord(HObject *self, SurfaceRecord *record) {
  fieldsOf(self)->pData = static_cast<int32>(reinterpret_cast<uintptr_t>(record));
}

// The reference taken here lasts until dispose, which keeps the wrapper alive as long as the
// record. When memory runs out no reference is taken.
SurfaceRecord *newRecord(DcState *state, NativePeer *peer, ImageBits *image, HWND window) {
  auto *record = static_cast<SurfaceRecord *>(rt_calloc(1, sizeof(SurfaceRecord)));
  if (record == nullptr) return nullptr;
  AddDcReference(state);
  *record = {0, state, 0, peer, image, window};
  return record;
}

// The object whose address keys the surface's monitor.
HObject *monitorKey(const SurfaceRecord *record) {
  // The cast only supplies an address for the monitor calls, so do not read through the result as
  // a Java object.
  void *key = record->peer != nullptr ? static_cast<void *>(record->peer)
                                      : static_cast<void *>(record->image);
  return static_cast<HObject *>(key);
}

// A component's record, made on first use; the fault when it cannot be.
Fault componentRecord(HObject *self, HObject *javaPeer) {
  NativePeer *peer = NativePeerOf(javaPeer);
  if (peer == nullptr || JavaFields<JavaPeerFields>(javaPeer)->target == nullptr)
    return Fault::kNullComponent;
  const HWND window = peer->windowHandle();
  if (window == 0 || !IsWindow(window)) return Fault::kDisposedComponent;
  if (recordOf(self) == nullptr)
    keepRecord(self, newRecord(peer->getDcState(), peer, nullptr, window));
  return Fault::kNone;
}

Fault imageRecord(HObject *self) {
  HObject *rep = fieldsOf(self)->imgrep;
  if (rep == nullptr) return Fault::kNoSurface;
  ImageBits *image = ImageBitsOf(rep);
  if (image == nullptr) return Fault::kNullImage;
  // Made once; until dispose the record stays bound to the ImageBits found here.
  if (recordOf(self) == nullptr) keepRecord(self, newRecord(image->dcState, nullptr, image, 0));
  return Fault::kNone;
}

// The caller must have seen locked set, because this leaves the monitor once.
void unlockRecord(SurfaceRecord *record) {
  record->locked = 0;
  monitorExit(monitorKey(record));
  if (record->state != nullptr) {
    ReleaseDc(record->state);
    record->dc = 0;
  }
}

// The locked record, or null with the fault raised.
SurfaceRecord *lockedRecord(HObject *self) {
  SurfaceRecord *record = self != nullptr ? recordOf(self) : nullptr;
  if (record == nullptr || !record->locked) {
    raise(Fault::kNotLocked);
    return nullptr;
  }
  return record;
}

// A query only a component's (or only an image's) surface answers.
int32 answerFor(HObject *self, bool forComponent, Fault otherwise, int32 answer) {
  SurfaceRecord *record = lockedRecord(self);
  if (record == nullptr) return 0;
  if ((record->peer != nullptr) == forComponent) return answer;
  raise(otherwise);
  return 0;
}

}  // namespace

bool16 CheckSurfaceFieldOffsets(ExecEnv *ee) {
  return CheckFieldOffsets(ee, kSurfaceFieldOffsets,
                           sizeof kSurfaceFieldOffsets / sizeof kSurfaceFieldOffsets[0]);
}

int32 basis_awt_windows_WDrawingSurfaceInfo_lock(HObject *self) {
  const int32 counter = g_lockCounter++;
  if (self == nullptr) return counter;
  HObject *javaPeer = fieldsOf(self)->peer;
  const Fault fault = javaPeer != nullptr ? componentRecord(self, javaPeer) : imageRecord(self);
  SurfaceRecord *record = recordOf(self);
  // Without a fault there may still be no record (no memory) or no wrapper. raise then gets kNone,
  // whose message is null, and the exception carries no text.
  if (fault == Fault::kNone && record != nullptr && record->state != nullptr) {
    record->locked = 1;
    monitorEnter(monitorKey(record));
    // The null client leaves the current one in place. If this answers 0 the record is locked all
    // the same, and unlock is still due.
    record->dc = AcquireDc(nullptr, record->state);
  } else {
    raise(fault);
  }
  return counter;
}

void basis_awt_windows_WDrawingSurfaceInfo_unlock(HObject *self) {
  // Only a locked record has a monitor to leave.
  if (SurfaceRecord *record = lockedRecord(self)) unlockRecord(record);
}

void basis_awt_windows_WDrawingSurfaceInfo_dispose(HObject *self) {
  if (self == nullptr) {
    raise(Fault::kNullThis);
    return;
  }
  SurfaceRecord *record = recordOf(self);
  if (record == nullptr) return;
  // Cleared first, so later calls on this object find no record and a second dispose returns
  // early.
  keepRecord(self, nullptr);
  // A lock still held is undone while the wrapper reference exists, because unlockRecord works
  // through state.
  if (record->locked) unlockRecord(record);
  ReleaseDcReference(record->state);
  rt_free(record);
}

int32 basis_awt_windows_WDrawingSurfaceInfo_getHWnd(HObject *self) {
  SurfaceRecord *record = self != nullptr ? recordOf(self) : nullptr;
  // The window is read before the lock check, but it is returned only for a locked component
  // record.
  return answerFor(self, true, Fault::kImageWindow, record != nullptr ? record->window : 0);
}

int32 basis_awt_windows_WDrawingSurfaceInfo_getHDC(HObject *self) {
  // Component and image surfaces both answer here, as both lock through a DcState. The result is 0
  // with an exception raised when not locked, and 0 without one when AcquireDc got nothing.
  SurfaceRecord *record = lockedRecord(self);
  return record != nullptr ? record->dc : 0;
}

int32 basis_awt_windows_WDrawingSurfaceInfo_getHBitmap(HObject *self) {
  return answerFor(self, false, Fault::kWindowBitmap, 0);
}

int32 basis_awt_windows_WDrawingSurfaceInfo_getPBits(HObject *self) {
  return answerFor(self, false, Fault::kWindowBitmap, 0);
}

int32 basis_awt_windows_WDrawingSurfaceInfo_getDepth(HObject *self) {
  return answerFor(self, false, Fault::kWindowDepth, 0);
}

int32 basis_awt_windows_WDrawingSurfaceInfo_getHPalette(HObject *) { return 0; }
