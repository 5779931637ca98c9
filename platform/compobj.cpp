// compobj.cpp: the task allocator, identifiers and external locks.
#include "win16/compobj.h"

#include "win16/toolhelp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

// Hands out memory through one allocator for the whole process, which remembers its live blocks,
// and keeps a table of external locks on objects. CoGetMalloc returns that allocator, and
// StringFromCLSID takes its text from it, so the caller has to free the text there.
// CoLockObjectExternal counts locks by object and matches each with a reference on the object
// itself. Allocator and lock table have separate mutexes. Further calls read the counts or make
// allocations fail on purpose.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

constexpr DWORD kNeverFail = 0xFFFFFFFFu;

// The task allocator: the blocks it gave with their sizes, so that GetSize,
// DidAlloc and the live count can answer and a foreign block is told apart.
class TaskAllocator final : public IMalloc {
 public:
  HRESULT QueryInterface(const IID &iid, void **out) override {
    if (out == nullptr) return E_POINTER;
    *out = IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IMalloc) ? this : nullptr;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  // The allocator lives as long as the process: references are not counted
  // beyond what their answers tell.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  void *Alloc(ULONG size) override {
    std::lock_guard<std::mutex> hold(lock_);
    if (!mayAllocate()) return nullptr;
    // A request for 0 bytes still gets a block of its own, since malloc(0) may return null; its
    // recorded size stays 0.
    void *block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) blocks_[block] = size;
    return block;
  }
  void *Realloc(void *block, ULONG size) override {
    // Both hand-offs come before the lock is taken, because Alloc and Free take it themselves and
    // a std::mutex cannot be locked twice by one thread.
    if (block == nullptr) return Alloc(size);
    if (size == 0) {
      Free(block);
      return nullptr;
    }
    std::lock_guard<std::mutex> hold(lock_);
    auto found = blocks_.find(block);
    // The block is looked up first, so a foreign one does not use up an allowed success. On each
    // null return from here on, the old block stays allocated and recorded.
    if (found == blocks_.end() || !mayAllocate()) return nullptr;
    void *grown = std::realloc(block, size);
    if (grown == nullptr) return nullptr;
    blocks_.erase(found);
    blocks_[grown] = size;
    return grown;
  }
  void Free(void *block) override {
    if (block == nullptr) return;
    std::lock_guard<std::mutex> hold(lock_);
    auto found = blocks_.find(block);
    if (found == blocks_.end()) {
      // A pointer not in the table, such as one already freed, is counted and never reaches
      // std::free.
      foreignFrees_++;
      return;
    }
    blocks_.erase(found);
    std::free(block);
  }
  ULONG GetSize(void *block) override {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = block != nullptr ? blocks_.find(block) : blocks_.end();
    // The largest ULONG stands for a null or foreign block, as 0 is the true size of an empty one.
    return found != blocks_.end() ? found->second : static_cast<ULONG>(-1);
  }
  INT16 DidAlloc(void *block) override {
    if (block == nullptr) return -1;
    std::lock_guard<std::mutex> hold(lock_);
    return blocks_.count(block) != 0 ? 1 : 0;
  }
  void HeapMinimize() override {}

  DWORD live() {
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<DWORD>(blocks_.size());
  }
  DWORD foreignFrees() {
    std::lock_guard<std::mutex> hold(lock_);
    return foreignFrees_;
  }
  void failAfter(DWORD successes) {
    std::lock_guard<std::mutex> hold(lock_);
    successesLeft_ = successes;
  }

 private:
  // Counts an allocation against the failure setting; false when it fails.
  bool mayAllocate() {
    // Runs with lock_ held by the caller. After failAfter(2), two allocations pass and later ones
    // fail until the setting changes; kNeverFail is not counted down.
    if (successesLeft_ == kNeverFail) return true;
    if (successesLeft_ == 0) return false;
    successesLeft_--;
    return true;
  }

  std::mutex lock_;
  std::map<void *, ULONG> blocks_;
  DWORD foreignFrees_ = 0;
  DWORD successesLeft_ = kNeverFail;
};

TaskAllocator &taskAllocator() {
  static TaskAllocator *allocator = new TaskAllocator;  // outlives every static destructor
  return *allocator;
}

DWORD g_process = 0;

// External locks: the locks each object holds, and the record of calls.
std::mutex g_lockMutex;
std::map<IUnknown *, DWORD> g_locks;
W16ComLockRecord g_lockRecord;

}  // namespace

HRESULT CoGetMalloc(DWORD context, IMalloc **out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (context != MEMCTX_TASK) return E_INVALIDARG;
  *out = &taskAllocator();
  (*out)->AddRef();
  return S_OK;
}

// A process set to 0 means none is set, and the current task answers instead.
DWORD CoGetCurrentProcess(void) { return g_process != 0 ? g_process : GetCurrentTask(); }

BOOL IsEqualGUID(const GUID &a, const GUID &b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

HRESULT StringFromCLSID(const CLSID &id, char **text) {
  if (text == nullptr) return E_INVALIDARG;
  // Two braces, 32 hex digits and 4 dashes make 38 characters, and the terminator makes 39.
  constexpr size_t kLength = 39;
  *text = static_cast<char *>(taskAllocator().Alloc(kLength));
  if (*text == nullptr) return E_OUTOFMEMORY;
  std::snprintf(*text, kLength, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1],
                id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return S_OK;
}

HRESULT CoLockObjectExternal(IUnknown *object, BOOL lock, BOOL lastUnlockReleases) {
  {
    std::lock_guard<std::mutex> hold(g_lockMutex);
    // Noted before the checks, so refused calls are counted too; lockedObjects changes only when
    // the table was updated.
    g_lockRecord.calls++;
    g_lockRecord.lastObject = object;
    g_lockRecord.lastLock = lock;
    g_lockRecord.lastUnlockReleases = lastUnlockReleases;
    if (object == nullptr) return E_INVALIDARG;
    if (lock) {
      g_locks[object]++;
    } else {
      auto found = g_locks.find(object);
      // An unlock without a matching lock ends here, before Release could drop a reference that no
      // lock took.
      if (found == g_locks.end()) return E_UNEXPECTED;
      // The entry goes with its last lock, so the table's size counts objects and not locks: two
      // locks on one object count as 1.
      if (--found->second == 0) g_locks.erase(found);
    }
    g_lockRecord.lockedObjects = static_cast<DWORD>(g_locks.size());
  }
  // The object's own count changes outside the table's lock: its Release
  // may end it, and its destructor may lock or unlock again.
  if (lock)
    object->AddRef();
  else
    object->Release();
  return S_OK;
}

DWORD w16h_LiveComBlocks(void) { return taskAllocator().live(); }
DWORD w16h_ForeignComFrees(void) { return taskAllocator().foreignFrees(); }
void w16_FailComAllocation(DWORD successes) { taskAllocator().failAfter(successes); }
void w16_SetComProcess(DWORD process) { g_process = process; }

W16ComLockRecord w16_ComLockRecord(void) {
  std::lock_guard<std::mutex> hold(g_lockMutex);
  return g_lockRecord;
}
