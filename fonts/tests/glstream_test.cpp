// The font stream: the signature search, the buffer's growth, the moves to
// temporary files, completion from memory and from the file, clones, and
// every temporary file gone with its stream.
#include "glyphr.h"

#include "cvtest/folder.h"
#include "cvtest/fontfile.h"
#include "cvtest/needs.h"
#include "win16/dosfile.h"
#include "win16/memory.h"
#include "win16/module.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The fuzz corpus's four-glyph font, in the kit's container, with
// `extra` bytes of extra data to make it as long as a test needs.
std::string tinyFont(size_t extra = 0) {
  // The seed's first byte is not part of the font and is cut off before wrapping. The seed must
  // not be empty, as substr(1) throws on an empty string.
  const std::string seed = cvtest_ReadFile(CV_SOURCE_DIR "/fonts/kit/fuzz/corpus/seed-sfnt-in-container");
  CvtestContainer c;
  c.extra.assign(extra, '\x5A');
  return cvtest_Container(seed.substr(1), c);
}

// Gives each test a DOS root of its own, a producer without a broker and a list of open handles.
// TearDown depends on each test having released its streams: it releases the handles and the
// producer, then checks that no temporary file and no extra block remains.
class Stream : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = LoadLibrary("GLYPHR16");
    ASSERT_GE(library_, 32);
    ASSERT_NE(mkdtemp(root_), nullptr);
    ASSERT_TRUE(w16dos_SetRoot(root_));
    int32_t error = 0;
    auto create = reinterpret_cast<DlmObject *(*)(int32_t *)>(GetProcAddress(library_, "DLMFACTORY_CREATE"));
    DlmObject *module = create(&error);
    producer_ = dlm_Call<DlmObject *>(module, DLM_CDLM_CREATEOBJECT, &DLM_IID_CFP, static_cast<DlmObject **>(nullptr),
                                      int32_t{0}, &error);
    dlm_Call<int32_t>(module, DLM_RELEASE, &error);
    // Counted after the module is released and while the producer lives, which is why TearDown
    // expects exactly one block fewer.
    blocks_ = w16_GlobalBlockCount();
  }
  void TearDown() override {
    // Handles are released through the producer, so they must go before it does.
    for (auto *h : handles_) dlm_Call<int32_t>(producer_, DLM_CFP_RELEASEFONTHANDLE, h, &error_);
    dlm_Call<int32_t>(producer_, DLM_RELEASE, &error_);
    EXPECT_EQ(temporaryFiles(), std::vector<std::string>{}) << "a stream left its temporary file";
    EXPECT_EQ(w16_GlobalBlockCount(), blocks_ - 1) << "the producer's block is the only one gone";
    w16dos_SetRoot(nullptr);
    // rmdir removes only empty folders, so the temporary files must be gone by now.
    rmdir((std::string(root_) + "/TEMP").c_str());
    rmdir(root_);
    FreeLibrary(library_);
  }

  std::vector<std::string> temporaryFiles() { return cvtest_FilesIn(std::string(root_) + "/TEMP"); }

  DlmObject *newStream() {
    return dlm_Call<DlmObject *>(producer_, DLM_CFP_CREATEFONTSTREAMHANDLER, int32_t{0},
                                 static_cast<const char *>(nullptr), &error_);
  }
  static gl::FontStream *fields(DlmObject *s) { return reinterpret_cast<gl::FontStream *>(s); }
  int32_t ready(DlmObject *s) { return dlm_Call<int32_t>(s, DLM_CSTRM_ISWRITEREADY, &error_); }
  int32_t write(DlmObject *s, const std::string &bytes) {
    return dlm_Call<int32_t>(s, DLM_CSTRM_WRITE, static_cast<const void *>(bytes.data()),
                             static_cast<int32_t>(bytes.size()), &error_);
  }
  gl::FontHandle *complete(DlmObject *s) {
    auto *h = dlm_Call<gl::FontHandle *>(s, DLM_CSTRM_COMPLETE, &error_);
    // Remembered so that TearDown can release it even if an assertion ends the test early.
    if (h != nullptr) handles_.push_back(h);
    return h;
  }
  void release(DlmObject *s) { EXPECT_EQ(dlm_Call<int32_t>(s, DLM_RELEASE, &error_), 0); }
  // Reads the stream's buffer directly, so it is valid only while the bytes are in memory; once
  // they have moved to a file the buffer is null.
  std::string kept(DlmObject *s) {
    const gl::FontStream *f = fields(s);
    return std::string(reinterpret_cast<const char *>(f->buffer), f->count);
  }
  // The widths the kit gives the font a handle opened, at 20 pixels.
  std::vector<INT16> widthsOf(gl::FontHandle *h) {
    auto select = reinterpret_cast<INT16 (*)(WORD, const FkFontAttributes *)>(GetProcAddress(library_, "fk_SelectFont"));
    auto widths = reinterpret_cast<INT16 (*)(WORD, WORD, WORD, INT16 *)>(GetProcAddress(library_, "fk_GetWidths"));
    auto count = reinterpret_cast<INT16 (*)(WORD)>(GetProcAddress(library_, "fk_CountFonts"));
    EXPECT_NE(h->kitFont, 0);
    EXPECT_EQ(count(renderer()), 1) << "one font at a time";
    FkFontAttributes a{};
    // The size is the only attribute set, so selection can be relied on to pick this font only
    // because it is the single one open.
    a.pixelSize = 20;
    select(renderer(), &a);
    // Codes 0 to 255 inclusive, hence 256 entries.
    std::vector<INT16> out(256);
    widths(renderer(), 0, 255, out.data());
    return out;
  }
  WORD renderer() { return reinterpret_cast<gl::Producer *>(producer_)->renderer; }
  void releaseHandle(gl::FontHandle *h) {
    dlm_Call<int32_t>(producer_, DLM_CFP_RELEASEFONTHANDLE, h, &error_);
    // Taken off the list, or TearDown would release the same handle a second time.
    std::erase(handles_, h);
  }

  HINSTANCE library_ = 0;
  char root_[32] = "/tmp/glstreamXXXXXX";
  DlmObject *producer_ = nullptr;
  int32_t error_ = 0;
  DWORD blocks_ = 0;
  std::vector<gl::FontHandle *> handles_;
};

// A chunk that begins with a signature is kept whole; otherwise it is searched, and kept from the
// match on. In "-PFR1-PFR0-PFR2-" the match is PFR0 at offset 6, which leaves "PFR0-PFR2-". A
// searched signature needs a byte after it, so "xxPFR0" is dropped while "PFR0" alone is kept.
// Chunks are searched one by one, so "PFR" and "0" in neighbouring chunks do not join.
TEST_F(Stream, KeepsBytesFromTheFirstSignatureOn) {
  struct Case {
    const char *what;
    std::vector<std::string> chunks;
    std::string kept;
  } cases[] = {
      {"no signature: skipped", {"just some bytes"}, ""},
      {"two bytes before PFR1", {"xyPFR1abc"}, "PFR1abc"},
      {"PFR0 wins over an earlier PFR1", {"-PFR1-PFR0-PFR2-"}, "PFR0-PFR2-"},
      {"PFR2 alone", {"....PFR2."}, "PFR2."},
      {"a chunk beginning with PFR1 is taken whole", {"PFR1abcPFR0"}, "PFR1abcPFR0"},
      {"a signature ending at the chunk's end is not found", {"xxPFR0"}, ""},
      {"one byte more and it is", {"xxPFR0!"}, "PFR0!"},
      {"a chunk too short to search", {"PFR"}, ""},
      {"skipped chunks then one with a signature", {"abc", "defPFR", "0xx", "zPFR1!"}, "PFR1!"},
      {"once a byte is kept, chunks are taken whole", {"PFR0", "no signature", "PFR9"}, "PFR0no signaturePFR9"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    DlmObject *s = newStream();
    ASSERT_NE(s, nullptr);
    // A new stream offers its whole starting buffer of 32768 bytes.
    EXPECT_EQ(ready(s), 32768);
    for (const std::string &chunk : c.chunks) EXPECT_EQ(write(s, chunk), 0);
    EXPECT_EQ(kept(s), c.kept);
    EXPECT_EQ(complete(s), nullptr) << "not a font";
    release(s);
  }
}

// The buffer grows by 4096 bytes as chunks need, and the bytes move to a
// temporary file once it would reach 65536: "PFR" files from WRITE, "PFX"
// files from ISWRITEREADY.
TEST_F(Stream, BuffersUpTo61440BytesThenMovesToATemporaryFile) {
  const std::string font = tinyFont(65000);  // past 65536 bytes in all
  struct Case {
    size_t chunk;
    // The total includes the chunk that caused the move. With chunks of 4096, fifteen fill the
    // largest buffer, 61440, and the sixteenth goes to the file. With 4097, fifteen already make
    // 61455, so the fifteenth does it. A first chunk of 61440 still fits, but one of 61441 goes
    // straight to the file.
    size_t spillsAfter;  // the bytes written when the file appeared
  } cases[] = {{4096, 61440 + 4096}, {4095, 61425 + 4095}, {4097, 61455}, {1000, 62000},
               {57344, 114688},      {61440, 122880},      {61441, 61441}, {65535, 65535}, {70000, 70000}};
  for (const Case &c : cases) {
    SCOPED_TRACE("chunks of " + std::to_string(c.chunk));
    DlmObject *s = newStream();
    size_t written = 0, spilled = 0;
    while (written < font.size()) {
      const std::string chunk = font.substr(written, c.chunk);
      ASSERT_EQ(write(s, chunk), 0);
      written += chunk.size();
      const gl::FontStream *f = fields(s);
      if (f->file == 0) {
        EXPECT_GE(f->capacity, f->count);
        EXPECT_LT(f->capacity, 65536u);
        // Capacity is 32768 plus whole steps of 4096. With chunks of 1000, 33000 bytes need one
        // step: capacity 36864, with 3864 spare, less than a step.
        EXPECT_EQ((f->capacity - 32768) % 4096, 0u);
        EXPECT_LT(f->capacity - f->count, f->capacity == 32768 ? 32769u : 4096u) << "grown no more than needed";
      } else if (spilled == 0) {
        spilled = written;
        EXPECT_EQ(f->buffer, nullptr);
        EXPECT_NE(std::string(f->fileName).find("~PFR"), std::string::npos) << f->fileName;
      }
    }
    // The last chunk is cut to what remains of the font, so where the table's total is larger than
    // the font, the file appears when the font ends.
    EXPECT_EQ(spilled, std::min(c.spillsAfter, font.size()));
    EXPECT_EQ(ready(s), 4096);
    ASSERT_EQ(temporaryFiles().size(), 1u);
    struct stat info;
    ASSERT_EQ(stat(temporaryFiles()[0].c_str(), &info), 0);
    EXPECT_EQ(static_cast<size_t>(info.st_size), font.size()) << "every byte, whole chunks included";
    gl::FontHandle *h = complete(s);
    ASSERT_NE(h, nullptr) << "the spilled font opens from its file";
    releaseHandle(h);
    release(s);
    EXPECT_EQ(temporaryFiles().size(), 0u);
  }
}

TEST_F(Stream, ReadinessMovesAFullBufferWithItsOwnPrefix) {
  DlmObject *s = newStream();
  // 4 + 57340 is 57344, or 32768 plus six steps of 4096, so the buffer is exactly full.
  // ISWRITEREADY must grow it by one more step before it can offer 4096.
  EXPECT_EQ(write(s, "PFR0" + std::string(57340, 'a')), 0);
  EXPECT_EQ(ready(s), 4096) << "room left in the buffer of 61440";
  EXPECT_EQ(fields(s)->capacity, 61440u);
  // One byte leaves 4095 free, too few for the promised 4096. The next step would reach 65536, so
  // ISWRITEREADY moves the bytes to a file instead.
  EXPECT_EQ(write(s, "b"), 0);
  EXPECT_EQ(ready(s), 4096) << "the move to the file";
  EXPECT_EQ(fields(s)->buffer, nullptr);
  EXPECT_NE(std::string(fields(s)->fileName).find("~PFX"), std::string::npos) << fields(s)->fileName;
  EXPECT_EQ(ready(s), 4096);
  EXPECT_EQ(write(s, "more"), 0);
  ASSERT_EQ(temporaryFiles().size(), 1u);
  // The file holds the bytes moved from the buffer followed by those written later, in order and
  // with no gap.
  EXPECT_EQ(cvtest_ReadFile(temporaryFiles()[0]), "PFR0" + std::string(57340, 'a') + "bmore");
  EXPECT_EQ(complete(s), nullptr);
  release(s);
}

// The same font completes alike from memory and from the file; a stream
// that cannot make its file reports it.
TEST_F(Stream, CompletesFromMemoryAndFromTheFileAlike) {
  DlmObject *memory = newStream();
  const std::string small = tinyFont();
  // The first chunk has 20 bytes of junk, which are dropped, and the second is taken whole because
  // bytes are already kept. The stream therefore ends up with exactly the font's own bytes.
  ASSERT_EQ(write(memory, "junk before the font" + small.substr(0, 100)), 0);
  ASSERT_EQ(write(memory, small.substr(100)), 0);
  gl::FontHandle *fromMemory = complete(memory);
  ASSERT_NE(fromMemory, nullptr);
  EXPECT_EQ(fields(memory)->count, fields(memory)->completed) << "the kit read every kept byte";
  EXPECT_EQ(fields(memory)->completed, small.size());
  const std::vector<INT16> memoryWidths = widthsOf(fromMemory);
  // Closed before the second font is opened, because widthsOf expects a single font in the
  // renderer.
  releaseHandle(fromMemory);
  release(memory);

  DlmObject *file = newStream();
  const std::string large = tinyFont(63000);
  // Six chunks make 54000 bytes and still fit; the seventh would make 63000, past 61440, and moves
  // the stream to its file.
  for (size_t at = 0; at < large.size(); at += 9000) ASSERT_EQ(write(file, large.substr(at, 9000)), 0);
  ASSERT_NE(fields(file)->file, 0);
  gl::FontHandle *fromFile = complete(file);
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(widthsOf(fromFile), memoryWidths);
  // Guards the comparison above, which two lists of zeros would also pass.
  EXPECT_GT(memoryWidths['A'], 0);
  releaseHandle(fromFile);
  release(file);

  DlmObject *empty = newStream();
  EXPECT_EQ(complete(empty), nullptr) << "a stream that never took a byte";
  release(empty);
}

TEST_F(Stream, AFileThatCannotBeMadeFailsTheWrite) {
  char locked[] = "/tmp/glstreamroXXXXXX";
  ASSERT_NE(mkdtemp(locked), nullptr);
  // Puts a read-only folder in place of TEMP, so no temporary file can be created there.
  ASSERT_TRUE(w16dos_MountReadOnly("TEMP", locked));
  DlmObject *s = newStream();
  // 4 + 61436 fills the largest buffer exactly, so a single byte more needs the file and WRITE
  // returns 1.
  EXPECT_EQ(write(s, "PFR0" + std::string(61436, 'a')), 0);
  EXPECT_EQ(write(s, "b"), 1);
  DlmObject *t = newStream();
  EXPECT_EQ(write(t, "PFR0" + std::string(60000, 'a')), 0);
  // 60004 bytes leave 1436 free, fewer than 4096, so readiness depends on the file and the answer
  // is 0.
  EXPECT_EQ(ready(t), 0);
  // The buffer stays as large as it was: what fits goes in, what does not
  // fails, and nothing lands past its end.
  EXPECT_EQ(fields(t)->capacity, 61440u);
  // 61004 bytes still fit in 61440. Another 1000 would make 62004, so that write is refused whole
  // and the count stays at 61004.
  EXPECT_EQ(write(t, std::string(1000, 'c')), 0);
  EXPECT_EQ(write(t, std::string(1000, 'd')), 1);
  EXPECT_EQ(fields(t)->count, 61004u);
  EXPECT_EQ(ready(t), 0);
  release(s);
  release(t);
  // The mount is undone before TearDown looks for files in TEMP.
  w16dos_Mount(nullptr, nullptr, 0);
  rmdir(locked);
}

// A clone keeps bytes of its own, in memory or in a file of its own, so
// finalising both frees and deletes each once.
TEST_F(Stream, ClonesOwnTheirBytes) {
  // The shorter font stays in the buffer, while the longer one passes 65536 bytes and goes to a
  // file on its first write, so both kinds of clone are covered.
  for (size_t length : {size_t{1000}, size_t{65000}}) {
    SCOPED_TRACE(length);
    const std::string font = tinyFont(length);
    DlmObject *s = newStream();
    ASSERT_EQ(write(s, font), 0);
    DlmObject *clone = dlm_Call<DlmObject *>(s, DLM_CLONE, &error_);
    ASSERT_NE(clone, nullptr);
    if (font.size() > 65536) {
      EXPECT_EQ(temporaryFiles().size(), 2u);
      EXPECT_NE(fields(clone)->file, fields(s)->file);
    } else {
      EXPECT_NE(fields(clone)->buffer, fields(s)->buffer);
      EXPECT_EQ(kept(clone), kept(s));
    }
    // The original is changed and then released before the clone completes. A clone that shared
    // its buffer or file would lose its bytes here.
    EXPECT_EQ(write(s, "tail"), 0);
    release(s);
    gl::FontHandle *h = complete(clone);
    ASSERT_NE(h, nullptr) << "the clone's bytes outlive the original";
    releaseHandle(h);
    release(clone);
    EXPECT_EQ(temporaryFiles().size(), 0u);
  }
}

}  // namespace
