// vrpano.cpp: VLVRW, the panorama controller component.
//
// Registers two components of type "play": subtype "STpn" of maker
// "qvm " and subtype "stna" of maker "pelm".  Each answers open, close and
// its version; the version is a setting (vr_SetVersion, "_vr_SetVersion"
// by name) so that the plug-in's checks of old and current panorama
// runtimes can be reached: 4100 unless set.
#include "vlim/vlim.h"

#include "win16/memory.h"
#include "win16/module.h"

#include <cstring>

namespace {

constexpr DWORD kNotServed = 0x80008002UL;
DWORD g_version = 4100;

DWORD dispatch(const VlComponentCall *call) {
  switch (call->selector) {
    case -1: case -2: return 0;                          // open, close
    case -3: return call->argCount > 0 && INT16(call->args[0]) >= -4 && INT16(call->args[0]) <= -1;
    case -4: return g_version;
    default: return kNotServed;
  }
}

struct Registration {
  char codes[12];
  DWORD flags, mask;
  VlComponentProc dispatcher;
} __attribute__((packed));
static_assert(sizeof(Registration) == 24, "a registration record is 24 bytes");

const Registration g_registrations[2] = {
    {{'p', 'l', 'a', 'y', 'S', 'T', 'p', 'n', 'q', 'v', 'm', ' '}, 0, 0, dispatch},
    {{'p', 'l', 'a', 'y', 's', 't', 'n', 'a', 'p', 'e', 'l', 'm'}, 0, 0, dispatch},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void vr_SetVersion(DWORD version) { g_version = version; }

extern "C" __attribute__((visibility("default"))) DWORD THNGIDENTIFY(HGLOBAL *where) {
  if (where == nullptr) return 0;
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 18);
  BYTE *record = block == 0 ? nullptr : static_cast<BYTE *>(GlobalLock(block));
  if (record == nullptr) return 0;
  const WORD words[3] = {0, 1, 2};
  const Registration *records = g_registrations;
  std::memcpy(record, words, sizeof words);
  std::memcpy(record + 6, &records, sizeof records);
  GlobalUnlock(block);
  *where = block;
  return VL_FOURCC('t', 'h', 'n', 'g');
}
