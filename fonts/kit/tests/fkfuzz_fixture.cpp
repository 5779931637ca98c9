// fkfuzz_fixture.cpp: the font kit's fuzz run (fkfuzz.h).
#include "fkfuzz.h"

#include "cvtest/canvas.h"
#include "fontkit/fontkit.h"

#include <cstring>
#include <string>

namespace {

// Feeds one byte string to the kit through readInput, whose Input keeps the read position between
// calls, so one Input serves a single open. fk_FuzzOne makes the renderer, opens and lists, and
// goes on to measureAndDraw only when a selection succeeds. The renderer is destroyed whether or
// not the open gave a font.
struct Input {
  std::string bytes;
  size_t at = 0;
  bool chunked = false;
};

LONG readInput(void *context, void *destination, LONG count) {
  auto *in = static_cast<Input *>(context);
  // At the end of the bytes n is 0, which the kit takes as the font's end.
  size_t n = std::min<size_t>(static_cast<size_t>(count), in->bytes.size() - in->at);
  if (in->chunked) n = std::min<size_t>(n, 7);
  std::memcpy(destination, in->bytes.data() + in->at, n);
  in->at += n;
  return static_cast<LONG>(n);
}

std::string containerOf(const std::string &sfnt) {
  std::string out = "PFR0CVFK";
  const uint32_t n = static_cast<uint32_t>(sfnt.size());
  // Bytes 8 to 19 of the header: length 20 with no extra data, then the sfnt length big-endian, so
  // 300 bytes end it in 0, 0, 1, 44.
  const unsigned char head[12] = {0, 20, 0, 0, 0, 0, 0, 0, BYTE(n >> 24), BYTE(n >> 16), BYTE(n >> 8), BYTE(n)};
  out.append(reinterpret_cast<const char *>(head), sizeof head);
  return out + sfnt;
}

void measureAndDraw(WORD r, FkFuzzRun &run) {
  INT16 widths[256];
  fk_GetWidths(r, 0, 255, widths);
  fk_GetWidths(r, 0xFFF0, 0xFFFF, widths);
  INT16 size[2];
  const char text[] = "Ag \xE9";
  fk_TextSize8(r, text, 4, size);
  run.width = size[0];
  CvtestCanvas canvas(64, 32);
  const HDC dc = canvas.dc;
  fk_SetDevice(r, dc, nullptr);
  fk_DrawText8(r, 2, 20, text, 4);
  fk_SetRenderingMode(r, FK_MODE_MONO);
  const WORD codes[] = {'A', 0x263A, 0xFFFF};
  fk_DrawText16(r, -10, 40, codes, 3);
  // The canvas goes at the end of this function while the renderer lives on, so its device is
  // taken off first.
  fk_SetDevice(r, 0, nullptr);
}

}  // namespace

FkFuzzRun fk_FuzzOne(const uint8_t *data, size_t size) {
  FkFuzzRun run{};
  if (size == 0) return run;
  const uint8_t mode = data[0];
  Input in;
  in.bytes.assign(reinterpret_cast<const char *>(data + 1), size - 1);
  if (mode & 1) in.bytes = containerOf(in.bytes);
  in.chunked = (mode & 2) != 0;
  const WORD r = fk_CreateRenderer(0);
  FkSource source;
  source.reader = readInput;
  const WORD font = fk_OpenFont(r, FK_SOURCE_READER, &in, source, 0, 0);
  run.opened = font != 0;
  run.error = fk_LastError(r);
  for (INT16 i = 0; i < fk_CountFonts(r); ++i) {
    FkFontInfo info;
    fk_FontInfoByIndex(r, &info, i);
  }
  FkFontAttributes a{};
  a.weight = static_cast<INT16>(((mode >> 2) & 7) * 100 + 100);
  a.style = (mode & 0x20) ? FK_STYLE_ITALIC : 0;
  // Gives 1, 41, 81 or 121, never the 0 that would keep the font's size.
  a.pixelSize = static_cast<INT16>(1 + (mode >> 6) * 40);
  if (fk_SelectFont(r, &a) == FK_OK) {
    FkFontInfo info;
    fk_CurrentFontInfo(r, &info);
    measureAndDraw(r, run);
  }
  if (font != 0) fk_CloseFont(r, font);
  fk_DestroyRenderer(r);
  return run;
}
