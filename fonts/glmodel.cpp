// glmodel.cpp: GLYPHR16's object model: the heap, the methods every class
// shares, the factories, the module object and the library's entry points.
//
// Every method is a C function named CLASS_METHOD, found by its export
// name _CLASS_METHOD as well as through its slot of the class's table; the
// tables are made from the slot list, which holds the order.
#include "glyphr.h"

#include "win16/memory.h"
#include "win16/module.h"

#include <cstring>

namespace gl {

// GPTR asks for zero-filled memory, and callers count on it: NewObject sets only the table and the
// reference count, so the other fields of a new object start at zero. If the lock fails, the
// handle is released here, since the caller would have no pointer to free it by.
void *Alloc(uint32_t size) {
  HGLOBAL handle = GlobalAlloc(GPTR, size);
  if (handle == 0) return nullptr;
  void *block = GlobalLock(handle);
  if (block == nullptr) GlobalFree(handle);
  return block;
}

// Takes only the start of a block made by Alloc, or null, which is ignored. The handle is not
// stored anywhere; it is found again from the address, and the unlock balances the lock made in
// Alloc.
void Free(void *block) {
  if (block == nullptr) return;
  HGLOBAL handle = GlobalHandle(block);
  GlobalUnlock(handle);
  GlobalFree(handle);
}

char *CopyText(const char *text) {
  // Counts the terminator, so "abc" takes 4 bytes. The text must not be null; the copy belongs to
  // the caller, who releases it with Free.
  const size_t size = std::strlen(text) + 1;
  auto *copy = static_cast<char *>(Alloc(static_cast<uint32_t>(size)));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

// First step of each factory: NewObject, then the class's INIT, then Finish. The one reference it
// sets belongs to whoever receives the object.
DlmObject *NewObject(const ClassInfo &cls, int32_t *error) {
  auto *object = static_cast<DlmObject *>(Alloc(cls.size));
  if (object == nullptr) {
    if (error != nullptr) *error = -1;
    return nullptr;
  }
  object->table = cls.table;
  object->refs = 1;
  return object;
}

// Turns an error reported by INIT into a null result. The slot is read but not cleared first, so
// it must hold 0 when a factory is called: a nonzero value already there discards the new object
// too. With a null slot the object is kept.
DlmObject *Finish(DlmObject *object, int32_t *error) {
  if (error != nullptr && *error != 0) {
    Free(object);
    return nullptr;
  }
  return object;
}

namespace {

bool SameIid(const DlmIid *a, const DlmIid &b) {
  return a != nullptr && std::memcmp(a->bytes, b.bytes, sizeof b.bytes) == 0;
}

// The eight shared methods, for the class `cls`.
DlmObject *GetInterface(const ClassInfo &cls, DlmObject *self, const DlmIid *iid) {
  // The object is returned with its count unchanged, so asking for an interface gives the caller
  // no reference of its own. A null identifier matches nothing.
  return SameIid(iid, *cls.iid) ? self : nullptr;
}

int32_t AddRef(DlmObject *self) { return ++self->refs; }

int32_t Release(DlmObject *self, int32_t *error) {
  // The new count is kept in a local because FINALIZE frees the object, after which self->refs can
  // no longer be read. Finalizing goes through the table, so the object's own class decides what
  // is cleaned up.
  const int32_t refs = --self->refs;
  if (refs == 0) dlm_Call<int32_t>(self, DLM_FINALIZE, error);
  return refs;
}

DlmObject *Clone(const ClassInfo &cls, DlmObject *self) {
  auto *copy = static_cast<DlmObject *>(Alloc(cls.size));
  if (copy == nullptr) return nullptr;
  // A flat copy: pointers in the clone still name the original's blocks until ownCopies gives it
  // its own. Classes without that hook go on sharing them.
  std::memcpy(copy, self, cls.size);
  copy->refs = 1;
  // A failed hook is followed by Free alone and not by cleanUp, so blocks the hook had already
  // made are its own to release.
  if (cls.ownCopies != nullptr && !cls.ownCopies(copy)) {
    Free(copy);
    return nullptr;
  }
  return copy;
}

// Does not look at the reference count: a direct call destroys the object whatever references
// remain. The clean-up hook runs before Free because it works on the object's fields.
int32_t Finalize(const ClassInfo &cls, DlmObject *self) {
  if (self == nullptr) return 0;
  if (cls.cleanUp != nullptr) cls.cleanUp(self);
  Free(self);
  return 0;
}

}  // namespace
}  // namespace gl

using namespace gl;

// The shared methods of a class, and its INIT-side companion that stands
// in no table.
#define GL_COMMON_METHODS(C, CLS)                                                                       \
  WIN16_API DlmObject *C##_GETBACKWARDCOMPATIBLEINTERFACE(DlmObject *, const DlmIid *, int32_t *) {    \
    return nullptr;                                                                                     \
  }                                                                                                     \
  WIN16_API DlmObject *C##_GETINTERFACE(DlmObject *self, int32_t, const DlmIid *iid, int32_t *error) { \
    DlmObject *found = GetInterface(CLS, self, iid);                                                    \
    return found != nullptr ? found : C##_GETBACKWARDCOMPATIBLEINTERFACE(self, iid, error);             \
  }                                                                                                     \
  WIN16_API int32_t C##_ADDREF(DlmObject *self, int32_t, int32_t *) { return AddRef(self); }           \
  WIN16_API int32_t C##_RELEASE(DlmObject *self, int32_t, int32_t *error) { return Release(self, error); } \
  WIN16_API int32_t C##_HASHCODE(DlmObject *self, int32_t, int32_t *) {                                 \
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(self));                                    \
  }                                                                                                     \
  WIN16_API int32_t C##_EQUALS(DlmObject *self, int32_t, DlmObject *other, int32_t *) {                \
    return self == other ? 1 : 0;                                                                       \
  }                                                                                                     \
  WIN16_API DlmObject *C##_CLONE(DlmObject *self, int32_t, int32_t *) { return Clone(CLS, self); }     \
  WIN16_API const char *C##_TOSTRING(DlmObject *, int32_t, int32_t *) { return nullptr; }              \
  WIN16_API int32_t C##_FINALIZE(DlmObject *self, int32_t, int32_t *) { return Finalize(CLS, self); }

// ---- the module object ----

GL_COMMON_METHODS(CDLM, kModuleClass)

WIN16_API int32_t CDLM_INIT(DlmObject *, int32_t *) { return 0; }

WIN16_API int32_t CDLM_SUPPORTSINTERFACE(DlmObject *, int32_t, const DlmIid *iid, int32_t *) {
  // Answers for what CREATEOBJECT can make, which is the producer, and not for the module's own
  // identifier.
  return SameIid(iid, DLM_IID_CFP) ? 1 : 0;
}

WIN16_API DlmObject *CDLM_CREATEOBJECT(DlmObject *self, int32_t, const DlmIid *iid, DlmObject **arguments,
                                       int32_t count, int32_t *error) {
  // An unsupported identifier gives null without writing the error slot. The question goes through
  // the table, so this method and SUPPORTSINTERFACE cannot disagree.
  if (dlm_Call<int32_t>(self, DLM_CDLM_SUPPORTSINTERFACE, iid, error) == 0) return nullptr;
  // The broker is the first argument, if there is one. With none the producer is still made, and
  // the broker helpers then return null or 0.
  DlmObject *broker = count > 0 && arguments != nullptr ? arguments[0] : nullptr;
  return CFPFACTORY_CREATE(error, broker);
}

WIN16_API int32_t CDLM_ONUNLOAD(DlmObject *, int32_t, int32_t *) { return 0; }

// ---- the producer's shared methods (its own are in glproducer.cpp) ----

GL_COMMON_METHODS(CFP, kProducerClass)

WIN16_API int32_t CFP_INIT(DlmObject *self, int32_t *, DlmObject *broker) {
  ProducerInit(reinterpret_cast<Producer *>(self), broker);
  return 0;
}

// ---- the renderable font's and the stream's shared methods ----

GL_COMMON_METHODS(CRF, kRenderableClass)

WIN16_API int32_t CRF_INIT(DlmObject *self, int32_t *) {
  reinterpret_cast<RenderableFont *>(self)->drawing = 0;
  return 0;
}

WIN16_API int32_t CRF_DONE(DlmObject *, int32_t, int32_t *) { return 0; }

GL_COMMON_METHODS(CSTRM, kStreamClass)

// A stream without its first buffer is no stream: INIT says so in its
// result, which the factory heeds even without an error slot.
WIN16_API int32_t CSTRM_INIT(DlmObject *self, int32_t *error, int32_t, int32_t, int32_t) {
  if (StreamInit(reinterpret_cast<FontStream *>(self))) return 0;
  if (error != nullptr) *error = -1;
  return -1;
}

// ---- the tables, in the slot list's order ----

#define GL_ENTRY(C, method) reinterpret_cast<DlmMethod>(C##_##method),
#define GL_SKIP(slot, method)
// Sends each row to its class's macro by pasting the name: DLMSLOT(CFP, s, m) becomes
// GL_SLOT_CFP(s, m). For each table the list is included again with that class's macro making
// entries and the other three making nothing.
#define DLMSLOT(cls, slot, method) GL_SLOT_##cls(slot, method)

#define DLMCOMMON(slot, method) GL_ENTRY(CDLM, method)
#define GL_SLOT_CDLM(slot, method) GL_ENTRY(CDLM, method)
#define GL_SLOT_CFP GL_SKIP
#define GL_SLOT_CRF GL_SKIP
#define GL_SLOT_CSTRM GL_SKIP
static const DlmMethod kModuleTable[] = {
#include "fontdlm/dlmslots.tbl"
};
#undef DLMCOMMON
#undef GL_SLOT_CDLM
#undef GL_SLOT_CFP

// GL_SLOT_CRF and GL_SLOT_CSTRM are still GL_SKIP from the module's table, so only the names
// undefined above are set again.
#define DLMCOMMON(slot, method) GL_ENTRY(CFP, method)
#define GL_SLOT_CDLM GL_SKIP
#define GL_SLOT_CFP(slot, method) GL_ENTRY(CFP, method)
static const DlmMethod kProducerTable[] = {
#include "fontdlm/dlmslots.tbl"
};
#undef DLMCOMMON
#undef GL_SLOT_CDLM
#undef GL_SLOT_CFP
#undef GL_SLOT_CRF

#define DLMCOMMON(slot, method) GL_ENTRY(CRF, method)
#define GL_SLOT_CDLM GL_SKIP
#define GL_SLOT_CFP GL_SKIP
#define GL_SLOT_CRF(slot, method) GL_ENTRY(CRF, method)
static const DlmMethod kRenderableTable[] = {
#include "fontdlm/dlmslots.tbl"
};
#undef DLMCOMMON
#undef GL_SLOT_CRF
#undef GL_SLOT_CSTRM

// GL_SLOT_CDLM and GL_SLOT_CFP carry over as GL_SKIP from the table before.
#define DLMCOMMON(slot, method) GL_ENTRY(CSTRM, method)
#define GL_SLOT_CRF GL_SKIP
#define GL_SLOT_CSTRM(slot, method) GL_ENTRY(CSTRM, method)
static const DlmMethod kStreamTable[] = {
#include "fontdlm/dlmslots.tbl"
};
#undef DLMCOMMON
#undef GL_SLOT_CDLM
#undef GL_SLOT_CFP
#undef GL_SLOT_CRF
#undef GL_SLOT_CSTRM
#undef GL_ENTRY

// Each table's rows stand at their slot numbers.
#define GL_CHECK(cls, slot, method) static_assert(DLM_##cls##_##method == slot);
#define DLMCOMMON(slot, method) static_assert(DLM_##method == slot);
#define GL_SLOT_CDLM(slot, method) GL_CHECK(CDLM, slot, method)
#define GL_SLOT_CFP(slot, method) GL_CHECK(CFP, slot, method)
#define GL_SLOT_CRF(slot, method) GL_CHECK(CRF, slot, method)
#define GL_SLOT_CSTRM(slot, method) GL_CHECK(CSTRM, slot, method)
#include "fontdlm/dlmslots.tbl"
#undef DLMCOMMON
#undef DLMSLOT
// Rows are placed by their order in the list, not by their numbers, so a gap would shift all later
// methods. The count shows it: a last slot of 11 needs 12 rows. A method added after a class's
// last one must be named here instead.
static_assert(sizeof kModuleTable / sizeof *kModuleTable == DLM_CDLM_ONUNLOAD + 1);
static_assert(sizeof kProducerTable / sizeof *kProducerTable == DLM_CFP_CACHEFONTINFO + 1);
static_assert(sizeof kRenderableTable / sizeof *kRenderableTable == DLM_CRF_ENDDRAW + 1);
static_assert(sizeof kStreamTable / sizeof *kStreamTable == DLM_CSTRM_COMPLETE + 1);

namespace gl {
const ClassInfo kModuleClass{kModuleTable, &DLM_IID_CDLM, sizeof(DlmObject), nullptr, nullptr};
const ClassInfo kProducerClass{kProducerTable, &DLM_IID_CFP, sizeof(Producer), nullptr, nullptr};
const ClassInfo kRenderableClass{kRenderableTable, &DLM_IID_CRF, sizeof(RenderableFont), RenderableCleanUp, nullptr};
// The size must be that of the whole structure, as both NewObject and Clone allocate by it. The
// last two members are the clean-up and ownCopies hooks; null means there is nothing to do.
const ClassInfo kStreamClass{kStreamTable, &DLM_IID_CSTRM, sizeof(FontStream), StreamCleanUp, StreamOwnCopies};
}  // namespace gl

// ---- factories and entry points ----

WIN16_API DlmObject *CDLMFACTORY_CREATE(int32_t *error) {
  DlmObject *object = NewObject(kModuleClass, error);
  if (object == nullptr) return nullptr;
  CDLM_INIT(object, error);
  return Finish(object, error);
}

WIN16_API DlmObject *CFPFACTORY_CREATE(int32_t *error, DlmObject *broker) {
  DlmObject *object = NewObject(kProducerClass, error);
  if (object == nullptr) return nullptr;
  // The producer stores the broker pointer without adding a reference, so the broker has to
  // outlive it.
  CFP_INIT(object, error, broker);
  return Finish(object, error);
}

WIN16_API DlmObject *CRFFACTORY_CREATE(int32_t *error) {
  // The font comes out blank apart from its head; CFP_GETRENDERABLEFONT fills in the attributes,
  // broker and renderer before SetUpRenderable.
  DlmObject *object = NewObject(kRenderableClass, error);
  if (object == nullptr) return nullptr;
  CRF_INIT(object, error);
  return Finish(object, error);
}

WIN16_API DlmObject *CSTRMFACTORY_CREATE(int32_t *error, int32_t a, int32_t b, int32_t c) {
  DlmObject *object = NewObject(kStreamClass, error);
  if (object == nullptr) return nullptr;
  // Tested by result because CFP_CREATEFONTSTREAMHANDLER passes a null error slot, with which
  // Finish would keep the failed stream.
  if (CSTRM_INIT(object, error, a, b, c) != 0) {
    Free(object);
    return nullptr;
  }
  return Finish(object, error);
}

// Exported as DLMFACTORY_CREATE and, by the loader's underscore rule, as
// _DLMFACTORY_CREATE: one routine under both names.
WIN16_API DlmObject *DLMFACTORY_CREATE(int32_t *error) { return CDLMFACTORY_CREATE(error); }

// A nonzero result tells Windows that the library initialized; 0 would make the load fail.
WIN16_API INT16 LIBMAIN(HINSTANCE, WORD, WORD, char *) { return 1; }
WIN16_API INT16 WEP(INT16) { return 1; }

W16_EXPORT_TABLE = {
    {"LibMain", reinterpret_cast<FARPROC>(LIBMAIN), 0},
    {nullptr, nullptr, 0},
};
