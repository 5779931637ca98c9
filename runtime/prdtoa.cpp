// prdtoa.cpp: exact conversion between doubles and decimal text.
//
// Reading (PR_strtod) tries, in order:
//  1. Clinger's fast path: at most 15 digits and a power of ten up to 1e22,
//     one correctly rounded multiplication or division;
//  2. a 192-bit product of the leading 19 digits with the leading 128 bits
//     of the power of five (the method of Eisel and Lemire), accepted only
//     when the product's known error interval holds no halfway point;
//  3. exact comparison of the input, as a multiple-precision integer, with
//     the halfway points beside a candidate double, moving the candidate one
//     unit at a time.
// Writing (PR_dtoa) takes the digits of an integer below 2^53 directly;
// else it scales the double by a power of ten with one product of its
// mantissa and a 128-bit table entry and reads the digits from the integer
// part, again only when the product's error cannot change them; else it
// produces them by exact multiple-precision division (with Steele and
// White's bounds for the shortest modes).
// Nothing here allocates: the multiple-precision integers live on the stack
// with a fixed capacity that bounds every quantity the conversions form
// (see kBigWords).
#include "basert16/prdtoa.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

constexpr uint64 kFractionMask = (1ull << 52) - 1;
constexpr uint64 kHiddenBit = 1ull << 52;
constexpr uint64 kInfinityBits = 0x7FF0000000000000ull;
constexpr int32 kExponentBias = 1075;  // value = mantissa · 2^(field − 1075)
constexpr int32 kMinExponent = -1074;  // of the mantissa's unit bit

// ---------------------------------------------------------------------------
// 128-bit leading parts of the powers of five, built at compile time.

struct Pow5 {
  uint64 hi, lo;  // the leading 128 bits, top bit set
  int32 e2;       // 5^q ≈ (hi · 2^64 + lo) · 2^e2
};

constexpr int32 kPow5Min = -342;  // reading needs -342 ... 308
constexpr int32 kPow5Max = 342;
constexpr int32 kPow5ExactMax = 55;  // 5^55 < 2^128: exact from 0 to here
// The entries for q > 55 are rounded down and those for q < 0 rounded up, so
// a product with an entry errs in a known direction.

// A small unsigned integer for building the table during compilation.
struct ConstBig {
  uint32 word[90] = {};
  int32 used = 0;
};

constexpr int32 constBitLength(const ConstBig &b) {
  return b.used == 0 ? 0 : 32 * b.used - std::countl_zero(b.word[b.used - 1]);
}

constexpr void constMul(ConstBig &b, uint32 m) {
  uint64 carry = 0;
  for (int32 i = 0; i < b.used; i++) {
    uint64 p = static_cast<uint64>(b.word[i]) * m + carry;
    b.word[i] = static_cast<uint32>(p);
    carry = p >> 32;
  }
  if (carry != 0) b.word[b.used++] = static_cast<uint32>(carry);
}

constexpr void constDiv(ConstBig &b, uint32 d) {
  uint64 rem = 0;
  for (int32 i = b.used - 1; i >= 0; i--) {
    uint64 cur = rem << 32 | b.word[i];
    b.word[i] = static_cast<uint32>(cur / d);
    rem = cur % d;
  }
  while (b.used > 0 && b.word[b.used - 1] == 0) b.used--;
}

constexpr uint32 constWord(const ConstBig &b, int32 i) {
  return i >= 0 && i < b.used ? b.word[i] : 0;
}

// The 64 bits of b from bit `pos` up; bits below bit 0 read as zero.
constexpr uint64 constBits64(const ConstBig &b, int32 pos) {
  int32 wi = pos >= 0 ? pos / 32 : -((31 - pos) / 32);
  int32 sh = pos - 32 * wi;
  uint64 low = constWord(b, wi) | static_cast<uint64>(constWord(b, wi + 1)) << 32;
  uint64 high = constWord(b, wi + 2);
  return sh == 0 ? low : low >> sh | high << (64 - sh);
}

constexpr Pow5 constLeading(const ConstBig &b, int32 scale, bool roundUp) {
  int32 len = constBitLength(b);
  Pow5 p{constBits64(b, len - 64), constBits64(b, len - 128), len - 128 - scale};
  if (roundUp && ++p.lo == 0 && ++p.hi == 0) throw "power of five rounds past 128 bits";
  return p;
}

using Pow5Table = std::array<Pow5, kPow5Max - kPow5Min + 1>;

constexpr Pow5Table makePow5Table() {
  Pow5Table table{};
  ConstBig power;
  power.word[0] = 1;
  power.used = 1;
  for (int32 q = 0; q <= kPow5Max; q++) {
    table[q - kPow5Min] = constLeading(power, 0, false);
    constMul(power, 5);
  }
  // floor(2^1024 / 5^j) stays exact under repeated division by 5, and its
  // leading bits rounded up are the entry for 5^-j.
  ConstBig reciprocal;
  reciprocal.word[32] = 1;
  reciprocal.used = 33;
  for (int32 j = 1; j <= -kPow5Min; j++) {
    constDiv(reciprocal, 5);
    table[-j - kPow5Min] = constLeading(reciprocal, 1024, true);
  }
  return table;
}

constexpr Pow5Table kPow5 = makePow5Table();

const Pow5 &pow5(int32 q) { return kPow5[q - kPow5Min]; }

// Exact powers 5^(32 j), j from 0 to 35, for the multiple-precision passes:
// 5^n is one entry times at most 5^31.  Reading needs up to 5^1124.
constexpr int32 kBigPow5Step = 32;
constexpr int32 kBigPow5Entries = 36;

constexpr void constMulPow5Step(ConstBig &b) {  // b · 5^32
  constMul(b, 1220703125);  // 5^13
  constMul(b, 1220703125);
  constMul(b, 15625);  // 5^6
}

constexpr int32 bigPow5Words() {
  ConstBig power;
  power.word[0] = 1;
  power.used = 1;
  int32 total = 0;
  for (int32 j = 0; j < kBigPow5Entries; j++, constMulPow5Step(power)) total += power.used;
  return total;
}

struct BigPow5Table {
  std::array<uint32, bigPow5Words()> words;
  std::array<uint16, kBigPow5Entries> offset, used;
};

constexpr BigPow5Table makeBigPow5Table() {
  BigPow5Table table{};
  ConstBig power;
  power.word[0] = 1;
  power.used = 1;
  int32 at = 0;
  for (int32 j = 0; j < kBigPow5Entries; j++, constMulPow5Step(power)) {
    table.offset[j] = static_cast<uint16>(at);
    table.used[j] = static_cast<uint16>(power.used);
    for (int32 i = 0; i < power.used; i++) table.words[at++] = power.word[i];
  }
  return table;
}

constexpr BigPow5Table kBigPow5 = makeBigPow5Table();

constexpr std::array<double, 23> makeExactPow10() {
  std::array<double, 23> t{};
  t[0] = 1;
  for (size_t i = 1; i < t.size(); i++) t[i] = t[i - 1] * 10;  // each one exact
  return t;
}
constexpr std::array<double, 23> kExactPow10 = makeExactPow10();

constexpr std::array<uint64, 20> makePow10U64() {
  std::array<uint64, 20> t{};
  t[0] = 1;
  for (size_t i = 1; i < t.size(); i++) t[i] = t[i - 1] * 10;
  return t;
}
constexpr std::array<uint64, 20> kPow10U64 = makePow10U64();

struct U128 {
  uint64 hi, lo;
};

// The full product of two 64-bit words (the target has no 128-bit type).
inline U128 mul64(uint64 a, uint64 b) {
  uint64 a0 = static_cast<uint32>(a), a1 = a >> 32;
  uint64 b0 = static_cast<uint32>(b), b1 = b >> 32;
  uint64 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  uint64 mid = (p00 >> 32) + static_cast<uint32>(p01) + static_cast<uint32>(p10);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), mid << 32 | static_cast<uint32>(p00)};
}

// ---------------------------------------------------------------------------
// Multiple-precision integers.

// Capacity in 32-bit words.  The largest number formed is in the exact pass
// of reading: at most 801 digits (about 2661 bits) against a halfway point
// times 5^1124 (about 2666 bits), either side shifted to meet the other.
// Writing needs at most about 1140 bits.
constexpr int32 kBigWords = 112;

// A non-negative integer, least significant word first.
struct Big {
  int32 used;  // words in use; word[used - 1] is not 0; 0 words for zero
  uint32 word[kBigWords];
};

void bigSet(Big &b, uint64 v) {
  b.word[0] = static_cast<uint32>(v);
  b.word[1] = static_cast<uint32>(v >> 32);
  b.used = b.word[1] != 0 ? 2 : b.word[0] != 0 ? 1 : 0;
}

void bigTrim(Big &b) {
  while (b.used > 0 && b.word[b.used - 1] == 0) b.used--;
}

void bigCopy(Big &to, const Big &from) {
  to.used = from.used;
  std::memcpy(to.word, from.word, sizeof(uint32) * from.used);
}

// b = b · m + add
void bigMulAdd(Big &b, uint32 m, uint32 add) {
  uint64 carry = add;
  for (int32 i = 0; i < b.used; i++) {
    uint64 p = static_cast<uint64>(b.word[i]) * m + carry;
    b.word[i] = static_cast<uint32>(p);
    carry = p >> 32;
  }
  if (carry != 0) b.word[b.used++] = static_cast<uint32>(carry);
}

void bigShiftLeft(Big &b, int32 bits) {
  if (b.used == 0 || bits == 0) return;
  int32 words = bits / 32, sh = bits % 32;
  if (sh == 0) {
    for (int32 i = b.used - 1; i >= 0; i--) b.word[i + words] = b.word[i];
  } else {
    b.word[b.used + words] = 0;
    for (int32 i = b.used - 1; i >= 0; i--) {
      b.word[i + words + 1] |= b.word[i] >> (32 - sh);
      b.word[i + words] = b.word[i] << sh;
    }
    b.used++;
  }
  for (int32 i = 0; i < words; i++) b.word[i] = 0;
  b.used += words;
  if (b.word[b.used - 1] == 0) b.used--;
}

// b = b · m for a 64-bit m
void bigMulU64(Big &b, uint64 m) {
  uint32 high = static_cast<uint32>(m >> 32);
  if (high == 0) {
    bigMulAdd(b, static_cast<uint32>(m), 0);
    return;
  }
  Big part;
  bigCopy(part, b);
  bigMulAdd(part, high, 0);
  bigMulAdd(b, static_cast<uint32>(m), 0);
  uint64 carry = 0;  // b += part · 2^32
  for (int32 i = 0; i < part.used || carry != 0; i++) {
    uint64 sum = carry + (i < part.used ? part.word[i] : 0) + (i + 1 < b.used ? b.word[i + 1] : 0);
    b.word[i + 1] = static_cast<uint32>(sum);
    carry = sum >> 32;
    if (i + 2 > b.used) b.used = i + 2;
  }
  bigTrim(b);
}

constexpr uint32 kPow5Small[14] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125,
                                   9765625, 48828125, 244140625, 1220703125};

// b = 5^n
void bigSetPow5(Big &b, int32 n) {
  int32 j = n / kBigPow5Step;
  b.used = kBigPow5.used[j];
  std::memcpy(b.word, &kBigPow5.words[kBigPow5.offset[j]], sizeof(uint32) * b.used);
  for (n %= kBigPow5Step; n >= 13; n -= 13) bigMulAdd(b, kPow5Small[13], 0);
  if (n > 0) bigMulAdd(b, kPow5Small[n], 0);
}

// b = b · m (schoolbook)
void bigMultiply(Big &b, const Big &m) {
  Big product;
  product.used = b.used + m.used;
  std::memset(product.word, 0, sizeof(uint32) * product.used);
  for (int32 i = 0; i < b.used; i++) {
    uint64 carry = 0;
    for (int32 j = 0; j < m.used; j++) {
      uint64 t = static_cast<uint64>(b.word[i]) * m.word[j] + product.word[i + j] + carry;
      product.word[i + j] = static_cast<uint32>(t);
      carry = t >> 32;
    }
    product.word[i + m.used] = static_cast<uint32>(carry);
  }
  bigTrim(product);
  bigCopy(b, product);
}

void bigMulPow5(Big &b, int32 n) {
  if (n <= 13) {
    if (n > 0) bigMulAdd(b, kPow5Small[n], 0);
    return;
  }
  Big power;
  bigSetPow5(power, n);
  bigMultiply(b, power);
}

void bigMulPow10(Big &b, int32 n) {
  bigMulPow5(b, n);
  bigShiftLeft(b, n);
}

int32 bigCompare(const Big &a, const Big &b) {
  if (a.used != b.used) return a.used < b.used ? -1 : 1;
  for (int32 i = a.used - 1; i >= 0; i--) {
    if (a.word[i] != b.word[i]) return a.word[i] < b.word[i] ? -1 : 1;
  }
  return 0;
}

// sum = a + b (sum may be a)
void bigAdd(Big &sum, const Big &a, const Big &b) {
  const Big &longer = a.used >= b.used ? a : b;
  const Big &shorter = a.used >= b.used ? b : a;
  uint64 carry = 0;
  int32 i = 0;
  for (; i < shorter.used; i++) {
    uint64 s = static_cast<uint64>(longer.word[i]) + shorter.word[i] + carry;
    sum.word[i] = static_cast<uint32>(s);
    carry = s >> 32;
  }
  for (; i < longer.used; i++) {
    uint64 s = longer.word[i] + carry;
    sum.word[i] = static_cast<uint32>(s);
    carry = s >> 32;
  }
  sum.used = longer.used;
  if (carry != 0) sum.word[sum.used++] = static_cast<uint32>(carry);
}

// a = a − b, where a ≥ b
void bigSubtract(Big &a, const Big &b) {
  int64 borrow = 0;
  for (int32 i = 0; i < a.used; i++) {
    int64 d = static_cast<int64>(a.word[i]) - (i < b.used ? b.word[i] : 0) - borrow;
    borrow = d < 0;
    a.word[i] = static_cast<uint32>(d);
  }
  bigTrim(a);
}

// Returns floor(r / s) and leaves r mod s in r; needs r < 10 s and the top
// word of s at least 2^28 (see normalise), so the estimate from the top words
// is the quotient or one below it.
uint32 bigQuotientDigit(Big &r, const Big &s) {
  int32 n = s.used;
  if (r.used < n) return 0;
  uint64 top = static_cast<uint64>(r.used > n ? r.word[n] : 0) << 32 | r.word[n - 1];
  uint32 q = static_cast<uint32>(top / (static_cast<uint64>(s.word[n - 1]) + 1));
  if (q != 0) {
    uint64 carry = 0;
    int64 borrow = 0;
    for (int32 i = 0; i < n; i++) {
      uint64 p = static_cast<uint64>(s.word[i]) * q + carry;
      carry = p >> 32;
      int64 d = static_cast<int64>(r.word[i]) - static_cast<uint32>(p) - borrow;
      borrow = d < 0;
      r.word[i] = static_cast<uint32>(d);
    }
    if (r.used > n) r.word[n] = static_cast<uint32>(r.word[n] - carry - borrow);
    bigTrim(r);
  }
  if (bigCompare(r, s) >= 0) {
    bigSubtract(r, s);
    q++;
  }
  return q;
}

// ---------------------------------------------------------------------------
// Reading.

inline bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// What a product tells about RN(w · 10^q).
enum class Product {
  kSettled,  // bits is the answer
  kPair,     // the answer is bits or the double above it
  kNear,     // bits is within a few units of the answer (denormal results)
};

// The 192-bit product of the leading 19 digits w with the table entry of
// 5^q decides RN(w · 10^q) unless a halfway point may lie in the product's
// error interval; then the answer is the product rounded down or the double
// above it.
Product readByProduct(uint64 w, int32 q, uint64 &bits) {
  const Pow5 &t = pow5(q);
  int32 lz = std::countl_zero(w);
  w <<= lz;
  U128 a = mul64(w, t.hi), b = mul64(w, t.lo);
  uint64 p0 = b.lo, p1 = a.lo + b.hi, p2 = a.hi + (p1 < a.lo ? 1 : 0);
  int32 shift = 10 + static_cast<int32>(p2 >> 63);  // p2 ≥ 2^62 always
  uint64 mantissa = p2 >> shift;
  bool roundBit = (p2 >> (shift - 1) & 1) != 0;
  uint64 belowMask = (1ull << (shift - 1)) - 1;
  uint64 below = p2 & belowMask;  // with p1 and p0: the bits under roundBit
  int32 field = 128 + shift + t.e2 + q - lz + kExponentBias;
  bool settled = true, up = roundBit;
  if (q >= 0 && q <= kPow5ExactMax) {  // exact product: a tie goes to even
    up = roundBit && ((below | p1 | p0) != 0 || (mantissa & 1) != 0);
  } else if (q > 0) {  // true product in [P, P + w)
    settled = roundBit || below != belowMask || p1 != ~0ull || p0 + w >= p0;
  } else {  // true product in (P − w, P]
    settled = !roundBit || below != 0 || p1 != 0 || p0 >= w;
  }
  if (field <= 0) {
    int32 drop = 1 - field;
    bits = drop < 64 ? mantissa >> drop : 0;
    return Product::kNear;
  }
  if (settled && up) mantissa++;
  if (mantissa >> 53 != 0) {
    mantissa >>= 1;
    field++;
  }
  bits = field >= 2047 ? kInfinityBits
                       : static_cast<uint64>(field) << 52 | (mantissa & kFractionMask);
  return settled ? Product::kSettled : Product::kPair;
}

// An exact decimal value digits · 10^exponent, held as digits · 5^max(e, 0)
// and 5^max(−e, 0) so it can be compared with halfway points m · 2^b.
struct ExactDecimal {
  Big scaled;
  Big fives;
  int32 exponent;
};

// The sign of (x − the halfway point between `bits` and the next double up).
int32 compareWithHalfway(const ExactDecimal &x, uint64 bits) {
  int32 field = static_cast<int32>(bits >> 52);
  uint64 m = field != 0 ? (bits & kFractionMask) | kHiddenBit : bits;
  int32 e = field != 0 ? field - kExponentBias : kMinExponent;
  Big left, right;
  bigCopy(left, x.scaled);
  bigCopy(right, x.fives);
  bigMulU64(right, 2 * m + 1);  // halfway = (2m + 1) · 2^(e − 1)
  int32 shift = x.exponent - (e - 1);
  if (shift > 0) bigShiftLeft(left, shift);
  else bigShiftLeft(right, -shift);
  return bigCompare(left, right);
}

// The most significant digits the exact pass keeps.  No halfway point
// between doubles has more than 768 significant digits, so digits past
// these change the result only through being non-zero, which one
// extra digit 1 stands for.
constexpr int32 kExactDigits = 800;

// RN(digits · 10^exponent) for `count` significant digits from `first`
// (a '.' among them is skipped), from the candidate `bits`: when `pair`,
// the answer is bits or the double above it.
uint64 readExactly(const char *first, int32 count, int32 exponent, uint64 bits, bool pair) {
  ExactDecimal x;
  bigSet(x.scaled, 0);
  int32 kept = count < kExactDigits ? count : kExactDigits;
  const char *s = first;
  for (int32 done = 0; done < kept;) {
    uint32 chunk = 0, scale = 1;
    for (int32 n = 0; n < 9 && done < kept; s++) {
      if (*s == '.') continue;
      chunk = chunk * 10 + static_cast<uint32>(*s - '0');
      scale *= 10;
      n++;
      done++;
    }
    bigMulAdd(x.scaled, scale, chunk);
  }
  x.exponent = exponent + (count - kept);
  if (count > kept) {
    bigMulAdd(x.scaled, 10, 1);
    x.exponent--;
  }
  bigSet(x.fives, 1);
  if (x.exponent > 0) bigMulPow5(x.scaled, x.exponent);
  else bigSetPow5(x.fives, -x.exponent);

  if (pair) {
    if (bits >= kInfinityBits) return bits;
    int32 above = compareWithHalfway(x, bits);
    return above > 0 || (above == 0 && (bits & 1) != 0) ? bits + 1 : bits;
  }
  if (bits >= kInfinityBits) bits = kInfinityBits - 1;  // move up from the largest double
  for (;;) {
    int32 above = compareWithHalfway(x, bits);
    if (above > 0 || (above == 0 && (bits & 1) != 0)) {
      bits++;
      if (above == 0 || bits == kInfinityBits) break;
      continue;
    }
    if (bits == 0) break;
    int32 below = compareWithHalfway(x, bits - 1);
    if (below < 0 || (below == 0 && (bits & 1) != 0)) {
      bits--;
      if (below == 0) break;
      continue;
    }
    break;
  }
  return bits;
}

inline double fromBits(uint64 bits) { return std::bit_cast<double>(bits); }

// The digits of a scanned number: value = (the `count` significant digits
// from `first` as an integer) · 10^exponent, with lead the first
// min(count, 19) of them.
double readDigits(const char *first, int32 count, int32 exponent, uint64 lead) {
  int32 point = count + exponent;  // value in [10^(point − 1), 10^point)
  if (point > 309) {
    errno = ERANGE;
    return HUGE_VAL;
  }
  if (point < -323) {  // below 10^-324, under half the least denormal
    errno = ERANGE;
    return 0;
  }
  bool exact = count <= 19;
  int32 q = exact ? exponent : exponent + count - 19;
  if (exact && count <= 15) {
    double d = static_cast<double>(lead);
    if (q >= 0 && q <= 22) return d * kExactPow10[q];
    if (q < 0 && q >= -22) return d / kExactPow10[-q];
    if (q > 22 && q <= 22 + 15 - count) {
      return d * kExactPow10[q - 22] * kExactPow10[22];  // first product exact
    }
  }
  // With more than 19 digits the value lies strictly between lead · 10^q
  // and (lead + 1) · 10^q, whose roundings differ by a unit at most.
  uint64 bits, upper;
  Product product = readByProduct(lead, q, bits);
  if (!exact && product == Product::kSettled) {
    if (readByProduct(lead + 1, q, upper) != Product::kSettled) product = Product::kNear;
    else if (upper != bits) product = Product::kPair;
  } else if (!exact && product == Product::kPair) {
    product = Product::kNear;
  }
  if (product != Product::kSettled) {
    bits = readExactly(first, count, exponent, bits, product == Product::kPair);
  }
  if (bits == kInfinityBits || bits == 0) errno = ERANGE;
  return fromBits(bits);
}

// ---------------------------------------------------------------------------
// Writing.

// The decomposition value = f · 2^e of a finite positive double.
struct Binary {
  uint64 f;
  int32 e;
  bool boundary;  // f is a power of two above the least normal: the gap below is half
};

Binary decompose(uint64 bits) {
  int32 field = static_cast<int32>(bits >> 52);
  uint64 fraction = bits & kFractionMask;
  if (field == 0) return {fraction, kMinExponent, false};
  return {fraction | kHiddenBit, field - kExponentBias, fraction == 0 && field > 1};
}

// value/10^k = r/s with value in [10^k, 10^(k+1)); up/s and down/s are half
// the gaps to the neighbouring doubles (kept only when asked for).
struct Scaled {
  Big r, s, up, down;
  int32 k;
};

void scaleExactly(const Binary &v, bool withGaps, Scaled &x) {
  int32 length = 64 - std::countl_zero(v.f);
  double mantissa = std::ldexp(static_cast<double>(v.f), 1 - length);  // in [1, 2)
  int32 e2 = length - 1 + v.e;
  x.k = static_cast<int32>(std::floor((mantissa - 1.5) * 0.289529654602168 + 0.1760912590558 +
                                      e2 * 0.301029995663981));
  // Everything is kept times 4 (times 4 · 2^-e when e < 0) to stay integral.
  bigSet(x.r, v.f);
  if (v.e >= 0) {
    bigShiftLeft(x.r, v.e + 2);
    bigSet(x.s, 4);
    bigSet(x.up, 1);
    bigShiftLeft(x.up, v.e + 1);
    bigSet(x.down, 1);
    bigShiftLeft(x.down, v.boundary ? v.e : v.e + 1);
  } else {
    bigShiftLeft(x.r, 2);
    bigSet(x.s, 1);
    bigShiftLeft(x.s, 2 - v.e);
    bigSet(x.up, 2);
    bigSet(x.down, v.boundary ? 1 : 2);
  }
  if (x.k >= 0) {
    bigMulPow10(x.s, x.k);
  } else {
    bigMulPow10(x.r, -x.k);
    if (withGaps) {
      bigMulPow10(x.up, -x.k);
      bigMulPow10(x.down, -x.k);
    }
  }
  // The estimate of k is at most one off.
  if (bigCompare(x.r, x.s) < 0) {
    x.k--;
    bigMulAdd(x.r, 10, 0);
    bigMulAdd(x.up, 10, 0);
    bigMulAdd(x.down, 10, 0);
  } else {
    Big tens;
    bigCopy(tens, x.s);
    bigMulAdd(tens, 10, 0);
    if (bigCompare(x.r, tens) >= 0) {
      x.k++;
      bigCopy(x.s, tens);
    }
  }
  // Normalise so the top word of s is at least 2^28 (bigQuotientDigit).
  int32 shift = (61 - (32 - std::countl_zero(x.s.word[x.s.used - 1]))) % 32;
  bigShiftLeft(x.r, shift);
  bigShiftLeft(x.s, shift);
  bigShiftLeft(x.up, shift);
  bigShiftLeft(x.down, shift);
}

// Adds one unit to the last of the n digits, carrying through nines;
// 999 becomes 1 with the point one place later.  Returns the new count.
int32 roundUpDigits(char *digits, int32 n, int32 &point) {
  while (n > 0 && digits[n - 1] == '9') n--;
  if (n == 0) {
    digits[0] = '1';
    point++;
    return 1;
  }
  digits[n - 1]++;
  return n;
}

int32 trimZeros(const char *digits, int32 n) {
  while (n > 0 && digits[n - 1] == '0') n--;
  return n;
}

// The shortest digits inside the rounding interval of v (closed when
// `closed`), the nearest of them to v, ties to an even digit.
int32 shortestExactly(const Binary &v, bool closed, char *digits, int32 &point) {
  Scaled x;
  scaleExactly(v, true, x);
  point = x.k + 1;
  int32 n = 0;
  for (;;) {
    uint32 digit = bigQuotientDigit(x.r, x.s);
    int32 lowCmp = bigCompare(x.r, x.down);
    Big sum;
    bigAdd(sum, x.r, x.up);
    int32 highCmp = bigCompare(sum, x.s);
    bool low = closed ? lowCmp <= 0 : lowCmp < 0;
    bool high = closed ? highCmp >= 0 : highCmp > 0;
    if (low || high) {
      bool roundUp = high;
      if (low && high) {
        bigShiftLeft(x.r, 1);
        int32 c = bigCompare(x.r, x.s);
        roundUp = c > 0 || (c == 0 && (digit & 1) != 0);
      }
      digits[n++] = static_cast<char>('0' + digit);
      if (roundUp) n = roundUpDigits(digits, n, point);
      return trimZeros(digits, n);
    }
    digits[n++] = static_cast<char>('0' + digit);
    bigMulAdd(x.r, 10, 0);
    bigMulAdd(x.up, 10, 0);
    bigMulAdd(x.down, 10, 0);
  }
}

// The digits of v rounded (to nearest, ties to even) to `count`
// significant digits, or when !significant to the position `count` after
// the point.
int32 fixedExactly(const Binary &v, bool significant, int32 count, char *digits, int32 &point) {
  Scaled x;
  scaleExactly(v, false, x);
  int32 limit = significant ? (count < 1 ? 1 : count) : x.k + 1 + count;
  if (limit <= 0) {  // the value is below one unit of the last position
    Big half;
    bigCopy(half, x.s);
    bigMulAdd(half, 5, 0);
    if (limit == 0 && bigCompare(x.r, half) > 0) {
      digits[0] = '1';
      point = 1 - count;
      return 1;
    }
    point = -count;
    return 0;
  }
  point = x.k + 1;
  int32 n = 0;
  for (;;) {
    uint32 digit = bigQuotientDigit(x.r, x.s);
    digits[n++] = static_cast<char>('0' + digit);
    if (x.r.used == 0) break;
    if (n == limit) {
      bigShiftLeft(x.r, 1);
      int32 c = bigCompare(x.r, x.s);
      if (c > 0 || (c == 0 && (digit & 1) != 0)) n = roundUpDigits(digits, n, point);
      break;
    }
    bigMulAdd(x.r, 10, 0);
  }
  return trimZeros(digits, n);
}

// Rounds the exact digits (n of them, point `point`) to `limit` digits,
// to nearest with ties to even; a limit of 0 or below leaves "1" or nothing
// as fixedExactly does.
int32 roundExactDigits(char *digits, int32 n, int32 limit, int32 &point) {
  if (limit >= n) return trimZeros(digits, n);
  if (limit < 0) {
    point -= limit;
    return 0;
  }
  bool up;
  if (digits[limit] != '5') {
    up = digits[limit] > '5';
  } else {
    up = limit > 0 ? (digits[limit - 1] - '0') % 2 != 0 : false;
    for (int32 i = limit + 1; i < n; i++) {
      if (digits[i] != '0') up = true;
    }
  }
  if (limit == 0) {  // the value against half a unit of the position before it
    if (!up) return 0;
    digits[0] = '1';
    point++;
    return 1;
  }
  n = limit;
  if (up) n = roundUpDigits(digits, n, point);
  return trimZeros(digits, n);
}

// "00" to "99": decimal digits go two at a time.
constexpr std::array<char, 200> makeDigitPairs() {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; i++) {
    t[2 * i] = static_cast<char>('0' + i / 10);
    t[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}
constexpr std::array<char, 200> kDigitPairs = makeDigitPairs();

// Writes the decimal digits of n backwards from end; returns where they
// start.  n = 0 writes nothing.
char *digitsBackwards(uint32 n, char *end) {
  for (; n >= 100; n /= 100) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * (n % 100)], 2);
  }
  if (n >= 10) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * n], 2);
  } else if (n > 0) {
    *--end = static_cast<char>('0' + n);
  }
  return end;
}

// The decimal digits of n > 0; returns their count.  One 64-bit division
// per eight digits: the rest is 32-bit arithmetic.
int32 integerDigits(uint64 n, char *digits) {
  char text[24];
  char *end = text + sizeof text, *p = end;
  while (n >> 32 != 0) {
    uint64 q = n / 100000000;
    uint32 r = static_cast<uint32>(n - q * 100000000);
    char *group = p - 8;
    p = digitsBackwards(r, p);
    while (p > group) *--p = '0';
    n = q;
  }
  p = digitsBackwards(static_cast<uint32>(n), p);
  int32 len = static_cast<int32>(end - p);
  std::memcpy(digits, p, static_cast<size_t>(len));
  return len;
}

// An integral v below 2^53 as its integer, else 0.
uint64 smallInteger(const Binary &v) {
  if (v.e > 0 || v.e <= -53) return 0;
  uint64 unitMask = (1ull << -v.e) - 1;
  return (v.f & unitMask) == 0 ? v.f >> -v.e : 0;
}

// ---------------------------------------------------------------------------
// Fast paths of writing: v · 10^-j as one product of the mantissa with a
// table entry, N / 2^S with a 192-bit N.  An entry of 5^q is exact for q in
// 0 to 55; otherwise the product errs by less than its multiplier m.  Every
// path here wants an integer part below 2^58, and N ≥ m · 2^127 makes
// 2^S > m · 2^69: the error stays below one unit of the fraction's top 64
// bits.  Any decision an error that small could change falls back to exact
// arithmetic.

struct U192 {
  uint64 low, mid, high;
};

U192 mulPow5(uint64 m, const Pow5 &t) {
  U128 a = mul64(m, t.hi), b = mul64(m, t.lo);
  uint64 mid = a.lo + b.hi;
  return {b.lo, mid, a.hi + (mid < a.lo ? 1 : 0)};
}

U192 add192(const U192 &a, const U192 &b) {
  uint64 low = a.low + b.low;
  uint64 c0 = low < a.low ? 1 : 0;
  uint64 mid = a.mid + b.mid;
  uint64 c1 = mid < a.mid ? 1 : 0;
  mid += c0;
  c1 += mid < c0 ? 1 : 0;
  return {low, mid, a.high + b.high + c1};
}

U192 sub192(const U192 &a, const U192 &b) {
  uint64 low = a.low - b.low;
  uint64 b0 = a.low < b.low ? 1 : 0;
  uint64 mid = a.mid - b.mid;
  uint64 b1 = a.mid < b.mid ? 1 : 0;
  b1 += mid < b0 ? 1 : 0;
  mid -= b0;
  return {low, mid, a.high - b.high - b1};
}

// The 64 bits of p from bit `pos` up, 0 ≤ pos < 192.
uint64 bitsAt(const U192 &p, int32 pos) {
  int32 sh = pos % 64;
  uint64 lower = pos < 64 ? p.low : pos < 128 ? p.mid : p.high;
  uint64 upper = pos < 64 ? p.mid : pos < 128 ? p.high : 0;
  return sh == 0 ? lower : lower >> sh | upper << (64 - sh);
}

bool lowBitsZero(const U192 &p, int32 count) {
  uint64 words[3] = {p.low, p.mid, p.high};
  for (int32 i = 0; count > 0; i++, count -= 64) {
    uint64 mask = count >= 64 ? ~0ull : (1ull << count) - 1;
    if ((words[i] & mask) != 0) return false;
  }
  return true;
}

// N / 2^S, 64 ≤ S < 192: its integer part and what its fraction says.
struct Split {
  uint64 whole;
  bool fractionZero;  // (exact products only; else known to be non-zero)
  int32 vsHalf;       // the sign of fraction − 1/2
  bool unsettled;     // the error may move the fraction across 0 or 1/2, or the
                      // integer part does not fit 64 bits
};

Split split(const U192 &p, int32 S, bool exact) {
  Split x{bitsAt(p, S), false, 0, false};
  if (S < 128 && p.high >> (S - 64) != 0) {  // the integer part needs more than 64 bits
    x.unsettled = true;
    return x;
  }
  uint64 top = bitsAt(p, S - 64);  // the fraction's leading 64 bits
  if (exact) {
    x.fractionZero = lowBitsZero(p, S);
    x.vsHalf = top >> 63 == 0 ? -1 : lowBitsZero(p, S - 1) ? 0 : 1;
  } else {
    x.vsHalf = top >> 63 == 0 ? -1 : 1;
    x.unsettled = top == 0 || top == ~0ull || top == 1ull << 63 || top == (1ull << 63) - 1;
  }
  return x;
}

bool exactPow5(int32 q) { return q >= 0 && q <= kPow5ExactMax; }

// The shortest digits by scaled products (the interval method of
// Giulietti's Schubfach): with k = floor(log10(width of the rounding
// interval)) the interval, scaled by 10^-k, is 1 to 10 units wide, so it
// holds at most one multiple of 10, which is then the answer, else the
// answer is the nearer of floor(x) and floor(x) + 1 that lies inside.
//
// With that k, v · 10^-k = 4f · T / 2^S with S from 126 to 129 for every
// double; the multipliers are shifted so the scaled values have exactly 129
// fraction bits, leaving the integer part in the top word.
constexpr int32 kShortestFractionBits = 129;

// The integer part and fraction of N / 2^129.
inline Split split129(const U192 &p, bool exact) {
  Split x{p.high >> 1, false, 0, false};
  bool half = (p.high & 1) != 0, restZero = (p.mid | p.low) == 0;
  if (exact) {
    x.fractionZero = !half && restZero;
    x.vsHalf = !half ? -1 : restZero ? 0 : 1;
  } else {
    // The fraction's top 64 bits are half:mid[63..1]; within one unit of
    // 0, 1/2 or 1 the error may cross it.
    uint64 top = p.mid >> 1;
    bool edge = top == 0 || top == (~0ull >> 1);
    x.vsHalf = half ? 1 : -1;
    x.unsettled = edge;
  }
  return x;
}

// n mod 10 in 32-bit steps (2^32 mod 10 is 6).
inline uint32 lastDigit(uint64 n) {
  return (static_cast<uint32>(n >> 32) % 10 * 6 + static_cast<uint32>(n) % 10) % 10;
}

U192 shiftedPow5(const Pow5 &t, int32 shift) {  // shift from 0 to 3
  return shift == 0 ? U192{t.lo, t.hi, 0}
                    : U192{t.lo << shift, t.hi << shift | t.lo >> (64 - shift), t.hi >> (64 - shift)};
}

bool shortestByProduct(const Binary &v, bool closed, uint64 &n, int32 &k) {
  k = static_cast<int32>((static_cast<int64>(v.e) * 1292913986) >> 32);  // floor(e · log10 2)
  const Pow5 *t = &pow5(-k);
  int32 shift = kShortestFractionBits - (k + 2 - v.e - t->e2);
  U192 unit = shiftedPow5(*t, shift);  // one quarter unit of the mantissa, scaled
  if (v.boundary && add192(unit, add192(unit, unit)).high >> 1 == 0) {
    // The interval below a power of two is 3/4 as wide: one decade down.
    k--;
    t = &pow5(-k);
    shift = kShortestFractionBits - (k + 2 - v.e - t->e2);
    unit = shiftedPow5(*t, shift);
  }
  if (shift < 0 || shift > 3) return false;
  U192 x = mulPow5(4 * v.f << shift, *t);
  U192 twice = add192(unit, unit);
  U192 r = add192(x, twice), l = sub192(x, v.boundary ? unit : twice);
  bool exact = exactPow5(-k);
  Split sx = split129(x, exact), sl = split129(l, exact), sr = split129(r, exact);
  if (sx.unsettled || sl.unsettled || sr.unsettled) return false;
  uint64 top = sr.fractionZero && !closed ? sr.whole - 1 : sr.whole;
  uint64 tens = top - lastDigit(top);
  if (tens > sl.whole || (tens == sl.whole && sl.fractionZero && closed)) {
    n = tens;
    return true;
  }
  uint64 below = sx.whole, above = sx.whole + 1;
  bool belowIn = below > sl.whole || (below == sl.whole && sl.fractionZero && closed);
  bool aboveIn = above < sr.whole || (above == sr.whole && (!sr.fractionZero || closed));
  if (belowIn && aboveIn) {
    n = sx.vsHalf < 0 || (sx.vsHalf == 0 && (below & 1) == 0) ? below : above;
  } else if (belowIn || aboveIn) {
    n = belowIn ? below : above;
  } else {
    return false;
  }
  return true;
}

// round(v · 10^count) to nearest, ties to even, with the integer part
// `whole` of v · 10^count, when that is below 10^17.
bool roundByProduct(const Binary &v, int32 count, uint64 &whole, uint64 &n) {
  if (count < kPow5Min || count > kPow5Max) return false;
  const Pow5 &t = pow5(count);
  int32 S = -(v.e + t.e2 + count);
  if (S >= 182) {  // the product is below 2^181: the value is under half a unit
    whole = n = 0;
    return true;
  }
  if (S < 64) return false;
  Split x = split(mulPow5(v.f, t), S, exactPow5(count));
  if (x.unsettled || x.whole >= kPow10U64[17]) return false;
  whole = x.whole;
  n = x.whole + (x.vsHalf > 0 || (x.vsHalf == 0 && (x.whole & 1) != 0) ? 1 : 0);
  return true;
}

// The digits of n (trimmed) standing for n · 10^scale.
int32 scaledDigits(uint64 n, int32 scale, char *digits, int32 &point) {
  if (n == 0) {
    point = scale;
    return 0;
  }
  int32 len = integerDigits(n, digits);
  point = len + scale;
  return trimZeros(digits, len);
}

// Modes 2 and 3 by one product when 17 digits or fewer are wanted.
bool fixedByProduct(const Binary &v, bool significant, int32 count, char *digits, int32 &len,
                    int32 &point) {
  uint64 whole, n;
  if (!significant) {
    if (!roundByProduct(v, count, whole, n)) return false;
    len = scaledDigits(n, -count, digits, point);
    return true;
  }
  int32 limit = count < 1 ? 1 : count;
  if (limit > 17) return false;
  // floor(log10 v) is k or k + 1.
  int32 length = 64 - std::countl_zero(v.f);
  int32 k = static_cast<int32>((static_cast<int64>(length - 1 + v.e) * 1292913986) >> 32);
  if (!roundByProduct(v, limit - 1 - k, whole, n)) return false;
  if (whole >= kPow10U64[limit]) {
    k++;
    if (!roundByProduct(v, limit - 1 - k, whole, n)) return false;
  }
  len = scaledDigits(n, k + 1 - limit, digits, point);
  return true;
}

// The result of the last PR_dtoa call: the most digits any mode yields is
// 767 (the longest exact expansion of a double).
char gDigits[1024];

int32 shortestDigits(const Binary &v, bool closed, char *digits, int32 &point) {
  uint64 n;
  int32 k;
  if (shortestByProduct(v, closed, n, k)) return scaledDigits(n, k, digits, point);
  return shortestExactly(v, closed, digits, point);
}

int32 fixedDigits(const Binary &v, bool significant, int32 count, char *digits, int32 &point) {
  int32 len;
  if (fixedByProduct(v, significant, count, digits, len, point)) return len;
  return fixedExactly(v, significant, count, digits, point);
}

int32 dtoaDigits(const Binary &v, int32 mode, int32 count, char *digits, int32 &point) {
  bool shortest = mode <= 1;
  bool significant = mode == 2 || mode == 4;
  if (uint64 n = smallInteger(v)) {  // exact digits; the shortest ones too below 2^53
    int32 len = integerDigits(n, digits);
    point = len;
    if (shortest) return trimZeros(digits, len);
    int32 limit = significant ? (count < 1 ? 1 : count) : len + count;
    return roundExactDigits(digits, len, limit, point);
  }
  bool even = (v.f & 1) == 0;
  if (shortest) return shortestDigits(v, mode == 0 && even, digits, point);
  if (mode >= 4) {
    // Stop early when the shortest digits fit in the digits asked for.
    int32 len = shortestDigits(v, even, digits, point);
    int32 limit = count < 1 ? 1 : count;
    if (!significant) {
      // The position counts from v's own decade, which a shortest "1" may
      // have rounded up past.
      int32 decade = point;
      if (len == 1 && digits[0] == '1') {
        Scaled x;
        scaleExactly(v, false, x);
        decade = x.k + 1;
      }
      limit = decade + count;
    }
    if (limit > 0 && len <= limit) return len;
  }
  return fixedDigits(v, significant, count, digits, point);
}

// Appends to a bounded buffer, always leaving room for the final NUL.
struct BoundedText {
  char *cursor;
  char *last;  // the byte kept for the NUL

  void put(char c) {
    if (cursor < last) *cursor++ = c;
  }
  void put(const char *text, int32 n) {
    for (int32 i = 0; i < n; i++) put(text[i]);
  }
  void repeat(char c, int32 n) {
    for (int32 i = 0; i < n; i++) put(c);
  }
  void finish() { *cursor = '\0'; }
};

}  // namespace

float64 PR_strtod(const char *text, char **end) {
  if (text == nullptr) {
    if (end != nullptr) *end = nullptr;
    return 0;
  }
  const char *s = text;
  while (*s == ' ' || static_cast<unsigned char>(*s - '\t') <= '\r' - '\t') s++;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') s++;
  bool zeros = false;
  while (*s == '0') {
    zeros = true;
    s++;
  }
  const char *first = s;
  uint64 lead = 0;
  int32 count = 0;     // significant digits read
  int32 lastNonZero = 0;  // the count up to the last non-zero one
  int32 fraction = 0;  // digits after the point
  for (; isDigit(*s); s++) {
    uint32 d = static_cast<uint32>(*s - '0');
    if (count < 19) lead = lead * 10 + d;
    count++;
    if (d != 0) lastNonZero = count;
  }
  if (*s == '.') {
    s++;
    if (count == 0) {
      for (; *s == '0'; s++) {
        zeros = true;
        fraction++;
      }
      first = s;
    }
    for (; isDigit(*s); s++) {
      uint32 d = static_cast<uint32>(*s - '0');
      if (count < 19) lead = lead * 10 + d;
      count++;
      fraction++;
      if (d != 0) lastNonZero = count;
    }
  }
  if (count == 0 && !zeros) {
    if (end != nullptr) *end = const_cast<char *>(text);
    return 0;
  }
  int32 exponent = 0;
  if (*s == 'e' || *s == 'E') {
    const char *t = s + 1;
    bool exponentNegative = *t == '-';
    if (*t == '-' || *t == '+') t++;
    if (isDigit(*t)) {
      while (*t == '0') t++;
      const char *significant = t;
      int32 value = 0;
      for (; isDigit(*t); t++) {
        if (t - significant < 9) value = value * 10 + (*t - '0');
      }
      if (t - significant > 8 || value > 19999) value = 19999;
      exponent = exponentNegative ? -value : value;
      s = t;
    }
  }
  if (end != nullptr) *end = const_cast<char *>(s);
  double value = 0;
  if (lastNonZero > 0) {
    int32 kept = count < 19 ? count : 19;
    if (lastNonZero <= 19) lead /= kPow10U64[kept - lastNonZero];
    value = readDigits(first, lastNonZero, exponent - fraction + (count - lastNonZero), lead);
  }
  return negative ? -value : value;
}

char *PR_dtoa(float64 value, intn mode, intn digits, intn *pointPosition, intn *negative,
              char **end) {
  uint64 bits = std::bit_cast<uint64>(value);
  if (negative != nullptr) *negative = static_cast<intn>(bits >> 63);
  bits &= ~(1ull << 63);
  int32 point, len;
  if ((bits >> 52) == 0x7FF) {
    const char *word = (bits & kFractionMask) == 0 ? "Infinity" : "NaN";
    len = static_cast<int32>(std::strlen(word));
    std::memcpy(gDigits, word, static_cast<size_t>(len));
    point = PR_DTOA_SPECIAL_POINT;
  } else if (bits == 0) {
    gDigits[0] = '0';
    len = 1;
    point = 1;
  } else {
    int32 m = mode < 0 || mode > 9 ? 0 : mode > 5 ? mode - 4 : mode;
    len = dtoaDigits(decompose(bits), m, digits, gDigits, point);
  }
  gDigits[len] = '\0';
  if (pointPosition != nullptr) *pointPosition = static_cast<intn>(point);
  if (end != nullptr) *end = gDigits + len;
  return gDigits;
}

void PR_cnvtf(char *buffer, intn bufferSize, intn precision, float64 value) {
  if (buffer == nullptr || bufferSize < 1) return;
  intn point16, negative;
  char *end;
  const char *digits = PR_dtoa(value, 1, precision, &point16, &negative, &end);
  int32 n = static_cast<int32>(end - digits), point = point16;
  BoundedText out{buffer, buffer + bufferSize - 1};
  if (negative && value != 0 && !std::isnan(value)) out.put('-');
  if (point == PR_DTOA_SPECIAL_POINT) {
    out.put(digits, n);
  } else if (point <= precision + 1 && point >= 1 - precision && point >= -5) {
    if (point < 0) {
      out.put("0.", 2);
      out.repeat('0', -point);
      out.put(digits, n);
    } else {
      out.put(digits, point < n ? point : n);
      out.repeat('0', point - n);
      if (point < n) {
        out.put('.');
        out.put(digits + point, n - point);
      }
    }
  } else {
    out.put(digits[0]);
    if (n > 1) {
      out.put('.');
      out.put(digits + 1, n - 1);
    }
    out.put('e');
    int32 exponent = point - 1;
    out.put(exponent < 0 ? '-' : '+');
    char text[8];
    int32 magnitude = exponent < 0 ? -exponent : exponent;
    out.put(text, magnitude == 0 ? (text[0] = '0', 1) : integerDigits(static_cast<uint64>(magnitude), text));
  }
  out.finish();
}
