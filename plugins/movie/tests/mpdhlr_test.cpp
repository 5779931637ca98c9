// The fast-start data handler: its identification, every selector from
// -100 to 100 and beyond, the data references, reads of what has been
// written and no more; and a fast start, in which the runtime opens and
// plays a movie through the handler while the test writes it in blocks.
#include "mpdhlr.h"
#include "mprt.h"
#include "mpstream.h"

#include "vlwriter.h"  // layers: the runtime's tests' movie writer makes the movies played here
#include "win16/dosfile.h"
#include "win16/memory.h"
#include "win16/module.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// ---- A runtime of the test's: handles and storage ----

std::map<DWORD, std::vector<char>> g_handles;
// Counts up from 1 and is not reset between tests, so 0 stays free as the null handle and no
// number is issued twice.
DWORD g_nextHandle = 1;
std::map<DWORD, WORD> g_storage;

// Answers three selectors from the handle map: 78 makes a zero-filled block and returns its
// number, 79 returns the block's address, 85 drops it. Other selectors get 0. Addresses travel as
// DWORD, so pointers must fit into 32 bits.
DWORD fakeImage(DWORD selector, ...) {
  va_list a;
  va_start(a, selector);
  DWORD r = 0;
  switch (selector) {
    case 78: {
      const DWORD size = va_arg(a, DWORD);
      g_handles[g_nextHandle].assign(size, '\0');
      r = g_nextHandle++;
      break;
    }
    case 79: {
      auto it = g_handles.find(va_arg(a, DWORD));
      // A number that was not issued gives address 0. The 0x7777 comparison below relies on this
      // to get MC_NO_MEMORY.
      r = it != g_handles.end() ? DWORD(uintptr_t(it->second.data())) : 0;
      break;
    }
    case 85: g_handles.erase(va_arg(a, DWORD)); break;
    default: break;
  }
  va_end(a);
  return r;
}

// Keeps one storage word per instance: selector 23 stores it, 13 reads it back. The instance must
// be taken from the arguments first, because the word for 23 follows it.
DWORD fakeManager(DWORD selector, DWORD variant, ...) {
  va_list a;
  va_start(a, variant);
  const DWORD instance = va_arg(a, DWORD);
  DWORD r = 0;
  if (selector == 13) r = g_storage.count(instance) != 0 ? g_storage[instance] : 0;
  // A WORD passed through an ellipsis is promoted to int, so it has to be fetched as int and
  // narrowed afterwards.
  if (selector == 23) g_storage[instance] = WORD(va_arg(a, int));
  va_end(a);
  return r;
}

// Makes a runtime handle whose block holds the text and its closing zero, the form in which the
// tests pass file names to selectors 10, 12 and 19.
DWORD handleOf(const std::string &text) {
  const DWORD h = fakeImage(78, DWORD(text.size() + 1));
  std::memcpy(g_handles[h].data(), text.c_str(), text.size() + 1);
  return h;
}

// Gives each test a DOS root of its own with an empty MOVIE.TMP, binds the handler to the two
// fakes, and calls the dispatcher directly with a filled call record.
class DataHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/mpdhlr-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root = folder;
    ASSERT_TRUE(w16dos_SetRoot(folder));
    std::ofstream(root + "/MOVIE.TMP", std::ios::binary);
    mp_SetImageEntry(fakeImage);
    mp_SetComponentEntry(fakeManager);
  }
  void TearDown() override {
    w16dos_SetRoot(nullptr);
    std::system(("rm -rf " + root).c_str());
  }
  // The storage word is looked up afresh for each call, so after a close (-2) the next call goes
  // out with storage 0. Arguments not given stay 0, which is how a three-argument read has no
  // completion routine. The answer is made signed so that negative error codes compare directly.
  LONG call(INT16 selector, std::vector<DWORD> args = {}, DWORD instance = 7) {
    MpComponentCall c{};
    c.selector = selector;
    c.instance = instance;
    c.storage = g_storage.count(instance) != 0 ? g_storage[instance] : 0;
    c.argCount = WORD(args.size());
    for (size_t i = 0; i < args.size() && i < kMpCallArgs; ++i) c.args[i] = args[i];
    return LONG(mp_DataHandlerDispatch(&c));
  }
  static DWORD address(const void *p) { return DWORD(uintptr_t(p)); }
  // Locks the instance's block to look into it. Each use is paired with release(), and the pointer
  // is not used after that.
  DhlrStorage *storage(DWORD instance = 7) {
    return static_cast<DhlrStorage *>(GlobalLock(static_cast<HGLOBAL>(g_storage[instance])));
  }
  void release(DWORD instance = 7) { GlobalUnlock(static_cast<HGLOBAL>(g_storage[instance])); }
  std::string root;
};

// Note the gaps: 17 and 20 to 29 are not served, although 30 is.
const std::set<LONG> kServed = {-1, -2, -3, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 30};

TEST_F(DataHandler, IdentifiesItselfWithOneComponentAndHandsOnTheEntryPoints) {
  HGLOBAL block = 0;
  EXPECT_EQ(mp_ThngIdentify(&block), DWORD('t' | 'h' << 8 | 'n' << 16 | 'g' << 24));
  ASSERT_NE(block, 0);
  EXPECT_EQ(GlobalSize(block), 18u);
  const BYTE *at = static_cast<const BYTE *>(GlobalLock(block));
  // Three words take 6 bytes and three 4-byte pointers follow at 6, 10 and 14, which makes the 18
  // bytes checked above. The pointers are not on 4-byte boundaries, so they are copied out instead
  // of being read in place.
  WORD words[3];
  std::memcpy(words, at, sizeof words);
  EXPECT_EQ(words[0], 0);
  EXPECT_EQ(words[1], 1);
  EXPECT_EQ(words[2], 1);
  const BYTE *record;
  void (*image)(FARPROC), (*manager)(FARPROC);
  std::memcpy(&record, at + 6, 4);
  std::memcpy(&image, at + 10, 4);
  std::memcpy(&manager, at + 14, 4);
  // The record is three four-letter codes (12 bytes), two DWORDs of flags (8 bytes), then the
  // dispatcher's address at 20.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(record), 12), "dhlrhndlCVPI");
  DWORD flags[2];
  std::memcpy(flags, record + 12, 8);
  EXPECT_EQ(flags[0] | flags[1], 0u);
  DWORD (*dispatcher)(const MpComponentCall *);
  std::memcpy(&dispatcher, record + 20, 4);
  EXPECT_EQ(dispatcher, mp_DataHandlerDispatch);
  GlobalUnlock(block);
  GlobalFree(block);
  // The receivers make the binding reach the runtime that called.
  mp_SetImageEntry(nullptr);
  image(reinterpret_cast<FARPROC>(fakeImage));
  manager(reinterpret_cast<FARPROC>(fakeManager));
  // The image entry was cleared just above, so this handle can land in g_handles only if the
  // received function set the entry again.
  const DWORD h = ImNewHandle(3);
  EXPECT_NE(h, 0u);
  EXPECT_EQ(g_handles.count(h), 1u);
}

TEST_F(DataHandler, EverySelectorOutsideTheTablesOrInAnEmptySlotIsNotServed) {
  ASSERT_EQ(call(-1), 0);
  for (LONG selector = -100; selector <= 100; ++selector) {
    SCOPED_TRACE(selector);
    EXPECT_EQ(call(-3, {DWORD(selector)}), kServed.count(selector) != 0 ? 1 : 0);
    // Served selectors are asked about through -3 but not called here: without proper arguments
    // they would act on the open storage.
    if (kServed.count(selector) != 0) continue;
    EXPECT_EQ(DWORD(call(INT16(selector))), MP_SELECTOR_NOT_SERVED);
  }
  for (LONG selector : {256, 257, 512, 600, -32768, 32767})
    EXPECT_EQ(DWORD(call(INT16(selector))), MP_SELECTOR_NOT_SERVED) << selector;
  MpComponentCall none{};
  EXPECT_EQ(mp_DataHandlerDispatch(nullptr), MP_SELECTOR_NOT_SERVED);
  none.selector = 0;
  EXPECT_EQ(mp_DataHandlerDispatch(&none), MP_SELECTOR_NOT_SERVED);
  // Closing clears the instance's word, so the calls that follow carry no storage at all.
  ASSERT_EQ(call(-2), 0);
  // Without storage every function of the storage answers -108.
  for (INT16 selector : {8, 9, 10, 11, 12, 14, 16, 18, 19}) EXPECT_EQ(call(selector), MC_NO_MEMORY) << selector;
  EXPECT_EQ(call(13), 0);
  EXPECT_EQ(call(15), 0);
  EXPECT_EQ(call(-2), 0);  // no storage to close
}

TEST_F(DataHandler, TheStorageHoldsTheInstanceTheRegistryAndTheDataReference) {
  ASSERT_EQ(call(-1), 0);
  DhlrStorage *s = storage();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->instance, 7u);
  EXPECT_EQ(s->unused, -1);
  EXPECT_EQ(s->registry, &mp_DownloadCache());
  EXPECT_EQ(s->reference, 0);
  ASSERT_NE(s->fileName, nullptr);
  EXPECT_TRUE(s->fileName->IsEmpty());
  EXPECT_EQ(s->nameCopy, 0);
  release();

  // The name is kept twice, as a string object and as a global block with a handle of its own.
  // Both are checked here, and both again after the null handle further down.
  ASSERT_EQ(call(10, {handleOf("C:\\MOVIE.TMP")}), 0);
  s = storage();
  EXPECT_EQ(*s->fileName, "C:\\MOVIE.TMP");
  ASSERT_NE(s->nameCopy, 0);
  EXPECT_STREQ(static_cast<const char *>(GlobalLock(s->nameCopy)), "C:\\MOVIE.TMP");
  GlobalUnlock(s->nameCopy);
  release();

  DWORD got = 0;
  ASSERT_EQ(call(11, {address(&got)}), 0);
  EXPECT_STREQ(g_handles[got].data(), "C:\\MOVIE.TMP");
  const struct {
    const char *text;
    // The comparison is exact: another case or a missing last letter counts as different.
    WORD same;
  } compares[] = {{"C:\\MOVIE.TMP", 1}, {"c:\\movie.tmp", 0}, {"C:\\MOVIE.TM", 0}};
  for (const auto &c : compares) {
    // Starts at 9, which is neither answer, so a call that writes nothing is noticed.
    WORD answer = 9;
    EXPECT_EQ(call(12, {handleOf(c.text), address(&answer)}), 0);
    EXPECT_EQ(answer, c.same) << c.text;
  }
  WORD answer = 9;
  EXPECT_EQ(call(12, {0, address(&answer)}), 0);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(call(12, {0x7777, address(&answer)}), MC_NO_MEMORY);  // a handle with no address

  // Only a file the cache holds can be used.
  EXPECT_EQ(call(19, {handleOf("C:\\MOVIE.TMP"), address(&answer)}), 0);
  EXPECT_EQ(answer, 0);
  StreamFile writer("C:\\MOVIE.TMP", 0x000B);
  ASSERT_EQ(writer.cacheMode, 1);
  EXPECT_EQ(call(19, {handleOf("C:\\MOVIE.TMP"), address(&answer)}), 0);
  EXPECT_EQ(answer, 3);
  EXPECT_EQ(call(19, {handleOf("C:\\OTHER.TMP"), address(&answer)}), 0);
  EXPECT_EQ(answer, 0);

  EXPECT_EQ(call(10, {0}), 0);  // a null handle: an empty name
  s = storage();
  EXPECT_TRUE(s->fileName->IsEmpty());
  EXPECT_EQ(s->nameCopy, 0);
  release();
  DWORD ahead = 0;
  EXPECT_EQ(call(30, {address(&ahead)}), 0);
  EXPECT_EQ(ahead, 500u);
  EXPECT_EQ(call(-2), 0);
  EXPECT_EQ(g_storage[7], 0) << "the storage left the component manager";
}

struct Completed {
  void *buffer = nullptr;
  DWORD reference = 0;
  LONG result = 1;
  int calls = 0;
};
Completed g_completed;
// The call count is read from the old record before the assignment replaces it, so it adds up over
// calls.
void completion(void *buffer, DWORD reference, LONG result) { g_completed = {buffer, reference, result, g_completed.calls + 1}; }

TEST_F(DataHandler, ReadsGiveWhatHasBeenWrittenAndMinus2046ForTheRest) {
  StreamFile writer("C:\\MOVIE.TMP", 0x000B);
  ASSERT_EQ(writer.Write("0123456789", 10), 10u);
  ASSERT_EQ(call(-1), 0);
  ASSERT_EQ(call(10, {handleOf("C:\\MOVIE.TMP")}), 0);
  char buffer[16] = {};
  // Between naming the file (10) and opening it (8), read, close and size all answer
  // MC_NO_REFERENCE, while 16 answers 0 both before and after.
  EXPECT_EQ(call(14, {address(buffer), 0, 4}), MC_NO_REFERENCE);
  EXPECT_EQ(call(9), MC_NO_REFERENCE);
  DWORD size = 0;
  EXPECT_EQ(call(18, {address(&size)}), MC_NO_REFERENCE);
  EXPECT_EQ(call(16), 0);
  ASSERT_EQ(call(8), 0);
  EXPECT_EQ(call(16), 0);
  EXPECT_EQ(call(18, {address(&size)}), 0);
  EXPECT_EQ(size, 10u);
  // The arguments run buffer, offset, length, reference: 5 bytes from offset 2 of "0123456789" are
  // "23456".
  EXPECT_EQ(call(14, {address(buffer), 2, 5, 42, 0, 0}), 0);
  EXPECT_EQ(std::string(buffer, 5), "23456");
  EXPECT_EQ(call(14, {0, 0, 4}), MC_NO_MEMORY);
  std::memset(buffer, 0, sizeof buffer);
  // Ten bytes from offset 6 would end at 16, but only 10 are written. The 4 that exist are copied
  // all the same, and the completion routine receives the same error as the caller.
  EXPECT_EQ(call(14, {address(buffer), 6, 10, 42, 0, address(reinterpret_cast<void *>(completion))}), MC_END_OF_FILE);
  // The length 5 takes in the zero after "6789", which shows that the byte behind the short read
  // was left alone.
  EXPECT_EQ(std::string(buffer, 5), std::string("6789\0", 5));
  EXPECT_EQ(g_completed.calls, 1);
  EXPECT_EQ(g_completed.buffer, buffer);
  EXPECT_EQ(g_completed.reference, 42u);
  EXPECT_EQ(g_completed.result, MC_END_OF_FILE);
  // More arrives: the same read now succeeds.
  ASSERT_EQ(writer.Write("abcdef", 6), 6u);
  // With 16 bytes written, offset 6 plus 10 ends exactly at the last one, so the read is whole.
  EXPECT_EQ(call(14, {address(buffer), 6, 10}), 0);
  EXPECT_EQ(std::string(buffer, 10), "6789abcdef");
  EXPECT_EQ(call(9), 0);
  EXPECT_EQ(call(9), MC_NO_REFERENCE);
  EXPECT_EQ(call(-2), 0);
}

// ---- The fast start, with the real runtime ----

const W16Export kExports[] = {{"THNGIDENTIFY", reinterpret_cast<FARPROC>(mp_ThngIdentify), 0}, {nullptr, nullptr, 0}};

// The writer stays exactly one frame ahead of what may be shown. Each pass proves that frame f can
// be drawn and frame f + 1 cannot, then writes the bytes up to the end of f + 1.
TEST_F(DataHandler, TheRuntimePlaysAMovieThroughTheHandlerWhileItIsWritten) {
  VlMovieSpec spec;
  spec.frames = 6;
  spec.samplesFirst = false;  // the header first, as a fast-start movie is made
  const VlWrittenMovie movie = vlw_Write(spec);
  ASSERT_EQ(RuntimeLoader(nullptr), DWORD{MP_LOADED});
  ASSERT_TRUE(w16_RegisterModule("MOVDH", kExports));
  ASSERT_EQ(CmRegisterFile("C:\\CORVANE\\MOVDH.DLL"), 0u);

  // The header and the first frame, then the movie opens.
  StreamFile writer("C:\\MOVIE.TMP", 0x000B);
  ASSERT_EQ(writer.cacheMode, 1);
  // With the header in front, everything up to the end of frame 0 is header plus one picture,
  // enough for the movie to open.
  const uint32_t first = movie.offsets[0] + movie.frameBytes;
  ASSERT_EQ(writer.Write(movie.bytes.data(), first), first);
  EXPECT_EQ(writer.headerComplete, 1);
  WORD ref = 0;
  ASSERT_EQ(ImOpenFile("C:\\MOVIE.TMP", &ref, 1), 0u);
  DWORD m = 0;
  ASSERT_EQ(ImMovieFromRef(&m, ref), 0u);
  ASSERT_NE(m, 0u);
  // Turns a frame's duration from media units into movie units. The product comes first so that
  // the division loses less: 10 units at a media scale of 100 are 60 at a movie scale of 600.
  const DWORD step = spec.frameDuration * spec.movieScale / spec.mediaScale;
  for (uint32_t f = 0; f < spec.frames; ++f) {
    SCOPED_TRACE(f);
    const DWORD picture = ImPictureAt(m, f * step);
    EXPECT_NE(picture, 0u) << "frame " << f << " has arrived";
    if (picture != 0) ImDisposePicture(WORD(picture));
    // After the last frame there is no next one to ask for or to write.
    if (f + 1 == spec.frames) break;
    EXPECT_EQ(ImPictureAt(m, (f + 1) * step), 0u) << "the next has not";
    EXPECT_EQ(LONG(ImLastError()), MC_END_OF_FILE);
    // The piece runs from the end of one frame to the end of the next, so bytes lying between two
    // frames are written too.
    const uint32_t end = movie.offsets[f + 1] + movie.frameBytes;
    const uint32_t from = movie.offsets[f] + movie.frameBytes;
    ASSERT_EQ(writer.Write(movie.bytes.data() + from, end - from), end - from);
  }
  // Taken down in the reverse of the order of opening: the movie, the file it reads, the writer,
  // then the runtime.
  ImDisposeMovie(m);
  ImCloseFile(ref);
  EXPECT_TRUE(writer.Close());
  RuntimeCleanup();
}

}  // namespace
