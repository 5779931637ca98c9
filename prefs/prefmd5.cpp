// prefmd5.cpp: the MD5 message digest of RFC 1321.
#include "optstore/prefmd5.h"

#include <cmath>
#include <cstring>

#include "basert16/prhost.h"

namespace {

const uint32 kInitialChain[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};

// The sine table: T[i] is the integer part of 2^32 * |sin(i + 1)|, i in
// radians.  Computed once; every value is exact in a double.
const uint32 *sineTable() {
  static const struct Table {
    uint32 t[64];
    Table() {
      for (int i = 0; i < 64; ++i)
        t[i] = static_cast<uint32>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
    }
  } table;
  return table.t;
}

uint32 F(uint32 x, uint32 y, uint32 z) { return (x & y) | (~x & z); }
uint32 G(uint32 x, uint32 y, uint32 z) { return (x & z) | (y & ~z); }
uint32 H(uint32 x, uint32 y, uint32 z) { return x ^ y ^ z; }
uint32 I(uint32 x, uint32 y, uint32 z) { return y ^ (x | ~z); }

uint32 rotateLeft(uint32 x, int s) { return (x << s) | (x >> (32 - s)); }

}  // namespace

// Words to bytes, least significant byte first.
static void md5_Encode(uint8 *out, const uint32 *words, uint16 length) {
  for (uint16 i = 0, j = 0; j < length; ++i, j += 4) {
    out[j] = static_cast<uint8>(words[i]);
    out[j + 1] = static_cast<uint8>(words[i] >> 8);
    out[j + 2] = static_cast<uint8>(words[i] >> 16);
    out[j + 3] = static_cast<uint8>(words[i] >> 24);
  }
}

// Bytes to words, least significant byte first.
static void md5_Decode(uint32 *words, const uint8 *in, uint16 length) {
  for (uint16 i = 0, j = 0; j < length; ++i, j += 4)
    words[i] = static_cast<uint32>(in[j]) | static_cast<uint32>(in[j + 1]) << 8 |
               static_cast<uint32>(in[j + 2]) << 16 | static_cast<uint32>(in[j + 3]) << 24;
}

// One 64-byte block into the chaining words: a = b + ((a + f(b, c, d) +
// X[k] + T[i]) <<< s) for the standard's 64 steps.
static void md5_Transform(uint32 chain[4], const uint8 block[64]) {
  const uint32 *T = sineTable();
  uint32 x[16];
  md5_Decode(x, block, 64);
  uint32 a = chain[0], b = chain[1], c = chain[2], d = chain[3];
#define STEP(f, a, b, c, d, k, s, i) a = b + rotateLeft(a + f(b, c, d) + x[k] + T[i], s)
  // Round 1: F, message word k = i (mod 16).
  STEP(F, a, b, c, d,  0,  7,  0);
  STEP(F, d, a, b, c,  1, 12,  1);
  STEP(F, c, d, a, b,  2, 17,  2);
  STEP(F, b, c, d, a,  3, 22,  3);
  STEP(F, a, b, c, d,  4,  7,  4);
  STEP(F, d, a, b, c,  5, 12,  5);
  STEP(F, c, d, a, b,  6, 17,  6);
  STEP(F, b, c, d, a,  7, 22,  7);
  STEP(F, a, b, c, d,  8,  7,  8);
  STEP(F, d, a, b, c,  9, 12,  9);
  STEP(F, c, d, a, b, 10, 17, 10);
  STEP(F, b, c, d, a, 11, 22, 11);
  STEP(F, a, b, c, d, 12,  7, 12);
  STEP(F, d, a, b, c, 13, 12, 13);
  STEP(F, c, d, a, b, 14, 17, 14);
  STEP(F, b, c, d, a, 15, 22, 15);
  // Round 2: G, message word k = 1 + 5i (mod 16).
  STEP(G, a, b, c, d,  1,  5, 16);
  STEP(G, d, a, b, c,  6,  9, 17);
  STEP(G, c, d, a, b, 11, 14, 18);
  STEP(G, b, c, d, a,  0, 20, 19);
  STEP(G, a, b, c, d,  5,  5, 20);
  STEP(G, d, a, b, c, 10,  9, 21);
  STEP(G, c, d, a, b, 15, 14, 22);
  STEP(G, b, c, d, a,  4, 20, 23);
  STEP(G, a, b, c, d,  9,  5, 24);
  STEP(G, d, a, b, c, 14,  9, 25);
  STEP(G, c, d, a, b,  3, 14, 26);
  STEP(G, b, c, d, a,  8, 20, 27);
  STEP(G, a, b, c, d, 13,  5, 28);
  STEP(G, d, a, b, c,  2,  9, 29);
  STEP(G, c, d, a, b,  7, 14, 30);
  STEP(G, b, c, d, a, 12, 20, 31);
  // Round 3: H, message word k = 5 + 3i (mod 16).
  STEP(H, a, b, c, d,  5,  4, 32);
  STEP(H, d, a, b, c,  8, 11, 33);
  STEP(H, c, d, a, b, 11, 16, 34);
  STEP(H, b, c, d, a, 14, 23, 35);
  STEP(H, a, b, c, d,  1,  4, 36);
  STEP(H, d, a, b, c,  4, 11, 37);
  STEP(H, c, d, a, b,  7, 16, 38);
  STEP(H, b, c, d, a, 10, 23, 39);
  STEP(H, a, b, c, d, 13,  4, 40);
  STEP(H, d, a, b, c,  0, 11, 41);
  STEP(H, c, d, a, b,  3, 16, 42);
  STEP(H, b, c, d, a,  6, 23, 43);
  STEP(H, a, b, c, d,  9,  4, 44);
  STEP(H, d, a, b, c, 12, 11, 45);
  STEP(H, c, d, a, b, 15, 16, 46);
  STEP(H, b, c, d, a,  2, 23, 47);
  // Round 4: I, message word k = 7i (mod 16).
  STEP(I, a, b, c, d,  0,  6, 48);
  STEP(I, d, a, b, c,  7, 10, 49);
  STEP(I, c, d, a, b, 14, 15, 50);
  STEP(I, b, c, d, a,  5, 21, 51);
  STEP(I, a, b, c, d, 12,  6, 52);
  STEP(I, d, a, b, c,  3, 10, 53);
  STEP(I, c, d, a, b, 10, 15, 54);
  STEP(I, b, c, d, a,  1, 21, 55);
  STEP(I, a, b, c, d,  8,  6, 56);
  STEP(I, d, a, b, c, 15, 10, 57);
  STEP(I, c, d, a, b,  6, 15, 58);
  STEP(I, b, c, d, a, 13, 21, 59);
  STEP(I, a, b, c, d,  4,  6, 60);
  STEP(I, d, a, b, c, 11, 10, 61);
  STEP(I, c, d, a, b,  2, 15, 62);
  STEP(I, b, c, d, a,  9, 21, 63);
#undef STEP
  chain[0] += a;
  chain[1] += b;
  chain[2] += c;
  chain[3] += d;
  std::memset(x, 0, sizeof x);
}

Md5State *md5_Create(void) { return static_cast<Md5State *>(rt_calloc(1, sizeof(Md5State))); }

void md5_Release(Md5State *state, PRBool freeIt) {
  if (!freeIt || state == nullptr) return;
  std::memset(state, 0, sizeof *state);
  rt_free(state);
}

void md5_Start(Md5State *state) {
  std::memcpy(state->chain, kInitialChain, sizeof kInitialChain);
  state->bits[0] = state->bits[1] = 0;
}

void md5_Feed(Md5State *state, const void *data, uint16 length) {
  const auto *in = static_cast<const uint8 *>(data);
  uint32 used = (state->bits[0] >> 3) & 63;
  uint32 added = static_cast<uint32>(length) << 3;
  state->bits[0] += added;
  if (state->bits[0] < added) state->bits[1]++;
  uint32 room = 64 - used;
  uint32 i = 0;
  if (length >= room) {
    std::memcpy(state->block + used, in, room);
    md5_Transform(state->chain, state->block);
    for (i = room; i + 64 <= length; i += 64) md5_Transform(state->chain, in + i);
    used = 0;
  }
  std::memcpy(state->block + used, in + i, length - i);
}

void md5_Finish(Md5State *state, uint8 *digest, uint16 *length, uint16 maximum) {
  // 0x80, zeros up to 56 bytes modulo 64, then the bit count as it was
  // before the padding, low byte first.
  static const uint8 kPadding[64] = {0x80};
  uint8 count[8];
  md5_Encode(count, state->bits, 8);
  uint32 used = (state->bits[0] >> 3) & 63;
  md5_Feed(state, kPadding, static_cast<uint16>(used < 56 ? 56 - used : 120 - used));
  md5_Feed(state, count, 8);
  if (maximum < MD5_DIGEST_LENGTH) {
    *length = 0;
    return;
  }
  md5_Encode(digest, state->chain, MD5_DIGEST_LENGTH);
  *length = MD5_DIGEST_LENGTH;
}
