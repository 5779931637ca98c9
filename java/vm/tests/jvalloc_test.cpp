// Objects, arrays and their piece directories, class bodies and memory.
#include <gtest/gtest.h>

#include <string.h>

#include "basert16/prgc.h"
#include "jvalloc.h"
#include "jvclass.h"
#include "jvhooks_fixture.h"

namespace {

// Starts the VM if needed and resets the hooks before each test. The Sizes tests do without it
// because they just compute on codes and lengths.
class Alloc : public testing::Test {
 protected:
  void SetUp() override {
    jvt::StartVM();
    jvt::ResetHooks();
  }
};

// A handle is two 4-byte words, body and methods. The tests count on this when they expect a flat
// body at handle + 1.
static_assert(sizeof(JHandle) == 8);

// Meaningful for a pieced array alone; in a flat one the same bytes are elements or lie past them.
int32 pieceCount(HArray *a) {
  int32 n;
  memcpy(&n, static_cast<char *>(a->body) + ARRAY_PIECE_COUNT_OFFSET, 4);
  return n;
}

// Handles are numbered from 1 to the piece count, because the first 32,768 bytes of elements sit
// in the directory's own body. The last one is for the remainder and may be null.
HArray *piece(HArray *a, int32 p) {
  HArray *h;
  memcpy(&h, static_cast<char *>(a->body) + ARRAY_PIECE_HANDLE_OFFSET(p), 4);
  return h;
}

// A size that doesn't fit an int32 gives -1: 0x20000000 ints of 4 bytes would be 2^31 bytes, one
// more than the largest int32. 0x3FFFFFFF shorts still fit, at 0x7FFFFFFE.
TEST(Sizes, ElementBytesWithoutOverflow) {
  struct Case {
    int32 type, length, bytes;
  } cases[] = {
      {T_INT, 0x20000000, -1}, {T_CLASS, 0, 0},         {T_BYTE, 0x7FFFFFFF, 0x7FFFFFFF},
      {T_LONG, 3, 24},         {T_CHAR, 5, 10},         {T_BOOLEAN, 7, 7},
      {T_DOUBLE, 0x10000000, -1}, {T_SHORT, 0x3FFFFFFF, 0x7FFFFFFE}, {T_FLOAT, 1, 4},
  };
  for (const Case &c : cases) EXPECT_EQ(sizearray(c.type, c.length), c.bytes) << c.type << " " << c.length;
  // The low two bits of a type code are the power of two of its element size. T_CLASS is the
  // exception, with 4-byte handles.
  for (int32 type : {T_CLASS, T_BOOLEAN, T_CHAR, T_FLOAT, T_DOUBLE, T_BYTE, T_SHORT, T_INT, T_LONG})
    EXPECT_EQ(ArrayElementSize(type), type == T_CLASS ? 4 : 1 << (type & 3));
}

TEST(Sizes, MarkedCodesDecodeToTheirType) {
  // These codes are marked as pieced with 0x18 and the ones below with 4. One bit would not do for
  // both: T_CHAR is 5 and already contains 4, so it is marked as 0x1D.
  for (int32 type : {T_CLASS, T_BOOLEAN, T_CHAR, T_FLOAT, T_DOUBLE}) {
    EXPECT_EQ(ArrayTypeOfMethods(uint32(type | 0x18)), type);
    EXPECT_TRUE(IsPiecedMethods(uint32(type | 0x18)));
  }
  for (int32 type : {T_BYTE, T_SHORT, T_INT, T_LONG}) {
    EXPECT_EQ(ArrayTypeOfMethods(uint32(type | 4)), type);
    EXPECT_TRUE(IsPiecedMethods(uint32(type | 4)));
    EXPECT_FALSE(IsPiecedMethods(uint32(type)));
  }
  EXPECT_EQ(ArrayTypeOfMethods(0x12345680u), 0);  // a method table: an object
}

TEST_F(Alloc, SmallArraysAreFlat) {
  HArray *chars = ArrayAlloc(T_CHAR, 5);
  ASSERT_NE(chars, nullptr);
  // The word holds the length above five bits of type code: (5 << 5) | 5 is 0xA5.
  EXPECT_EQ(chars->methods, 0xA5u);
  EXPECT_EQ(chars->body, chars + 1);
  EXPECT_EQ(ArrayLength(chars), 5);
  for (int32 i = 0; i < 5; ++i) EXPECT_EQ(static_cast<unicode *>(chars->body)[i], 0);

  HArray *refs = ArrayAlloc(T_CLASS, 0);
  ASSERT_NE(refs, nullptr);
  // The class slot follows the last element, so with no elements it is at the very start of the
  // body.
  EXPECT_EQ(ArrayElementClassSlot(refs), static_cast<ClassHandle **>(refs->body));
  HArray *ints = ArrayAlloc(T_INT, 8192);  // exactly 32,768 bytes
  EXPECT_FALSE(IsPiecedMethods(ints->methods));
  EXPECT_EQ(ArrayElementAddress(ints, 8191), static_cast<int32 *>(ints->body) + 8191);
}

struct PiecedCase {
  int32 type, length;
  // The size in bytes divided by 32,768, rounded down. 100,000 chars are 200,000 bytes: n is 6,
  // and the 3,392 bytes left over make a remainder of 1,696 chars.
  int32 pieces;        /* n */
  int32 remainderLength; /* 0: null remainder slot */
};

TEST_F(Alloc, LargeArraysArePieceDirectories) {
  const PiecedCase cases[] = {
      {T_INT, 8193, 1, 1},  {T_BYTE, 65536, 2, 0},     {T_CHAR, 100000, 6, 1696},
      {T_LONG, 4097, 1, 1}, {T_CLASS, 20000, 2, 3616}, {T_DOUBLE, 100000, 24, 1696},
      {T_BOOLEAN, 32769, 1, 1},
  };
  for (const PiecedCase &c : cases) {
    HArray *a = ArrayAlloc(c.type, c.length);
    ASSERT_NE(a, nullptr) << c.type;
    EXPECT_TRUE(IsPiecedMethods(a->methods));
    EXPECT_EQ(ArrayTypeOfMethods(a->methods), c.type);
    EXPECT_EQ(ArrayLength(a), c.length);
    EXPECT_EQ(pieceCount(a), c.pieces) << c.type;
    int32 size = ArrayElementSize(c.type);
    // The pieces before the last are full, each with the header of a flat array; for ints that is
    // a length of 8192. With n at 1 there are none, just the directory's own part and the
    // remainder.
    for (int32 p = 1; p < c.pieces; ++p) {
      EXPECT_EQ(piece(a, p)->methods, (uint32(ARRAY_PIECE_BYTES / size) << 5) | uint32(c.type));
    }
    HArray *rest = piece(a, c.pieces);
    if (c.remainderLength == 0) EXPECT_EQ(rest, nullptr);
    else EXPECT_EQ(rest->methods, (uint32(c.remainderLength) << 5) | uint32(c.type));
    // Every element lands in its piece and reads back.
    for (int32 i = 0; i < c.length; ++i) {
      uint8 *e = static_cast<uint8 *>(ArrayElementAddress(a, i));
      memset(e, static_cast<int>(i * 7 + 1), static_cast<size_t>(size));
    }
    for (int32 i = 0; i < c.length; i += 97) {
      // Works out the address independently of ArrayElementAddress. Char 19,400 is at byte 38,800,
      // which is piece 1, offset 6,032.
      int32 byte = i * size;
      int32 p = byte / ARRAY_PIECE_BYTES;
      uint8 *expect = p == 0 ? static_cast<uint8 *>(a->body) + byte
                             : static_cast<uint8 *>(piece(a, p)->body) + byte % ARRAY_PIECE_BYTES;
      EXPECT_EQ(ArrayElementAddress(a, i), expect);
      EXPECT_EQ(*expect, static_cast<uint8>(i * 7 + 1));
    }
    if (c.type == T_CLASS) {
      // Each piece is a reference array with its own (empty) class slot.
      for (int32 p = 1; p <= c.pieces; ++p) EXPECT_EQ(*ArrayElementClassSlot(piece(a, p)), nullptr);
      ClassHandle **slot = ArrayElementClassSlot(a);
      // In a directory the class slot comes right after the last piece handle, hence the 4.
      EXPECT_EQ(reinterpret_cast<char *>(slot), static_cast<char *>(a->body) + ARRAY_PIECE_HANDLE_OFFSET(c.pieces) + 4);
      EXPECT_EQ(*slot, nullptr);
    }
  }
}

TEST_F(Alloc, PiecesSurviveCollections) {
  // 160,000 bytes, so most of the elements are in pieces that are reachable just through the
  // directory's handles. If the collector failed to follow them, the arrays allocated below could
  // take over their memory and change the values.
  HArray *longs = ArrayAlloc(T_LONG, 20000);
  ASSERT_NE(longs, nullptr);
  for (int32 i = 0; i < 20000; ++i) {
    int64 v = int64{i} * 1000003;
    memcpy(ArrayElementAddress(longs, i), &v, 8);
  }
  for (int round = 0; round < 3; ++round) {
    PR_GC();
    for (int32 k = 0; k < 200; ++k) ASSERT_NE(ArrayAlloc(T_BYTE, 4000), nullptr);  // reuse what died
  }
  for (int32 i = 0; i < 20000; ++i) {
    int64 v;
    memcpy(&v, ArrayElementAddress(longs, i), 8);
    ASSERT_EQ(v, int64{i} * 1000003) << i;
  }
}

// The collector's type of a block, from its header word.
intn typeOf(const void *handle) { return static_cast<intn>(static_cast<const uint32 *>(handle)[-1] >> 24); }
// True when the handle's address is 4 above a multiple of 8, which puts the header word in front
// of it on an 8-byte boundary.
bool doubleAligned(const void *handle) { return (reinterpret_cast<uintptr_t>(handle) - 4) % 8 == 0; }

TEST_F(Alloc, EachKindGetsItsCollectorTypeAndAlignment) {
  const VMObjectTypes &t = jvt::Types();
  ClassHandle *h = AllocClassBlock();
  ClassBlock *cb = unhand_class(h);
  cb->instance_size = 4;
  // An object's methods word is its table's address, and the low five bits of that word are where
  // an array keeps its type code. Aligning to 32 keeps them zero, so the object isn't taken for an
  // array.
  static uint32 table[8] __attribute__((aligned(32)));
  table[0] = reinterpret_cast<uint32>(h);
  cb->methodtable = table;
  MethodBlock finalizer{};
  struct Case {
    const char *what;
    HObject *made;
    intn type;
    bool aligned;
  };
  std::vector<Case> cases;
  cases.push_back({"class body", h, t.classBlock, false});
  cases.push_back({"object", ObjectAlloc(h), t.ordinary, true});
  // Each object is allocated as its case is added, so it gets the class as it stands at that
  // moment. The weak-link flag stays set when the finalizer is added, so the next case also shows
  // that a finalizer takes precedence.
  cb->flags |= CCF_WeakLink;
  cases.push_back({"weak-link object", ObjectAlloc(h), t.weakLink, true});
  cb->finalizer = &finalizer;
  cases.push_back({"finalizable object", ObjectAlloc(h), t.finalizable, true});
  cases.push_back({"reference array", ArrayAlloc(T_CLASS, 3), t.ordinary, false});
  cases.push_back({"pieced reference array", ArrayAlloc(T_CLASS, 9000), t.ordinary, false});
  // Ints hold no references, but a directory holds piece handles that the collector must follow,
  // so a pieced array gets the ordinary type whatever its elements are.
  cases.push_back({"pieced int array", ArrayAlloc(T_INT, 9000), t.ordinary, false});
  cases.push_back({"pieced long array", ArrayAlloc(T_LONG, 5000), t.ordinary, true});
  cases.push_back({"long array", ArrayAlloc(T_LONG, 3), t.noReference, true});
  cases.push_back({"double array", ArrayAlloc(T_DOUBLE, 3), t.noReference, true});
  cases.push_back({"byte array", ArrayAlloc(T_BYTE, 3), t.noReference, false});
  cases.push_back({"char array", ArrayAlloc(T_CHAR, 3), t.noReference, false});
  for (const Case &c : cases) {
    ASSERT_NE(c.made, nullptr) << c.what;
    EXPECT_EQ(typeOf(c.made), c.type) << c.what;
    // A false `aligned` means that nothing is required, not that the block must be misaligned.
    EXPECT_TRUE(!c.aligned || doubleAligned(c.made)) << c.what;
  }
}

TEST_F(Alloc, ImpossibleLengthsGiveNull) {
  // The length has the 27 bits above the type code, so 1 << 27 is the first positive length that
  // can't be stored.
  for (int32 length : {-1, int32(0x80000000), 1 << 27, 0x7FFFFFFF})
    for (int32 type : {T_BYTE, T_CHAR, T_CLASS}) EXPECT_EQ(ArrayAlloc(type, length), nullptr) << type << " " << length;
  EXPECT_EQ(ArrayAlloc(T_INT, 0x20000000), nullptr);
}

TEST_F(Alloc, ObjectsAndClassBodies) {
  ClassHandle *h = AllocClassBlock();
  ASSERT_NE(h, nullptr);
  ClassBlock *cb = unhand_class(h);
  EXPECT_EQ(h->methods, 0u);  // java/lang/Class is not known yet
  ASSERT_NE(cb->classpool, nullptr);
  cb->instance_size = 12;
  static uint32 table[8] __attribute__((aligned(32)));
  table[0] = reinterpret_cast<uint32>(h);
  cb->methodtable = table;
  HObject *o = ObjectAlloc(h);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->methods, reinterpret_cast<uint32>(table));
  EXPECT_EQ(o->body, o + 1);
  EXPECT_EQ(memcmp(o->body, "\0\0\0\0\0\0\0\0\0\0\0\0", 12), 0);

  // Class memory: zeroed, and larger than any arena.
  auto *small = static_cast<uint8 *>(classPoolAlloc(cb, 100));
  auto *large = static_cast<uint8 *>(classPoolAlloc(cb, 200000));
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(small[99], 0);
  EXPECT_EQ(large[199999], 0);
  // Writes the whole block, to show that all 200,000 bytes are usable.
  memset(large, 1, 200000);
  // The pool is queued first, since FreeClassArenas then releases what was queued. Nothing may use
  // small or large afterwards.
  QueueClassPoolForRelease(cb->classpool);
  FreeClassArenas();  // the leak checker sees everything go
}

TEST_F(Alloc, ByteAndCharArraysFromData) {
  std::string text(70000, 'x');
  // The pattern repeats every 26 bytes, which doesn't divide 32,768: the second piece starts at
  // 'i', so a piece copied from the start of the text would not match.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  HArray *bytes = makeJavaByteArray(text.data(), static_cast<int32>(text.size()));
  ASSERT_NE(bytes, nullptr);
  for (int32 i = 0; i < 70000; i += 333) EXPECT_EQ(*static_cast<char *>(ArrayElementAddress(bytes, i)), text[i]);
  // A null source leaves the elements zero. 20,000 chars are 40,000 bytes, so the last one is read
  // from the remainder piece.
  HArray *zeroes = makeJavaCharArray(nullptr, 20000);
  unicode c;
  memcpy(&c, ArrayElementAddress(zeroes, 19999), 2);
  EXPECT_EQ(c, 0);
  // Checked before the failing call below, which must both return null and raise the error.
  EXPECT_FALSE(jvt::LastError().pending);
  EXPECT_EQ(makeJavaByteArray(nullptr, -1), nullptr);
  EXPECT_EQ(jvt::LastError().className, "java/lang/OutOfMemoryError");
}

}  // namespace
