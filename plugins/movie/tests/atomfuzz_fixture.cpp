// atomfuzz_fixture.cpp: the atom scanner over blocks of the input's
// choosing, against a model that reads the stream whole.
#include "atomfuzz.h"

#include "mpstream.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kMostSizes = 16;

// The offset of the last byte of the first whole top-level "moov" atom,
// or -1: atoms are followed while their 8-byte headers are whole and their
// sizes at least 8.
long long modelEnd(const uint8_t *data, size_t size) {
  uint64_t at = 0;
  while (at + 8 <= size) {
    const uint64_t length = uint64_t(data[at]) << 24 | uint64_t(data[at + 1]) << 16 | uint64_t(data[at + 2]) << 8 |
                            data[at + 3];
    if (length < 8) return -1;
    if (std::memcmp(data + at + 4, "moov", 4) == 0)
      return at + length <= size ? static_cast<long long>(at + length - 1) : -1;
    at += length;
  }
  return -1;
}

}  // namespace

bool atom_FuzzOne(const uint8_t *data, size_t size) {
  if (size == 0) return true;
  const size_t count = std::min<size_t>(data[0], kMostSizes);
  if (size < 1 + count) return true;
  const uint8_t *sizes = data + 1;
  const uint8_t *stream = data + 1 + count;
  const size_t length = size - 1 - count;
  AtomScanner scanner;
  long long completed = -1;
  size_t at = 0;
  for (size_t i = 0; at < length; ++i) {
    const size_t want = count == 0 ? length : std::max<size_t>(sizes[i % count], 1);
    const size_t n = std::min(want, length - at);
    const BOOL done = scanner.Feed(stream + at, static_cast<DWORD>(n));
    if (done && completed >= 0) return false;  // completed twice
    if (done) completed = static_cast<long long>(at + n - 1);
    const long long model = modelEnd(stream, length);
    // The block that completed must hold the model's last byte.
    if (done && !(model >= static_cast<long long>(at) && model <= completed)) return false;
    at += n;
  }
  const long long model = modelEnd(stream, length);
  if ((model >= 0) != (completed >= 0)) return false;
  return scanner.scanning == (completed >= 0 ? 0 : 1);
}
