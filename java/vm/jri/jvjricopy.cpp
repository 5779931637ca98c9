// jvjricopy.cpp: storage for the copies the JRI hands to native code, and
// the copies of names its reflection and debugger interfaces hand out.
//
// The JRI has no release calls: what it hands out must free itself.  A
// copy that fits one piece is a reference-free block of the collected
// heap, which the collector keeps while anything (a native stack word
// included) points into it.  A bigger one cannot be one collected block,
// so it is runtime memory listed under the environment that asked, freed
// when that environment (or the runtime) is disposed.

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "basert16/prhost.h"
#include "jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "jri/jvjri.h"

namespace {

// The runtime-memory copies of each environment.
std::mutex g_copiesLock;
std::map<ExecEnv *, std::vector<void *>> g_copies;

void freeAll(std::vector<void *> &blocks) {
  for (void *block : blocks) rt_free(block);
  blocks.clear();
}

}  // namespace

void *jri_CopyStorage(ExecEnv *ee, int32 bytes) {
  if (bytes <= ARRAY_PIECE_BYTES) {
    HObject *block = AllocObjectHandle((static_cast<uint32>(bytes) << 5) | T_BYTE, bytes, 0);
    if (block != nullptr) return block->body;
  } else if (void *memory = rt_malloc(static_cast<size_t>(bytes))) {
    const std::lock_guard<std::mutex> hold(g_copiesLock);
    g_copies[ee].push_back(memory);
    return memory;
  }
  SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
  return nullptr;
}

void jri_FreeCopies(ExecEnv *ee) {
  const std::lock_guard<std::mutex> hold(g_copiesLock);
  if (ee != nullptr) {
    auto found = g_copies.find(ee);
    if (found == g_copies.end()) return;
    freeAll(found->second);
    g_copies.erase(found);
    return;
  }
  for (auto &entry : g_copies) freeAll(entry.second);
  g_copies.clear();
}
