// mpcache.cpp: the download cache (see mpcache.h).
#include "mpcache.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Process-wide, as long as the library stays loaded.
WORD g_nextNumber = 1;

constexpr int kReadAttempts = 10;

bool writable(WORD mode) { return (mode & (CFile::modeWrite | CFile::modeReadWrite)) != 0; }

}  // namespace

CacheRegistry::CacheRegistry(DWORD blockSize, DWORD blockLimit, DWORD readPoolSize, DWORD writePoolSize)
    : m_shared{CachePool::shared, blockLimit - readPoolSize - writePoolSize, {}},
      m_limit(blockLimit),
      m_readPoolSize(readPoolSize),
      m_writePoolSize(writePoolSize),
      m_blockSize(WORD(std::min<DWORD>(blockSize, 65535))) {}

CacheRegistry::~CacheRegistry() {
  while (!m_files.empty()) {
    DownloadCache *file = m_files.front().get();
    closeReference(file, file->references.front().get());  // the last one takes the file along
  }
}

CacheRegistry &mp_DownloadCache() {
  static CacheRegistry registry;
  return registry;
}

DownloadCache *CacheRegistry::Lookup(const char *name) const {
  if (name == nullptr) return nullptr;
  for (const auto &file : m_files)
    if (file->name == name) return file.get();
  return nullptr;
}

DownloadCacheRef *CacheRegistry::reference(WORD number) const {
  if (number == 0) return nullptr;
  for (const auto &file : m_files)
    for (const auto &ref : file->references)
      if (ref->number == number) return ref.get();
  return nullptr;
}

// The counter's next number that is neither 0 nor open; 0 when every
// number is open.
WORD CacheRegistry::nextNumber() const {
  for (DWORD tries = 0; tries < 65536; ++tries) {
    WORD number = g_nextNumber++;
    if (number != 0 && reference(number) == nullptr) return number;
  }
  return 0;
}

LONG CacheRegistry::Open(WORD *number, const char *name, WORD mode) {
  *number = 0;
  if (name == nullptr) return MC_OPEN_FAILED;
  if ((mode & CFile::modeWrite) != 0) mode = WORD((mode & ~CFile::modeWrite) | CFile::modeReadWrite);
  WORD given = nextNumber();
  if (given == 0) return MC_NO_MEMORY;
  DownloadCache *file = Lookup(name);
  std::unique_ptr<DownloadCache> created;
  if (file == nullptr) {
    created.reset(new DownloadCache{name, {}, {}, 0, {CachePool::read, m_readPoolSize, {}},
                                    {CachePool::write, m_writePoolSize, {}}});
    file = created.get();
  }
  auto ref = std::unique_ptr<DownloadCacheRef>(new DownloadCacheRef{given, mode, {}, 0, 0, file});
  if (writable(mode)) {
    CFileException error;
    if (!ref->file.Open(name, mode, &error))
      return error.m_cause == CFileException::endOfFile ? MC_END_OF_FILE : MC_OPEN_FAILED;
  }
  file->references.push_front(std::move(ref));
  if (created) m_files.push_front(std::move(created));
  *number = given;
  return MC_OK;
}

LONG CacheRegistry::Close(WORD number) {
  if (DownloadCacheRef *ref = reference(number)) closeReference(ref->owner, ref);
  return MC_OK;
}

void CacheRegistry::closeReference(DownloadCache *file, DownloadCacheRef *ref) {
  file->references.remove_if([ref](const auto &held) { return held.get() == ref; });
  if (!file->references.empty()) return;
  while (!file->blocks.empty()) release(file->blocks.begin()->second);
  m_files.remove_if([file](const auto &held) { return held.get() == file; });
}

DWORD CacheRegistry::Seek(WORD number, DWORD position) {
  DownloadCacheRef *ref = reference(number);
  if (ref == nullptr) return 0;
  DWORD previous = ref->logical;
  ref->logical = position;
  return previous;
}

DWORD CacheRegistry::Size(WORD number) const {
  DownloadCacheRef *ref = reference(number);
  return ref != nullptr ? ref->owner->size : 0;
}

CachePool &CacheRegistry::pool(DownloadCache *file, CachePool::Id id) {
  return id == CachePool::read ? file->readPool : file->writePool;
}

void CacheRegistry::unlink(CacheBlock *block) {
  if (block->pool != nullptr) block->pool->blocks.erase(block->used);
  block->pool = nullptr;
  if (block->file != nullptr) block->file->blocks.erase(block->offset);
  block->file = nullptr;
}

void CacheRegistry::release(CacheBlock *block) {
  unlink(block);
  delete block;
  --m_allocated;
}

// A new block while fewer than the limit exist; else the least recently
// used one of the file's read pool, write pool or the shared pool (for
// reading) or of its write pool (for writing).  Null when none is left.
CacheBlock *CacheRegistry::getBlock(DownloadCache *file, CachePool::Id kind) {
  if (m_allocated < m_limit) {
    auto block = std::unique_ptr<CacheBlock>(new (std::nothrow) CacheBlock);
    if (!block) return nullptr;
    block->buffer.reset(new (std::nothrow) BYTE[m_blockSize]);
    if (!block->buffer) return nullptr;
    ++m_allocated;
    return block.release();
  }
  CachePool *order[] = {&file->writePool, nullptr, nullptr};
  if (kind == CachePool::read) {
    order[0] = &file->readPool;
    order[1] = &file->writePool;
    order[2] = &m_shared;
  }
  for (CachePool *from : order) {
    if (from == nullptr || from->blocks.empty()) continue;
    CacheBlock *block = from->blocks.back();
    unlink(block);
    block->offset = 0;
    block->valid = 0;
    return block;
  }
  return nullptr;
}

// Moves the block to the front of the pool it is used in, or of the shared
// pool when that one is full and the block is not its own.
void CacheRegistry::use(CacheBlock *block, CachePool &inPool) {
  CachePool &target = block->pool == &inPool || inPool.blocks.size() < inPool.maximum ? inPool : m_shared;
  if (block->pool != nullptr) block->pool->blocks.erase(block->used);
  target.blocks.push_front(block);
  block->pool = &target;
  block->used = target.blocks.begin();
}

// Reads up to `count` bytes of the file at `at` through the reference's
// own file object (opened now when it is not yet), in at most ten reads:
// the bytes read, or -1 for a file error.
LONG CacheRegistry::readFile(DownloadCacheRef *ref, DWORD at, BYTE *into, DWORD count) {
  DWORD got = 0;
  try {
    if (ref->file.m_hFile == CFile::hFileNull && !ref->file.Open(ref->owner->name, ref->mode)) return -1;
    if (ref->physical != at) ref->physical = DWORD(ref->file.Seek(LONG(at), CFile::begin));
    for (int attempt = 0; attempt < kReadAttempts && got < count; ++attempt) {
      UINT n = ref->file.Read(into + got, UINT(count - got));
      if (n == 0) break;
      got += n;
      ref->physical += n;
    }
  } catch (const CFileException &) {
    return -1;
  }
  return LONG(got);
}

// Reads the file into the block from its valid end up to `upTo` bytes of it.
LONG CacheRegistry::fill(DownloadCacheRef *ref, CacheBlock *block, DWORD upTo) {
  if (block->valid >= upTo) return MC_OK;
  LONG got = readFile(ref, block->offset + block->valid, block->buffer.get() + block->valid, upTo - block->valid);
  if (got < 0) return MC_READ_FAILED;
  block->valid += DWORD(got);
  return MC_OK;
}

LONG CacheRegistry::loadForReading(DownloadCacheRef *ref, DWORD offset, CacheBlock **loaded) {
  DownloadCache *file = ref->owner;
  CacheBlock *block = getBlock(file, CachePool::read);
  if (block == nullptr) return MC_NO_MEMORY;
  block->offset = offset;
  if (LONG error = fill(ref, block, m_blockSize); error != MC_OK) {
    release(block);
    return error;
  }
  block->file = file;
  file->blocks[offset] = block;
  use(block, file->readPool);
  *loaded = block;
  return MC_OK;
}

LONG CacheRegistry::Read(WORD number, void *buffer, DWORD length, DWORD *read) {
  *read = 0;
  DownloadCacheRef *ref = reference(number);
  if (ref == nullptr) return MC_NO_REFERENCE;
  DownloadCache *file = ref->owner;
  if (ref->logical >= file->size) return MC_END_OF_FILE;
  DWORD want = std::min(length, file->size - ref->logical);
  bool cut = want < length;
  BYTE *to = static_cast<BYTE *>(buffer);
  while (want > 0) {
    DWORD inBlock = ref->logical % m_blockSize;
    DWORD offset = ref->logical - inBlock;
    auto found = file->blocks.find(offset);
    CacheBlock *block = found != file->blocks.end() ? found->second : nullptr;
    LONG error = block == nullptr ? loadForReading(ref, offset, &block) : MC_OK;
    DWORD n = std::min(want, m_blockSize - inBlock);
    if (error == MC_NO_MEMORY) {
      // Every block is another file's own: read past the cache.
      if (readFile(ref, ref->logical, to, n) != LONG(n)) return MC_READ_FAILED;
    } else if (error != MC_OK) {
      return error;
    } else {
      if (block->valid <= inBlock) return MC_READ_FAILED;
      n = std::min(n, block->valid - inBlock);
      std::memcpy(to, block->buffer.get() + inBlock, n);
      use(block, file->readPool);
    }
    to += n;
    want -= n;
    ref->logical += n;
    *read += n;
  }
  return cut ? MC_END_OF_FILE : MC_OK;
}

LONG CacheRegistry::Write(WORD number, const void *buffer, DWORD length, DWORD *written) {
  *written = 0;
  DownloadCacheRef *ref = reference(number);
  if (ref == nullptr) return MC_NO_REFERENCE;
  if (!writable(ref->mode)) return MC_NOT_WRITABLE;
  const BYTE *from = static_cast<const BYTE *>(buffer);
  while (*written < length) {
    DWORD n = std::min<DWORD>(length - *written, m_blockSize - ref->logical % m_blockSize);
    if (LONG error = writeInBlock(ref, from + *written, n); error != MC_OK) return error;
    *written += n;
  }
  return MC_OK;
}

// Writes bytes that lie in one block through the reference's file and
// into the block (when one can be had).
LONG CacheRegistry::writeInBlock(DownloadCacheRef *ref, const BYTE *data, DWORD length) {
  DownloadCache *file = ref->owner;
  DWORD inBlock = ref->logical % m_blockSize;
  DWORD offset = ref->logical - inBlock;
  auto found = file->blocks.find(offset);
  CacheBlock *block = found != file->blocks.end() ? found->second : getBlock(file, CachePool::write);
  bool taken = block != nullptr && found == file->blocks.end();
  if (taken) block->offset = offset;
  // A block taken now first holds what the file has there, so that the
  // bytes around the ones written stay readable from it.
  if (block != nullptr && (taken || block->valid < inBlock)) {
    DWORD existing = file->size > offset ? std::min<DWORD>(file->size - offset, m_blockSize) : 0;
    if (fill(ref, block, existing) != MC_OK || block->valid < inBlock) {
      if (taken) release(block);
      return MC_WRITE_FAILED;
    }
  }
  try {
    if (ref->physical != ref->logical) ref->physical = DWORD(ref->file.Seek(LONG(ref->logical), CFile::begin));
    ref->file.Write(data, UINT(length));
    ref->physical += length;
  } catch (const CFileException &) {
    if (taken) release(block);
    return MC_WRITE_FAILED;
  }
  if (block != nullptr) {
    std::memcpy(block->buffer.get() + inBlock, data, length);
    block->valid = std::max(block->valid, inBlock + length);
    if (taken) {
      block->file = file;
      file->blocks[offset] = block;
    }
    use(block, file->writePool);
  }
  ref->logical += length;
  file->size = std::max(file->size, ref->logical);
  return MC_OK;
}
