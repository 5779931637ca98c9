// The task allocator, identifiers and their text, external locks.
#include "win16/compobj.h"

#include "win16/toolhelp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Tests the task allocator, the text form of identifiers, external locks and the process number.
// The fixture fetches the allocator and notes the live block count before each test. TearDown
// resets the allocation limit and process number, which outlast a test, and then expects the same
// count, so each test must free what it allocates. Counted is a small object whose end can be
// watched while locks come and go.
class Com : public ::testing::Test {
 protected:
  IMalloc *malloc_ = nullptr;
  DWORD liveAtStart = 0;

  void SetUp() override {
    ASSERT_EQ(CoGetMalloc(MEMCTX_TASK, &malloc_), S_OK);
    liveAtStart = w16h_LiveComBlocks();
  }
  void TearDown() override {
    w16_FailComAllocation(0xFFFFFFFFu);
    w16_SetComProcess(0);
    EXPECT_EQ(w16h_LiveComBlocks(), liveAtStart) << "a test left task-allocator blocks";
    malloc_->Release();
  }
};

TEST_F(Com, TheTaskAllocatorKnowsItsBlocks) {
  void *a = malloc_->Alloc(10);
  // A request for 0 bytes still gives a real block, which counts as live and must be freed.
  void *empty = malloc_->Alloc(0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(w16h_LiveComBlocks(), liveAtStart + 2);
  EXPECT_EQ(malloc_->GetSize(a), 10u);
  EXPECT_EQ(malloc_->GetSize(empty), 0u);
  EXPECT_EQ(malloc_->DidAlloc(a), 1);
  int local = 0;
  EXPECT_EQ(malloc_->DidAlloc(&local), 0);
  // DidAlloc has three answers: 1 for its own block, 0 for a foreign pointer and -1 for null.
  EXPECT_EQ(malloc_->DidAlloc(nullptr), -1);
  EXPECT_EQ(malloc_->GetSize(nullptr), static_cast<ULONG>(-1));

  std::memcpy(a, "0123456789", 10);
  void *grown = malloc_->Realloc(a, 5000);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(std::memcmp(grown, "0123456789", 10), 0);
  EXPECT_EQ(malloc_->GetSize(grown), 5000u);
  // The block is gone after this, so grown must not be freed again below.
  EXPECT_EQ(malloc_->Realloc(grown, 0), nullptr);  // frees
  void *fresh = malloc_->Realloc(nullptr, 3);      // allocates
  EXPECT_EQ(malloc_->GetSize(fresh), 3u);

  // The counter is a running total, so the test compares the difference. Of the two frees that
  // follow only the foreign one counts, as freeing null is allowed.
  DWORD foreign = w16h_ForeignComFrees();
  malloc_->Free(&local);
  malloc_->Free(nullptr);
  EXPECT_EQ(w16h_ForeignComFrees(), foreign + 1);
  EXPECT_EQ(malloc_->Realloc(&local, 8), nullptr);  // not its block: left alone
  malloc_->Free(fresh);
  malloc_->Free(empty);
}

TEST_F(Com, AFailingAllocatorRefusesFromTheSetPointOn) {
  void *kept = malloc_->Alloc(4);
  // Two more allocations succeed and the third fails. The block in kept was made earlier and does
  // not use up the limit.
  w16_FailComAllocation(2);
  void *one = malloc_->Alloc(1);
  void *two = malloc_->Alloc(1);
  EXPECT_NE(one, nullptr);
  EXPECT_NE(two, nullptr);
  EXPECT_EQ(malloc_->Alloc(1), nullptr);
  EXPECT_EQ(malloc_->Realloc(kept, 100), nullptr);
  EXPECT_EQ(malloc_->GetSize(kept), 4u);  // a failed growth keeps the block
  // Starts as a non-null junk value, so the null check afterwards proves that the failing call
  // cleared it.
  char *text = reinterpret_cast<char *>(1);
  EXPECT_EQ(StringFromCLSID(IID_IUnknown, &text), E_OUTOFMEMORY);
  EXPECT_EQ(text, nullptr);
  w16_FailComAllocation(0xFFFFFFFFu);
  void *grown = malloc_->Realloc(kept, 100);
  EXPECT_NE(grown, nullptr);
  // kept is not in the list because grown has replaced it.
  for (void *p : {one, two, grown}) malloc_->Free(p);
}

TEST_F(Com, CoGetMallocAnswersOnlyTheTaskContext) {
  IMalloc *other = reinterpret_cast<IMalloc *>(1);
  EXPECT_EQ(CoGetMalloc(2, &other), E_INVALIDARG);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(CoGetMalloc(MEMCTX_TASK, nullptr), E_INVALIDARG);
  void *asked = nullptr;
  EXPECT_EQ(malloc_->QueryInterface(IID_IMalloc, &asked), S_OK);
  EXPECT_EQ(asked, malloc_);
  EXPECT_EQ(malloc_->QueryInterface(IID_IUnknown, &asked), S_OK);
  EXPECT_EQ(malloc_->QueryInterface(IID_IClassFactory, &asked), E_NOINTERFACE);
  EXPECT_EQ(asked, nullptr);
}

TEST_F(Com, IdentifiersReadInBracedUpperCaseHexadecimal) {
  const struct {
    CLSID id;
    const char *text;
  } rows[] = {
      {IID_IUnknown, "{00000000-0000-0000-C000-000000000046}"},
      {IID_IClassFactory, "{00000001-0000-0000-C000-000000000046}"},
      {{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}},
       "{12345678-9ABC-DEF0-0102-030405060708}"},
      {{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
       "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
      {{0xa0b0c0d0, 0x00e0, 0x0f00, {0xab, 0, 0xcd, 0, 0xef, 0, 0, 0x01}},
       "{A0B0C0D0-00E0-0F00-AB00-CD00EF000001}"},
  };
  for (const auto &row : rows) {
    char *text = nullptr;
    ASSERT_EQ(StringFromCLSID(row.id, &text), S_OK);
    EXPECT_STREQ(text, row.text);
    // 32 digits, 4 dashes, 2 braces and the terminator make 39.
    EXPECT_EQ(malloc_->GetSize(text), 39u);
    malloc_->Free(text);
  }
  EXPECT_TRUE(IsEqualGUID(rows[2].id, rows[2].id));
  EXPECT_FALSE(IsEqualGUID(IID_IUnknown, IID_IClassFactory));
  GUID almost = rows[3].id;
  // Only the last byte differs, so a comparison that stopped short would call the two equal.
  almost.Data4[7] = 0xFE;
  EXPECT_FALSE(IsEqualGUID(almost, rows[3].id));
}

// An object that ends itself when its last reference goes.
struct Counted final : IUnknown {
  // The creator holds the first reference.
  ULONG refs = 1;
  bool *ended;
  explicit Counted(bool *e) : ended(e) {}
  HRESULT QueryInterface(const IID &, void **out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    if (--refs != 0) return refs;
    *ended = true;
    // refs goes with the object, so the next line returns a constant.
    delete this;
    return 0;
  }
};

TEST_F(Com, AnExternalLockKeepsAnObjectUntilItIsUnlocked) {
  bool ended = false;
  auto *object = new Counted(&ended);
  DWORD calls = w16_ComLockRecord().calls;
  ASSERT_EQ(CoLockObjectExternal(object, TRUE, TRUE), S_OK);
  EXPECT_EQ(object->refs, 2u);
  EXPECT_EQ(w16_ComLockRecord().lockedObjects, 1u);
  // Creator and lock made two references. This leaves one, and the unlock below drops the last and
  // ends the object.
  object->Release();  // the creator's reference: the lock keeps it
  EXPECT_FALSE(ended);
  ASSERT_EQ(CoLockObjectExternal(object, FALSE, TRUE), S_OK);
  EXPECT_TRUE(ended);
  W16ComLockRecord record = w16_ComLockRecord();
  EXPECT_EQ(record.calls, calls + 2);
  EXPECT_EQ(record.lastLock, FALSE);
  EXPECT_EQ(record.lastUnlockReleases, TRUE);
  EXPECT_EQ(record.lockedObjects, 0u);

  bool other = false;
  auto *unlocked = new Counted(&other);
  // Unlocking an object that was never locked is refused and leaves its reference count alone.
  EXPECT_EQ(CoLockObjectExternal(unlocked, FALSE, TRUE), E_UNEXPECTED);
  EXPECT_EQ(unlocked->refs, 1u);
  EXPECT_EQ(CoLockObjectExternal(nullptr, TRUE, TRUE), E_INVALIDARG);
  // The two refused calls are counted along with the two that worked.
  EXPECT_EQ(w16_ComLockRecord().calls, calls + 4);
  unlocked->Release();
  EXPECT_TRUE(other);
}

TEST_F(Com, TheProcessNumberIsTheTasksUnlessAnotherIsSet) {
  EXPECT_EQ(CoGetCurrentProcess(), static_cast<DWORD>(GetCurrentTask()));
  // The value needs more than 16 bits, so it would show if the number were cut to that width.
  w16_SetComProcess(0x12345);
  EXPECT_EQ(CoGetCurrentProcess(), 0x12345u);
  w16_SetComProcess(0);
  EXPECT_EQ(CoGetCurrentProcess(), static_cast<DWORD>(GetCurrentTask()));
}

}  // namespace
