// The player's heap, its clock and the silent JPEG error manager.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "jpegfix.h"
#include "vpjpegerr.h"
#include "vpmem.h"
#include "win16/clock.h"
#include "win16/memory.h"

namespace vp {
namespace {

TEST(PlayerHeap, BlocksComeFromTheGlobalHeapAndFailWithIt) {
  // The count is taken first and compared relatively, so blocks that other code already holds do
  // not disturb the test.
  DWORD before = w16_GlobalBlockCount();
  auto *small = static_cast<unsigned char *>(MemAlloc(10));
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small[9], 0xA5);  // not cleared
  auto *large = static_cast<unsigned char *>(MemAlloc(200000));  // no 64 KB stop
  ASSERT_NE(large, nullptr);
  large[199999] = 1;
  // Two requests raise the count by exactly two, so each MemAlloc gets a global block of its own
  // rather than a share of a larger one.
  EXPECT_EQ(w16_GlobalBlockCount(), before + 2);
  // A request for zero bytes gives null and leaves no block behind, which the final count
  // confirms.
  EXPECT_EQ(MemAlloc(0), nullptr);
  w16_SetGlobalAllocBudget(0);
  EXPECT_EQ(MemAlloc(10), nullptr);
  // The budget belongs to the heap, not to this test, so it must be lifted again or later
  // allocations would fail too.
  w16_SetGlobalAllocBudget(-1);
  MemFree(small);
  MemFree(large);
  MemFree(nullptr);
  EXPECT_EQ(w16_GlobalBlockCount(), before);
}

TEST(PlayerClock, FollowsTheTickCountIn31Bits) {
  w16_DriveClock(0, 1000, FALSE);
  EXPECT_EQ(MillisecondClock(), 1000u);
  w16_AdvanceClock(250);
  EXPECT_EQ(MillisecondClock(), 1250u);
  // The clock drops the top bit of the tick count: 0xFFFFFFF0 & 0x7FFFFFFF is 0x7FFFFFF0.
  w16_DriveClock(0, 0xFFFFFFF0u, FALSE);
  EXPECT_EQ(MillisecondClock(), 0x7FFFFFF0u);
}

// Decodes a JPEG with the silent manager; the outcome and what the
// decoder printed.
struct Decoded {
  bool jumped = false;
  bool finished = false;
  int width = 0;
  int warnings = 0;
  std::string printed;
};

// No object with a destructor lives between the setjmp and the calls.
constexpr JDIMENSION kWidest = 256;

// Results go into the caller's object, because values written there survive the jump back to
// setjmp, while locals changed after it might not.
void DecodeInto(const std::vector<uint8_t> &jpeg, Decoded &out) {
  JpegErrorManager errors;
  jpeg_decompress_struct cinfo;
  // The error manager has to be in place before jpeg_create_decompress, which already reports its
  // errors through it.
  cinfo.err = JpegSilentErrors(errors);
  jpeg_create_decompress(&cinfo);
  // setjmp returns 0 when called directly and nonzero when a fatal error jumps back here. That
  // path must still destroy cinfo to release the decoder's memory.
  if (setjmp(errors.recovery) != 0) {
    out.jumped = true;
    jpeg_destroy_decompress(&cinfo);
    return;
  }
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  out.width = static_cast<int>(cinfo.output_width);
  JSAMPLE row[kWidest * 3];
  JSAMPROW rows[1] = {row};
  // A wider image would overrun row, so its lines are not read. jpeg_finish_decompress then raises
  // a fatal error over the unread lines, and the outcome is a jump.
  if (cinfo.output_width <= kWidest)
    while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, rows, 1);
  jpeg_finish_decompress(&cinfo);
  out.warnings = static_cast<int>(errors.manager.num_warnings);
  out.finished = true;
  jpeg_destroy_decompress(&cinfo);
}

// DecodeInto returns normally even after a jump, so the capture of stderr is always closed again.
Decoded Decode(const std::vector<uint8_t> &jpeg) {
  Decoded out;
  ::testing::internal::CaptureStderr();
  DecodeInto(jpeg, out);
  out.printed = ::testing::internal::GetCapturedStderr();
  return out;
}

TEST(JpegErrors, AGoodImageDecodesWithoutAJump) {
  Decoded d = Decode(jpegfix::Encode(24, 16, 90));
  EXPECT_TRUE(d.finished);
  EXPECT_FALSE(d.jumped);
  EXPECT_EQ(d.width, 24);
  EXPECT_EQ(d.printed, "");
}

TEST(JpegErrors, AFatalErrorJumpsBackAndSaysNothing) {
  // A JPEG has to begin with the bytes FF D8, so a run of 0x42 already fails in jpeg_read_header.
  std::vector<uint8_t> notJpeg(100, 0x42);
  Decoded d = Decode(notJpeg);
  EXPECT_TRUE(d.jumped);
  EXPECT_FALSE(d.finished);
  EXPECT_EQ(d.printed, "");
  std::vector<uint8_t> cut = jpegfix::Encode(64, 64, 90);
  cut.resize(20);  // inside the headers
  d = Decode(cut);
  EXPECT_TRUE(d.jumped);
  EXPECT_EQ(d.printed, "");
}

TEST(JpegErrors, WarningsOfDamagedDataStaySilent) {
  std::vector<uint8_t> jpeg = jpegfix::Encode(64, 64, 90);
  jpeg.resize(jpeg.size() * 2 / 3);  // the scan ends early: libjpeg warns and pads
  Decoded d = Decode(jpeg);
  EXPECT_TRUE(d.finished);
  EXPECT_EQ(d.warnings, 0);  // the silent manager neither prints nor counts
  EXPECT_EQ(d.printed, "");
}

TEST(JpegErrors, TheManagerStartsClear) {
  JpegErrorManager errors;
  // Filling the object with a nonzero pattern proves that JpegSilentErrors writes the zeros itself
  // and does not find them by luck.
  std::memset(&errors, 0x5A, sizeof errors);
  jpeg_error_mgr *m = JpegSilentErrors(errors);
  EXPECT_EQ(m, &errors.manager);
  EXPECT_EQ(m->msg_code, 0);
  EXPECT_EQ(m->trace_level, 0);
  EXPECT_EQ(m->num_warnings, 0);
  EXPECT_EQ(m->jpeg_message_table, nullptr);
  EXPECT_EQ(m->addon_message_table, nullptr);
  char text[JMSG_LENGTH_MAX] = "stale";
  // The stale text must be replaced by an empty string, and the null argument shows that the hook
  // does without a decoder object.
  m->format_message(nullptr, text);
  EXPECT_STREQ(text, "");
}

}  // namespace
}  // namespace vp
