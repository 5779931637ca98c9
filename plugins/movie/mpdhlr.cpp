// mpdhlr.cpp: the fast-start data handler: its identification, its
// dispatch tables and its selector functions.
#include "mpdhlr.h"

#include "mprt.h"

#include <cstring>

namespace {

constexpr DWORD kThng = 't' | 'h' << 8 | 'n' << 16 | static_cast<DWORD>('g') << 24;  // "thng" in memory order
constexpr WORD kReadMode = 0x8040;  // untranslated, shared, read
constexpr DWORD kScheduleAheadMs = 500;
// Bounds the scan for a name's terminator in setName; longer text is cut to this many characters.
constexpr size_t kLongestName = 0xFFFF;

// The registration record, in the plug-in's static data.
struct __attribute__((packed)) Registration {
  char codes[12];
  DWORD flags, flagsMask;
  DWORD (*dispatcher)(const MpComponentCall *);
};
// 12 code bytes, two 4-byte flag words and a 4-byte dispatcher pointer make 24, so the record only
// fits where pointers are 32 bits wide.
static_assert(sizeof(Registration) == 24, "a registration record is 24 bytes");
// Must have static lifetime: mp_ThngIdentify hands out its address, not a copy.
const Registration g_registration = {{'d', 'h', 'l', 'r', 'h', 'n', 'd', 'l', 'C', 'V', 'P', 'I'}, 0, 0,
                                     mp_DataHandlerDispatch};

void receiveImage(FARPROC entry) { mp_SetImageEntry(reinterpret_cast<MpImageEntry>(entry)); }
void receiveManager(FARPROC entry) { mp_SetComponentEntry(reinterpret_cast<MpComponentEntry>(entry)); }

// A zero word becomes a null pointer, which the selector functions test before they use an
// argument.
template <class T>
T *pointer(DWORD word) {
  return reinterpret_cast<T *>(static_cast<uintptr_t>(word));
}

// A runtime handle locked, and its address (null when it has none).
char *lockHandle(DWORD handle) {
  // The lock is taken even when the address turns out null, so callers unlock on every path.
  ImLockHandle(handle);
  return pointer<char>(ImHandleAddress(handle));
}
const char *handleText(DWORD handle) { return lockHandle(handle); }

// ---- The selector functions ----

using Selector = LONG (*)(const MpComponentCall *call, DhlrStorage *s);

// Runs without storage because it creates it. The component manager is given the block's handle
// rather than its address, since the dispatcher locks the block afresh for each call that needs
// it.
LONG open(const MpComponentCall *call, DhlrStorage *) {
  const HGLOBAL block = GlobalAlloc(GMEM_SHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DhlrStorage));
  auto *s = block != 0 ? static_cast<DhlrStorage *>(GlobalLock(block)) : nullptr;
  if (s == nullptr) {
    if (block != 0) GlobalFree(block);
    return MC_NO_MEMORY;
  }
  s->instance = call->instance;
  s->unused = -1;
  s->registry = &mp_DownloadCache();
  // On the heap because the storage is a raw global block in which no constructor runs; close
  // deletes it.
  s->fileName = new CString;
  GlobalUnlock(block);
  CmSetStorage(call->instance, block, 0);
  return MC_OK;
}

// Fetches the storage itself instead of having the dispatcher lock it: the block is freed here,
// and the dispatcher would otherwise unlock it afterwards.
LONG close(const MpComponentCall *call, DhlrStorage *) {
  const auto block = static_cast<HGLOBAL>(CmGetStorage(call->instance));
  auto *s = block != 0 ? static_cast<DhlrStorage *>(GlobalLock(block)) : nullptr;
  // An instance whose open failed has no storage, and closing it still succeeds.
  if (s == nullptr) return MC_OK;
  // Cleared first, so that the instance no longer names a block that is about to be freed.
  CmSetStorage(call->instance, 0, 0);
  if (s->reference != 0) s->registry->Close(s->reference);
  delete s->fileName;
  if (s->nameCopy != 0) GlobalFree(s->nameCopy);
  GlobalUnlock(block);
  GlobalFree(block);
  return MC_OK;
}

LONG canDo(const MpComponentCall *call, DhlrStorage *);

LONG openForReading(const MpComponentCall *, DhlrStorage *s) {
  WORD number = 0;
  const LONG r = s->registry->Open(&number, *s->fileName, kReadMode);
  // Stored only on success, so a failed open leaves the reference field as it was.
  if (r == MC_OK) s->reference = number;
  return r;
}

LONG closeForReading(const MpComponentCall *, DhlrStorage *s) {
  if (s->reference == 0) return MC_NO_REFERENCE;
  s->registry->Close(s->reference);
  s->reference = 0;
  return MC_OK;
}

// Prepares the new shared copy completely before touching the storage, so running out of memory
// leaves the previous name and copy in place.
LONG setName(DhlrStorage *s, const char *text) {
  const size_t length = strnlen(text, kLongestName);
  const HGLOBAL copy = GlobalAlloc(GMEM_SHARE | GMEM_MOVEABLE, static_cast<DWORD>(length + 1));
  char *at = copy != 0 ? static_cast<char *>(GlobalLock(copy)) : nullptr;
  if (at == nullptr) {
    if (copy != 0) GlobalFree(copy);
    return MC_NO_MEMORY;
  }
  std::memcpy(at, text, length);
  at[length] = '\0';
  *s->fileName = CString(text, static_cast<int>(length));
  GlobalUnlock(copy);
  // The old copy goes only now that its replacement is filled; fileName and nameCopy thus change
  // together.
  if (s->nameCopy != 0) GlobalFree(s->nameCopy);
  s->nameCopy = copy;
  return MC_OK;
}

LONG setDataRef(const MpComponentCall *call, DhlrStorage *s) {
  const DWORD handle = call->args[0];
  // A null handle clears the name and its shared copy, and counts as success.
  if (handle == 0) {
    s->fileName->Empty();
    if (s->nameCopy != 0) GlobalFree(s->nameCopy);
    s->nameCopy = 0;
    return MC_OK;
  }
  const char *text = handleText(handle);
  const LONG r = text != nullptr ? setName(s, text) : MC_NO_MEMORY;
  ImUnlockHandle(handle);
  return r;
}

// Returns the name in a new runtime handle, which passes to the caller through args[0]. On failure
// nothing is written there and the handle is disposed of here.
LONG getDataRef(const MpComponentCall *call, DhlrStorage *s) {
  auto *out = pointer<DWORD>(call->args[0]);
  const int length = s->fileName->GetLength();
  const DWORD handle = ImNewHandle(static_cast<DWORD>(length + 1));
  char *at = handle != 0 ? lockHandle(handle) : nullptr;
  if (at == nullptr || out == nullptr) {
    if (handle != 0) {
      ImUnlockHandle(handle);
      ImDisposeHandle(handle);
    }
    return MC_NO_MEMORY;
  }
  // The extra byte is the terminator: a 5-character name fills a 6-byte handle.
  std::memcpy(at, static_cast<const char *>(*s->fileName), static_cast<size_t>(length) + 1);
  ImUnlockHandle(handle);
  *out = handle;
  return MC_OK;
}

// Answers through a 16-bit answer what `test` says of a handle's text.
template <class Test>
LONG answerOfName(const MpComponentCall *call, Test test) {
  // A null handle answers 0 with MC_OK, while a handle without an address fails and leaves the
  // caller's answer unwritten.
  auto *answer = pointer<WORD>(call->args[1]);
  const DWORD handle = call->args[0];
  WORD result = 0;
  if (handle != 0) {
    const char *text = handleText(handle);
    if (text != nullptr) result = test(text);
    ImUnlockHandle(handle);
    if (text == nullptr) return MC_NO_MEMORY;
  }
  if (answer != nullptr) *answer = result;
  return MC_OK;
}

LONG compareDataRef(const MpComponentCall *call, DhlrStorage *s) {
  return answerOfName(call, [s](const char *text) { return WORD(*s->fileName == text ? 1 : 0); });
}

LONG canUseDataRef(const MpComponentCall *call, DhlrStorage *s) {
  // Lookup finds a file only while some cache reference is open on it, so a name the cache does
  // not currently hold answers 0.
  return answerOfName(call, [s](const char *text) { return WORD(s->registry->Lookup(text) != nullptr ? 3 : 0); });
}

LONG nothing(const MpComponentCall *, DhlrStorage *) { return MC_OK; }

// Positions the instance's reference, then reads at once; the completion procedure, if given, is
// called before this returns and gets the same result code.
LONG readData(const MpComponentCall *call, DhlrStorage *s) {
  void *buffer = pointer<void>(call->args[0]);
  const DWORD offset = call->args[1], size = call->args[2], reference = call->args[3];
  using Completion = void (*)(void *buffer, DWORD reference, LONG result);
  const auto completion = pointer<void>(call->args[5]) != nullptr ? reinterpret_cast<Completion>(call->args[5]) : nullptr;
  if (buffer == nullptr) return MC_NO_MEMORY;
  if (s->reference == 0) return MC_NO_REFERENCE;
  s->registry->Seek(s->reference, offset);
  DWORD read = 0;
  LONG r = s->registry->Read(s->reference, buffer, size, &read);
  // A short read is not a success for the runtime: 200 bytes asked for and 100 delivered becomes
  // MC_END_OF_FILE, though the 100 bytes are already in the buffer.
  if (r == MC_OK && read < size) r = MC_END_OF_FILE;
  if (completion != nullptr) completion(buffer, reference, r);
  return r;
}

LONG fileSize(const MpComponentCall *call, DhlrStorage *s) {
  if (s->reference == 0) return MC_NO_REFERENCE;
  if (auto *out = pointer<DWORD>(call->args[0])) *out = s->registry->Size(s->reference);
  return MC_OK;
}

LONG scheduleAhead(const MpComponentCall *call, DhlrStorage *) {
  if (auto *out = pointer<DWORD>(call->args[0])) *out = kScheduleAheadMs;
  return MC_OK;
}

// A slot: the function and whether it works on the instance's storage.
struct Slot {
  Selector function;
  // When false the dispatcher passes a null storage pointer, so the function must not use it.
  bool storage;
};

// Selectors -1 .. -7 (slot -selector - 1) and 1 .. 30 (slot selector - 1).
constexpr Slot kNegative[7] = {{open, false}, {close, false}, {canDo, false}};
// Position decides the selector, so the empty entries must stay: fileSize sits at index 17 to
// serve selector 18.
constexpr Slot kPositive[30] = {
    {}, {}, {}, {}, {}, {}, {},
    {openForReading, true},   // 8
    {closeForReading, true},  // 9
    {setDataRef, true},       // 10
    {getDataRef, true},       // 11
    {compareDataRef, true},   // 12
    {nothing, false},         // 13: the periodic task
    {readData, true},         // 14
    {nothing, false},         // 15
    {nothing, true},          // 16: nothing more, whether or not a reference is open
    {},
    {fileSize, true},         // 18
    {canUseDataRef, true},    // 19
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {scheduleAhead, false},   // 30
};

// Null for 0 and for anything outside both ranges; -7 maps to index 6 and 30 to index 29. A slot
// found may still have no function, which callers check separately.
const Slot *slotOf(LONG selector) {
  if (selector <= -1 && selector >= -7) return &kNegative[-selector - 1];
  if (selector >= 1 && selector <= 30) return &kPositive[selector - 1];
  return nullptr;
}

// Consults the same tables as the dispatcher, so the two agree on what is served; selectors mapped
// to `nothing` count as served.
LONG canDo(const MpComponentCall *call, DhlrStorage *) {
  const Slot *slot = slotOf(static_cast<LONG>(call->args[0]));
  return slot != nullptr && slot->function != nullptr ? 1 : 0;
}

}  // namespace

DWORD mp_ThngIdentify(HGLOBAL *where) {
  // 18 bytes: three 16-bit words, then three 4-byte pointers at offsets 6, 10 and 14.
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 18);
  BYTE *at = block != 0 ? static_cast<BYTE *>(GlobalLock(block)) : nullptr;
  if (at == nullptr || where == nullptr) {
    if (block != 0) GlobalFree(block);
    return 0;
  }
  const WORD words[3] = {0, 1, 1};
  const Registration *record = &g_registration;
  // Held in variables so that their values can be copied bytewise; the offsets in the block are
  // not multiples of 4.
  void (*image)(FARPROC) = receiveImage, (*manager)(FARPROC) = receiveManager;
  std::memcpy(at, words, sizeof words);
  std::memcpy(at + 6, &record, 4);
  std::memcpy(at + 10, &image, 4);
  std::memcpy(at + 14, &manager, 4);
  GlobalUnlock(block);
  *where = block;
  return kThng;
}

// Finds the slot, locks the instance's storage if the slot asks for it, and passes the function's
// result on.
DWORD mp_DataHandlerDispatch(const MpComponentCall *call) {
  const Slot *slot = call != nullptr ? slotOf(call->selector) : nullptr;
  if (slot == nullptr || slot->function == nullptr) return MP_SELECTOR_NOT_SERVED;
  if (!slot->storage) return static_cast<DWORD>(slot->function(call, nullptr));
  const auto block = static_cast<HGLOBAL>(call->storage);
  auto *s = block != 0 ? static_cast<DhlrStorage *>(GlobalLock(block)) : nullptr;
  if (s == nullptr) return static_cast<DWORD>(MC_NO_MEMORY);
  // The storage is locked only for the length of this call, so a selector function must not keep
  // the pointer.
  const LONG r = slot->function(call, s);
  GlobalUnlock(block);
  // Negative codes keep their bit pattern: -2046 leaves as 0xFFFFF802.
  return static_cast<DWORD>(r);
}
