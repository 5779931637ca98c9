// mcfuzz_fixture.cpp: the cache's fuzz run against its model (mcfuzz.h).
#include "mcfuzz.h"

#include "mpcache.h"
#include "win16/dosfile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs a byte program against a CacheRegistry and a plain model side by side, and stops at the
// first difference. mc_FuzzOne takes the block settings from the first two bytes, then Run::step
// decodes one operation at a time. The method it picks calls the cache, compares the answer with
// what the model foretells and carries the same change into the model. The files must be emptied
// before each run, since the model starts with empty disks.
const char *const kNames[] = {"C:\\F0.TMP", "C:\\F1.TMP"};
constexpr WORD kWriterMode = 0x8021, kReaderMode = 0x8040;

// What the files hold on disk and what the cache has been told of.
struct Model {
  std::vector<uint8_t> disk[2];
  // Counts only what was written since the oldest run of overlapping references began, while disk
  // keeps earlier bytes too; so size may be smaller than disk, but not larger.
  DWORD size[2] = {0, 0};
  int refs[2] = {0, 0};
  bool writer[2] = {false, false};
};

struct OpenRef {
  WORD number;
  int file;
  bool writes;
  DWORD position;
};

class Program {
 public:
  Program(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
  bool done() const { return m_at >= m_size; }
  // Gives 0 past the end, so an operation cut short still runs: a lone last byte 3 writes 0 bytes
  // through the first open reference.
  uint8_t next() { return m_at < m_size ? m_data[m_at++] : 0; }

 private:
  const uint8_t *m_data;
  size_t m_size, m_at = 0;
};

std::string hostFolder() {
  static std::string folder = [] {
    char name[] = "/tmp/mcfuzz-XXXXXX";
    return std::string(mkdtemp(name) != nullptr ? name : "/tmp");
  }();
  return folder;
}

bool emptyFiles(const std::string &folder) {
  for (const char *name : {"F0.TMP", "F1.TMP"}) {
    FILE *f = std::fopen((folder + "/" + name).c_str(), "wb");
    if (f == nullptr) return false;
    std::fclose(f);
  }
  return true;
}

struct Run {
  CacheRegistry cache;
  Model model;
  std::vector<OpenRef> refs;
  DWORD limit;
  // Runs on across writes and wraps from 255 to 0, so neighbouring bytes differ and misplaced data
  // shows.
  uint8_t stamp = 1;

  Run(DWORD blockSize, DWORD blockLimit) : cache(blockSize, blockLimit), limit(blockLimit) {}

  bool open(int file, bool writes) {
    WORD number = 0;
    LONG result = cache.Open(&number, kNames[file], writes ? kWriterMode : kReaderMode);
    bool refused = writes && model.writer[file];  // another writer denies writing
    if (refused) return result == MC_OPEN_FAILED && number == 0;
    if (result != MC_OK || number == 0) return false;
    for (const OpenRef &held : refs)
      if (held.number == number) return false;
    if (model.refs[file]++ == 0) model.size[file] = 0;
    model.writer[file] = model.writer[file] || writes;
    refs.push_back({number, file, writes, 0});
    return cache.Lookup(kNames[file]) != nullptr;
  }

  bool close(size_t index) {
    OpenRef ref = refs[index];
    refs.erase(refs.begin() + long(index));
    if (cache.Close(ref.number) != MC_OK) return false;
    if (ref.writes) model.writer[ref.file] = false;
    bool gone = --model.refs[ref.file] == 0;
    return gone == (cache.Lookup(kNames[ref.file]) == nullptr);
  }

  bool write(OpenRef &ref, DWORD length) {
    std::vector<uint8_t> bytes(length);
    for (uint8_t &b : bytes) b = stamp++;
    DWORD written = 99;
    LONG result = cache.Write(ref.number, bytes.data(), length, &written);
    if (!ref.writes) return result == MC_NOT_WRITABLE && written == 0;
    if (result != MC_OK || written != length) return false;
    std::vector<uint8_t> &disk = model.disk[ref.file];
    if (disk.size() < ref.position + length) disk.resize(ref.position + length);
    std::copy(bytes.begin(), bytes.end(), disk.begin() + long(ref.position));
    ref.position += length;
    // Writing over old bytes keeps the size: 3 bytes at position 4 of 10 end at 7, and the size
    // stays 10.
    model.size[ref.file] = std::max(model.size[ref.file], ref.position);
    return true;
  }

  bool read(OpenRef &ref, DWORD length) {
    // The spare byte behind the buffer must still be 0xEE afterwards, which catches a read that
    // runs over its length.
    std::vector<uint8_t> got(length + 1, 0xEE);
    DWORD count = 99;
    LONG result = cache.Read(ref.number, got.data(), length, &count);
    DWORD size = model.size[ref.file];
    DWORD expected = ref.position >= size ? 0 : std::min(length, size - ref.position);
    // Standing at the end is end of file even for length 0. With size 10 and position 7, asking
    // for 5 gives 3 and end of file; asking for 3 gives 3 and MC_OK.
    LONG expectedResult = ref.position >= size || expected < length ? MC_END_OF_FILE : MC_OK;
    if (result != expectedResult || count != expected || got[length] != 0xEE) return false;
    const std::vector<uint8_t> &disk = model.disk[ref.file];
    if (!std::equal(got.begin(), got.begin() + long(count), disk.begin() + long(ref.position))) return false;
    ref.position += count;
    return true;
  }

  // A writer stays inside what the cache holds; a reader may look past it.
  bool seek(OpenRef &ref, DWORD to) {
    DWORD size = model.size[ref.file];
    // With size 10 a writer lands on 0 to 10 and a reader on 0 to 73; the added 1 also keeps the
    // divisor from being 0.
    DWORD position = ref.writes ? to % (size + 1) : to % (size + 64);
    if (cache.Seek(ref.number, position) != ref.position) return false;
    ref.position = position;
    return cache.Size(ref.number) == size;
  }

  bool step(Program &p) {
    uint8_t op = p.next();
    // With six references open, operations 0 and 1 go on to the switch below, whose default reads.
    if (op % 8 == 0 && refs.size() < 6) return open(p.next() & 1, true);
    if (op % 8 == 1 && refs.size() < 6) return open(p.next() & 1, false);
    if (op % 8 == 7) {
      DWORD read = 99;
      uint8_t byte;
      WORD stranger = WORD(0xF000 | op);  // open nowhere (the counter runs on across runs)
      while (std::any_of(refs.begin(), refs.end(), [&](const OpenRef &r) { return r.number == stranger; }))
        ++stranger;
      return cache.Read(stranger, &byte, 1, &read) == MC_NO_REFERENCE && read == 0 &&
             cache.Write(stranger, &byte, 1, &read) == MC_NO_REFERENCE && cache.Size(stranger) == 0;
    }
    if (refs.empty()) return true;
    size_t index = p.next() % refs.size();
    OpenRef &ref = refs[index];
    // The top three bits scale the length by 1 to 8, up to 2040 bytes, so one call can span many
    // blocks. Operation 0x63 with byte 10 writes 40 bytes.
    DWORD amount = DWORD(p.next()) * (1 + (op >> 5));
    switch (op % 8) {
      case 2: return close(index);
      case 3: case 4: return write(ref, amount);
      case 5: return seek(ref, amount);
      default: return read(ref, amount);
    }
  }
};

}  // namespace

bool mc_FuzzOne(const uint8_t *data, size_t size) {
  static const bool ready = w16dos_SetRoot(hostFolder().c_str());
  if (!ready || !emptyFiles(hostFolder()) || size < 2) return ready;
  Program p(data, size);
  // Blocks of 1 to 48 bytes and limits of 4 to 11 blocks let even short programs reach the limit.
  DWORD blockSize = 1 + p.next() % 48;
  DWORD blockLimit = 4 + p.next() % 8;
  bool agreed = true;
  {
    Run run(blockSize, blockLimit);
    while (agreed && !p.done()) {
      agreed = run.step(p) && run.cache.BlocksAllocated() <= blockLimit;
    }
    while (agreed && !run.refs.empty()) agreed = run.close(run.refs.size() - 1);
    // Checked before run is destroyed, so the closes alone must have brought the blocks back.
    agreed = agreed && run.cache.BlocksAllocated() == 0;
  }
  return agreed;
}
