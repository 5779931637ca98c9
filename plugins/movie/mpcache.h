/*
 * mpcache.h: the download cache, through which the stream file writes a
 * downloading movie and the runtime's data handler reads it while it grows.
 *
 * A CacheRegistry keeps one DownloadCache per file name (exact, case-
 * sensitive) for as long as a DownloadCacheRef is open on it.  Each
 * reference has its own number, its own file object and its own position;
 * writes go through to the file at once and are copied into the file's
 * blocks, so a reader sees exactly the bytes written so far and no more.
 * Blocks (block size bytes at a multiple of the block size) are kept in use
 * order in three pools (the file's read and write pools, the registry's
 * shared pool); no more than the block limit exist at once, and beyond it
 * the least recently used one of the right pool is taken back (with none
 * to take, writes and reads go to the file alone).  Every call
 * answers a result code; file exceptions never leave the cache.
 * Reference numbers count up process-wide and are never 0; after the
 * 16-bit counter wraps, numbers still open are skipped.
 */
#ifndef MPCACHE_H
#define MPCACHE_H

#include "appfw/affile.h"
#include "win16/win16.h"

#include <list>
#include <map>
#include <memory>

// The cache's result codes.
enum : LONG {
  MC_OK = 0,
  MC_NO_MEMORY = -108,
  MC_END_OF_FILE = -2046,
  MC_NOT_WRITABLE = -2043,
  MC_NO_REFERENCE = -2042,
  MC_OPEN_FAILED = -2034,
  MC_WRITE_FAILED = -20,
  MC_READ_FAILED = -19,
};

struct CacheBlock;
struct DownloadCache;

// Blocks in order of use, most recent first.
struct CachePool {
  enum Id : WORD { shared = 0, read = 1, write = 2 };
  Id id;
  DWORD maximum;
  std::list<CacheBlock *> blocks;
};

struct CacheBlock {
  CachePool *pool = nullptr;               // null while in none
  std::list<CacheBlock *>::iterator used;  // its place in the pool
  DownloadCache *file = nullptr;           // null while in no file's offset order
  std::unique_ptr<BYTE[]> buffer;
  DWORD offset = 0;  // a multiple of the block size
  DWORD valid = 0;   // bytes of the file held, from offset
};

struct DownloadCacheRef {
  WORD number;
  WORD mode;  // CFile open flags
  CFile file;  // opened when first needed (at once for writers)
  DWORD physical = 0;  // where the file object stands
  DWORD logical = 0;   // where this reference reads or writes next
  DownloadCache *owner;
};

struct DownloadCache {
  CString name;
  std::list<std::unique_ptr<DownloadCacheRef>> references;  // newest first
  std::map<DWORD, CacheBlock *> blocks;                     // by offset
  DWORD size = 0;  // the end of what has been written
  CachePool readPool, writePool;
};

class CacheRegistry {
 public:
  // A block size above 65535 is cut to 65535.
  explicit CacheRegistry(DWORD blockSize = 32767, DWORD blockLimit = 100, DWORD readPoolSize = 3,
                         DWORD writePoolSize = 1);
  ~CacheRegistry();
  CacheRegistry(const CacheRegistry &) = delete;
  CacheRegistry &operator=(const CacheRegistry &) = delete;

  LONG Open(WORD *number, const char *name, WORD mode);
  LONG Close(WORD number);
  LONG Read(WORD number, void *buffer, DWORD length, DWORD *read);
  LONG Write(WORD number, const void *buffer, DWORD length, DWORD *written);
  // The previous logical position (0 for no such reference).
  DWORD Seek(WORD number, DWORD position);
  DWORD Size(WORD number) const;
  DownloadCache *Lookup(const char *name) const;

  DWORD BlocksAllocated() const { return m_allocated; }
  DWORD BlockSize() const { return m_blockSize; }
  const CachePool &SharedPool() const { return m_shared; }

 private:
  DownloadCacheRef *reference(WORD number) const;
  WORD nextNumber() const;
  void closeReference(DownloadCache *file, DownloadCacheRef *ref);
  CacheBlock *getBlock(DownloadCache *file, CachePool::Id kind);
  void unlink(CacheBlock *block);
  void release(CacheBlock *block);
  void use(CacheBlock *block, CachePool &pool);
  CachePool &pool(DownloadCache *file, CachePool::Id id);
  LONG readFile(DownloadCacheRef *ref, DWORD at, BYTE *into, DWORD count);
  LONG fill(DownloadCacheRef *ref, CacheBlock *block, DWORD upTo);
  LONG loadForReading(DownloadCacheRef *ref, DWORD offset, CacheBlock **loaded);
  LONG writeInBlock(DownloadCacheRef *ref, const BYTE *data, DWORD length);

  std::list<std::unique_ptr<DownloadCache>> m_files;  // newest first
  CachePool m_shared;
  DWORD m_allocated = 0;
  DWORD m_limit;
  DWORD m_readPoolSize, m_writePoolSize;
  WORD m_blockSize;
};

// The plug-in's own cache, alive as long as the library.
CacheRegistry &mp_DownloadCache();

#endif
