// glbroker.cpp: the calls GLYPHR16 makes of the font broker's objects,
// each with its operation number and a null error slot.
#include "glyphr.h"

namespace gl {
namespace {
// Typed as a pointer because dlm_Call deduces the method's parameter types from the arguments it
// is given; a bare nullptr would be deduced as std::nullptr_t.
int32_t *const kNoError = nullptr;
}

// Asks the broker afresh on each call and keeps nothing. A null broker gives null, so callers need
// only one test for no broker and no interface.
DlmObject *Utility(DlmObject *broker) {
  if (broker == nullptr) return nullptr;
  return dlm_Call<DlmObject *>(broker, DLM_BROKER_GETINTERFACE, &DLM_IID_UTILITY, kNoError);
}

void *BrokerAlloc(DlmObject *broker, uint32_t size) {
  DlmObject *utility = Utility(broker);
  if (utility == nullptr) return nullptr;
  return dlm_Call<void *>(utility, DLM_UTILITY_ALLOCATE, size, kNoError);
}

DlmObject *MatchInfoOf(DlmObject *broker, const FkFontInfo &info) {
  DlmObject *utility = Utility(broker);
  if (utility == nullptr) return nullptr;
  const int32_t z = 0;
  const int32_t weight = info.weight;  // sign-extended
  // Style 2 stands for italic and 1 for anything else, the same coding that readAttributes tests
  // for under kfFmiStyle.
  const int32_t style = info.italic == 1 ? 2 : 1;
  return dlm_Call<DlmObject *>(utility, DLM_UTILITY_MATCHINFO, static_cast<const char *>(info.faceName), z, z,
                               weight, z, style, z, z, z, z, z, kNoError);
}

int32_t MatchValue(DlmObject *matchInfo, const char *name) {
  return dlm_Call<int32_t>(matchInfo, DLM_MATCHINFO_VALUE, name, kNoError);
}

const char *MatchText(DlmObject *matchInfo, const char *name) {
  // Goes through uint32_t first so that the value is zero-extended where pointers are wider than
  // 32 bits: 0x80001000 must not become 0xFFFFFFFF80001000.
  return reinterpret_cast<const char *>(static_cast<uintptr_t>(static_cast<uint32_t>(MatchValue(matchInfo, name))));
}

HDC DeviceOf(DlmObject *renderContext) {
  auto *record = dlm_Call<const uint8_t *>(renderContext, DLM_RENDERCONTEXT_DEVICE, kNoError);
  if (record == nullptr) return 0;
  // Low byte first: bytes 12 and 13 holding 0x34 and 0x12 give 0x1234.
  return static_cast<HDC>(record[DLM_DEVICE_RECORD_DC] | (record[DLM_DEVICE_RECORD_DC + 1] << 8));
}

void FontFinalized(DlmObject *broker, DlmObject *font) {
  if (broker != nullptr) dlm_Call<int32_t>(broker, DLM_BROKER_FONTFINALIZED, font, kNoError);
}

int32_t ConvertedLength(DlmObject *broker, const char *encoding, const char *text, int32_t length) {
  DlmObject *utility = Utility(broker);
  if (utility == nullptr) return 0;
  return dlm_Call<int32_t>(utility, DLM_UTILITY_CONVERTED, encoding, text, length, kNoError);
}

int32_t Convert(DlmObject *broker, const char *encoding, const char *text, int32_t length, WORD *codes,
                int32_t capacity) {
  // Without a utility interface the result is 0 and codes is left unwritten.
  DlmObject *utility = Utility(broker);
  if (utility == nullptr) return 0;
  return dlm_Call<int32_t>(utility, DLM_UTILITY_CONVERT, encoding, text, length, codes, capacity, kNoError);
}

}  // namespace gl
