/*
 * dlm.h: the object interface between the font displayer (GLYPHR16) and
 * the shell's font broker.
 *
 * Every object, the displayer's and the broker's alike, starts with its
 * interface table and its 32-bit reference count (1 when made).  A method
 * is called through its slot of the table with the object, the slot number
 * as the operation number, its own arguments and last the error slot (the
 * address of a 32-bit error value, or null); its result is 32 bits: a
 * pointer, a number or a truth value.  A nonzero error value is a failure;
 * the displayer stores -1 for a failed allocation and reads the slot only
 * in its factories.
 *
 * Interfaces are named by 16-byte identifiers compared byte for byte.
 */
#ifndef FONTDLM_DLM_H
#define FONTDLM_DLM_H

#include <stdint.h>

typedef void (*DlmMethod)(void);

/* The head of every object: its class's table and its reference count. */
typedef struct DlmObject {
  const DlmMethod *table;
  int32_t refs;
} DlmObject;

typedef struct DlmIid {
  uint8_t bytes[16];
} DlmIid;

/* The displayer's five identifiers (the broker's utility interface is the
 * broker's, which the displayer asks for). */
inline constexpr DlmIid DLM_IID_CFP = {{0x2b, 0x29, 0x27, 0x18, 0x4a, 0x64, 0x15, 0x19, 0x39, 0x23, 0x2f, 0x28, 0x20,
                                        0x74, 0x34, 0x77}};
inline constexpr DlmIid DLM_IID_CRF = {{0x3c, 0x30, 0x2d, 0x47, 0x6b, 0x09, 0x0b, 0x3c, 0x1a, 0x16, 0x09, 0x76, 0x49,
                                        0x5c, 0x2b, 0x40}};
inline constexpr DlmIid DLM_IID_UTILITY = {{0x63, 0x38, 0x74, 0x54, 0x74, 0x35, 0x21, 0x7f, 0x1a, 0x35, 0x03, 0x10,
                                            0x50, 0x42, 0x31, 0x07}};
inline constexpr DlmIid DLM_IID_CSTRM = {{0x61, 0x64, 0x68, 0x3b, 0x11, 0x49, 0x71, 0x5c, 0x6e, 0x34, 0x06, 0x4c,
                                          0x6a, 0x18, 0x47, 0x1c}};
inline constexpr DlmIid DLM_IID_CDLM = {{0x1c, 0x68, 0x05, 0x3c, 0x65, 0x0f, 0x1f, 0x01, 0x05, 0x45, 0x25, 0x7b,
                                         0x1b, 0x60, 0x73, 0x55}};

/* Slot numbers: DLM_GETINTERFACE ... DLM_FINALIZE in every class, then
 * DLM_CDLM_SUPPORTSINTERFACE, DLM_CFP_LOOKUPFONT and the rest. */
enum {
#define DLMCOMMON(slot, method) DLM_##method = slot,
#define DLMSLOT(cls, slot, method) DLM_##cls##_##method = slot,
#include "fontdlm/dlmslots.tbl"
#undef DLMCOMMON
#undef DLMSLOT
};

/* The operations of the broker's objects that the displayer calls. */
enum {
  DLM_BROKER_GETINTERFACE = 0,   /* (identifier, error slot): the utility interface */
  DLM_BROKER_FONTFINALIZED = 11, /* (renderable font, error slot) */
  DLM_UTILITY_MATCHINFO = 8,     /* (name, 0, 0, weight, 0, style, 0 x 5, error slot) */
  DLM_UTILITY_ALLOCATE = 11,     /* (size, error slot) */
  DLM_UTILITY_CONVERT = 31,      /* (encoding, text, length, codes, capacity, error slot) */
  DLM_UTILITY_CONVERTED = 32,    /* (encoding, text, length, error slot) */
  DLM_MATCHINFO_VALUE = 8,       /* (name, error slot) */
  DLM_RENDERCONTEXT_DEVICE = 11, /* (error slot): the 16-byte device record */
};

/* The device record's device context (bytes 12-13). */
#define DLM_DEVICE_RECORD_SIZE 16
#define DLM_DEVICE_RECORD_DC 12

/* Calls the method in `slot` of the object's table with the slot as its
 * operation number.  The arguments after it must have the method's
 * parameter types, the error slot last. */
template <class R = int32_t, class... A>
R dlm_Call(void *object, int32_t slot, A... arguments) {
  auto *o = static_cast<DlmObject *>(object);
  using Method = R (*)(DlmObject *, int32_t, A...);
  return reinterpret_cast<Method>(o->table[slot])(o, slot, arguments...);
}

#endif
