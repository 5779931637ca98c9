// The font broker driving GLYPHR16's producer: lookups by match
// information over several DejaVu faces, the order the values are read
// in, the lists of fonts and sizes, the renderable font's pixel size, and
// every block and object the broker gave out coming back.
#include "brokerfolder.h"

#include "cvtest/fontfile.h"
#include "cvtest/needs.h"
#include "win16/dosfile.h"
#include "win16/memory.h"
#include "win16/module.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The producer's handle as the displayer lays it out.
struct Handle {
  // The tests read these fields straight through the pointer the producer returns, so their order
  // and widths must match its layout. A field moved or resized here would make every later one
  // read the wrong bytes.
  WORD kitFont;
  INT16 reserved[2];
  // Zero after a lookup; it is filled in when a renderable font is made from the handle.
  INT16 pixelSize;
  INT16 weight;
  // Holds flag bits, not the style number of the match information: 0x01 for style 2, 0x10 for
  // underline 1 and 0x20 for strikeout 1.
  INT16 style;
  // Room for 31 characters and the terminator.
  char faceName[32];
  WORD resolutionX;
  WORD resolutionY;
  WORD unicode;
  // Null when the unicode field is 1; otherwise a copy that belongs to the handle and goes when
  // the handle is released.
  const char *encoding;
};

const char *const kFaces[] = {"DejaVuSans.ttf",      "DejaVuSans-Bold.ttf",   "DejaVuSans-Oblique.ttf",
                              "DejaVuSerif.ttf",     "DejaVuSerif-Bold.ttf",  "DejaVuSerif-Italic.ttf",
                              "DejaVuSansMono.ttf"};

// Handles obtained through openFile and lookup are kept in a list until released, so a test may
// stop at a failed assertion and TearDown can still give back what it held before counting
// leftovers.
class FontProducer : public BrokerFolder {
 protected:
  void SetUp() override {
    BrokerFolder::SetUp();
    // Taken after the base class has set up, so that blocks allocated there belong to the baseline
    // TearDown compares with.
    blocks_ = w16_GlobalBlockCount();
  }
  void TearDown() override {
    while (!handles_.empty()) release(handles_.back());
    // The counter is an export of the loaded producer module, found by name. It is read only after
    // the remaining handles are released, since an open handle would keep its face open.
    auto faces = reinterpret_cast<LONG (*)()>(GetProcAddress(GetModuleHandle("GLYPHR16"), "fk_OpenFaceCount"));
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(faces(), 0) << "a font the producer opened is still open";
    EXPECT_EQ(broker_.liveBlocks(), 0u) << "a list or size block the test did not free";
    EXPECT_EQ(broker_.liveMatchInfos(), 0);
    EXPECT_EQ(w16_GlobalBlockCount(), blocks_) << "the producer kept a block";
    BrokerFolder::TearDown();
  }

  // A font file opened through the producer, released at the end.
  Handle *openFile(const std::string &dosName, const std::string &bytes) {
    // The base class is named because this method hides its template of the same name. A refused
    // font gives null, which is not listed, so TearDown never releases a null handle.
    auto *h = BrokerFolder::openFile<Handle>(dosName, bytes);
    if (h != nullptr) handles_.push_back(h);
    return h;
  }

  void openFaces() {
    // The order of kFaces matters: ListFonts is expected to report the fonts in it, and a lookup
    // that several faces fit equally takes the first one opened.
    int n = 0;
    for (const char *face : kFaces)
      ASSERT_NE(openFile("FACE" + std::to_string(n++) + ".PFR", cvtest_Container(cvtest_DejaVu(face))), nullptr)
          << face;
  }

  Handle *lookup(const FontMatch &m) {
    // The match information is released as soon as the lookup returns, so whatever the handle
    // needs later it must have copied.
    DlmObject *info = broker_.NewMatchInfo(m);
    auto *h = dlm_Call<Handle *>(producer(), DLM_CFP_LOOKUPFONT, info, &error_);
    dlm_Call<int32_t>(info, DLM_RELEASE, &error_);
    if (h != nullptr) handles_.push_back(h);
    return h;
  }

  FontMatch current() {
    DlmObject *info = dlm_Call<DlmObject *>(producer(), DLM_CFP_GETMATCHINFO, &error_);
    // The values are copied out before the object holding them is released.
    FontMatch m = FontBroker::MatchOf(info);
    dlm_Call<int32_t>(info, DLM_RELEASE, &error_);
    return m;
  }

  void release(Handle *h) {
    EXPECT_EQ(dlm_Call<int32_t>(producer(), DLM_CFP_RELEASEFONTHANDLE, h, &error_), 0);
    // TearDown loops until this list is empty, so the handle has to leave it here. A handle
    // released any other way would be released a second time.
    handles_.erase(std::remove(handles_.begin(), handles_.end(), h), handles_.end());
  }

  DlmObject *producer() { return broker_.producer(); }

  std::vector<Handle *> handles_;
  DWORD blocks_ = 0;
};

FontMatch match(const char *name, int32_t weight = 400, int32_t style = 1, const char *encoding = "Unicode") {
  FontMatch m;
  // A null name or encoding means the value is absent, which differs from an empty string: an
  // empty encoding is present and is kept as it is.
  m.hasName = name != nullptr;
  m.name = name != nullptr ? name : "";
  m.weight = weight;
  m.style = style;
  m.hasEncoding = encoding != nullptr;
  m.encoding = encoding != nullptr ? encoding : "";
  return m;
}

TEST_F(FontProducer, LookupsFindTheFaceByNameWeightAndStyle) {
  openFaces();
  struct Case {
    const char *name;
    int32_t weight, style;
    const char *face;  // null: no font fits
    // Style counts before weight: no bold italic is open, so DejaVu Serif 700 in style 2 finds the
    // italic at 400. Among upright faces the nearer weight wins, so 600 finds 700, not 400. The
    // 32-character name does not fit the handle's 31, and of the two upright bold faces the Sans
    // one was opened first.
    int32_t weightFound;
    int32_t styleFound;
  } cases[] = {
      {"DejaVu Sans", 400, 1, "DejaVu Sans", 400, 1},
      {"DejaVu Sans", 700, 1, "DejaVu Sans", 700, 1},
      {"DejaVu Sans", 400, 2, "DejaVu Sans", 400, 2},
      {"DejaVu Serif", 700, 2, "DejaVu Serif", 400, 2},
      {"DejaVu Serif", 600, 1, "DejaVu Serif", 700, 1},
      {"DEJAVU SANS MONO", 400, 1, "DejaVu Sans Mono", 400, 1},
      {"DejaVu Serif", 400, 3, "DejaVu Serif", 400, 1},  // only 2 is italic
      {"Times New Roman", 400, 1, nullptr, 0, 0},
      // A name of 32 characters is not copied: the lookup goes by weight
      // and style alone.
      {"DejaVu Serif Condensed Bold Ital", 700, 1, "DejaVu Sans", 700, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.weight) + " " + std::to_string(c.style));
    Handle *h = lookup(match(c.name, c.weight, c.style));
    if (c.face == nullptr) {
      EXPECT_EQ(h, nullptr);
      continue;
    }
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->kitFont, 0);
    // A successful lookup makes the font it found the producer's current one, so this must be read
    // before any further lookup.
    const FontMatch found = current();
    EXPECT_EQ(found.name, c.face);
    EXPECT_EQ(found.weight, c.weightFound);
    EXPECT_EQ(found.style, c.styleFound);
    release(h);
  }
}

// The values are read in one order, and the attributes, resolutions and
// encoding land in the handle as given.
TEST_F(FontProducer, LookupReadsItsValuesInOrderIntoTheHandle) {
  openFaces();
  struct Case {
    int32_t style, underline, strikeOut;
    // Each attribute counts at one exact value only. Style 2 with underline 1 and strikeout 1
    // gives 0x01 + 0x10 + 0x20 = 0x31, while underline 2 or -1 and style 5 add nothing.
    INT16 flags;
  } styles[] = {{2, 1, 1, 0x31}, {1, 1, 0, 0x10}, {2, 2, 1, 0x21}, {0, 0, 2, 0}, {5, -1, 1, 0x20}};
  for (const Case &c : styles) {
    FontMatch m = match("DejaVu Sans", 700, c.style, "iso-8859-1");
    m.underline = c.underline;
    m.strikeOut = c.strikeOut;
    // Both values are wider than the handle's 16-bit fields: 0x10060 keeps 0x0060, which is 96,
    // and 0x2012C keeps 0x012C, which is 300.
    m.resolutionX = 0x10060;
    m.resolutionY = 0x2012C;
    // The log also holds the calls of openFaces and of earlier rounds, so only entries from this
    // point on belong to this lookup.
    const size_t before = broker_.calls().size();
    Handle *h = lookup(m);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->style, c.flags);
    EXPECT_EQ(h->weight, 700);
    EXPECT_STREQ(h->faceName, "DejaVu Sans");
    // A lookup knows the resolution but no point size yet, so there is no pixel size to store.
    EXPECT_EQ(h->pixelSize, 0);
    EXPECT_EQ(h->resolutionX, 0x60) << "the low 16 bits";
    EXPECT_EQ(h->resolutionY, 300);
    EXPECT_EQ(h->unicode, 0);
    EXPECT_STREQ(h->encoding, "iso-8859-1");
    std::vector<std::string> read;
    for (size_t i = before; i < broker_.calls().size(); ++i) read.push_back(broker_.calls()[i]);
    // The lists must be equal, so an extra read, a missing one or two in another order all fail.
    EXPECT_EQ(read, (std::vector<std::string>{
                        "matchinfo 8 \"kfFmiName\"", "matchinfo 8 \"kfFmiWeight\"", "matchinfo 8 \"kfFmiStyle\"",
                        "matchinfo 8 \"kfFmiUnderline\"", "matchinfo 8 \"kfFmiStrikeOut\"",
                        "matchinfo 8 \"kfFmiEncoding\"", "matchinfo 8 \"kfFmiResolutionX\"",
                        "matchinfo 8 \"kfFmiResolutionY\""}));
    release(h);
  }
}

TEST_F(FontProducer, EncodingIsUnicodeOnlyWhenSpelledSo) {
  openFaces();
  struct Case {
    const char *encoding;
    WORD unicode;
    // Null where the handle should hold no encoding text at all, as for the exact spelling
    // "Unicode".
    const char *kept;
  } cases[] = {
      {"Unicode", 1, nullptr},
      {"unicode", 0, "unicode"},
      {"UNICODE", 0, "UNICODE"},
      {"Shift_JIS", 0, "Shift_JIS"},
      {"", 0, ""},
      // No encoding at all: the default character set, used as it is.
      {nullptr, 0, "DEFAULT_CHARSET"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.encoding != nullptr ? c.encoding : "(none)");
    Handle *h = lookup(match("DejaVu Sans", 400, 1, c.encoding));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->unicode, c.unicode);
    if (c.kept == nullptr)
      EXPECT_EQ(h->encoding, nullptr);
    else
      EXPECT_STREQ(h->encoding, c.kept);
    // This compares addresses, not text.
    EXPECT_TRUE(c.kept == nullptr || h->encoding != c.kept) << "the handle's own copy";
    release(h);  // frees the copy: the teardown counts the blocks
  }
}

TEST_F(FontProducer, ReleasingALookupLeavesTheFontsOpen) {
  openFaces();
  Handle *h = lookup(match("DejaVu Serif", 400, 1, "koi8-r"));
  ASSERT_NE(h, nullptr);
  release(h);
  DlmObject **list = dlm_Call<DlmObject **>(producer(), DLM_CFP_LISTFONTS, &error_);
  ASSERT_NE(list, nullptr);
  // The loop counts the entries while releasing them. The array holding them is a separate block
  // and is freed on its own afterwards.
  int n = 0;
  while (list[n] != nullptr) dlm_Call<int32_t>(list[n++], DLM_RELEASE, &error_);
  // The seven handles from openFaces are still held, so releasing the looked-up one must not take
  // DejaVu Serif out of the list.
  EXPECT_EQ(n, 7);
  broker_.Free(list);
}

TEST_F(FontProducer, ListFontsMakesAMatchInfoOfEachFont) {
  // Asked before any font is open: the list is still a real block that the caller has to free.
  DlmObject **empty = dlm_Call<DlmObject **>(producer(), DLM_CFP_LISTFONTS, &error_);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], nullptr) << "no fonts: the terminator alone";
  broker_.Free(empty);
  openFaces();
  DlmObject **list = dlm_Call<DlmObject **>(producer(), DLM_CFP_LISTFONTS, &error_);
  ASSERT_NE(list, nullptr);
  // The request is for 32 bytes, so eight pointers of 4 bytes each: seven fonts and the null that
  // ends the list.
  EXPECT_NE(std::find(broker_.calls().begin(), broker_.calls().end(), "utility 11 32"), broker_.calls().end())
      << "(7 + 1) pointers";
  struct Expected {
    const char *name;
    int32_t weight, style;
  } expected[] = {{"DejaVu Sans", 400, 1},  {"DejaVu Sans", 700, 1},  {"DejaVu Sans", 400, 2},
                  {"DejaVu Serif", 400, 1}, {"DejaVu Serif", 700, 1}, {"DejaVu Serif", 400, 2},
                  {"DejaVu Sans Mono", 400, 1}};
  for (int i = 0; i < 7; ++i) {
    ASSERT_NE(list[i], nullptr);
    const FontMatch m = FontBroker::MatchOf(list[i]);
    EXPECT_EQ(m.name, expected[i].name);
    EXPECT_EQ(m.weight, expected[i].weight);
    EXPECT_EQ(m.style, expected[i].style);
    // A listed font carries its name, weight and style; the encoding is absent and the other
    // numbers stay zero.
    EXPECT_FALSE(m.hasEncoding);
    EXPECT_EQ(m.charset + m.pitch + m.underline + m.strikeOut + m.resolutionX + m.resolutionY + m.pixelSize, 0);
    dlm_Call<int32_t>(list[i], DLM_RELEASE, &error_);
  }
  EXPECT_EQ(list[7], nullptr);
  broker_.Free(list);

  // When the broker has no memory to give, both lists come back null and the error value stays 0,
  // so a caller has to test the pointer. Allocation is switched on again before TearDown calls the
  // producer.
  broker_.FailAllocations(true);
  EXPECT_EQ(dlm_Call<DlmObject **>(producer(), DLM_CFP_LISTFONTS, &error_), nullptr);
  EXPECT_EQ(dlm_Call<double *>(producer(), DLM_CFP_LISTSIZES, &error_), nullptr);
  broker_.FailAllocations(false);
  EXPECT_EQ(error_, 0);
}

TEST_F(FontProducer, SizeListsHoldZeroThenTheEnd) {
  // No font is open here, so the sizes do not depend on one.
  for (int slot : {DLM_CFP_LISTSIZES, DLM_CFP_ENUMERATESIZES}) {
    auto *sizes = dlm_Call<double *>(producer(), slot, &error_);
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(sizes[0], 0.0);
    // The end is marked by -1, since 0 is itself an entry.
    EXPECT_EQ(sizes[1], -1.0);
    broker_.Free(sizes);
  }
  // Two doubles take 16 bytes, and each of the two slots asks for its own block.
  EXPECT_EQ(std::count(broker_.calls().begin(), broker_.calls().end(), "utility 11 16"), 2);
}

// The pixel size is resolution x points / 72 in extended precision,
// truncated, then made logical on the render context's device context.
TEST_F(FontProducer, RenderableFontWritesThePixelSizeIntoTheHandle) {
  openFaces();
  const HDC screen = w16_CreateDeviceDC(0, 0, 0);
  // On this device context a logical y is the device's y less 7, so 16 pixels become 9 and 0
  // becomes -7.
  const HDC shifted = w16_CreateDeviceDC(3, 7, 0);
  struct Case {
    WORD resolution;
    double points;
    HDC dc;
    // 96 x 12 / 72 is 16, and -12 points give the same because the sign is dropped. Truncation
    // takes 10.5 to 10, 0.93 (96 dpi at 0.7 points) to 0 and 455.1 (65535 dpi at 0.5 points) to
    // 455.
    INT16 pixels;
  } cases[] = {
      {96, 12.0, screen, 16},  {96, -12.0, screen, 16}, {72, 10.5, screen, 10}, {300, 7.2, screen, 30},
      {96, 0.7, screen, 0},    {0, 12.0, screen, 0},    {96, 12.0, shifted, 9}, {0, 12.0, shifted, -7},
      {65535, 0.5, screen, 455},
      // 120 x 0.6 x 1/72 is 0.99999999999999996 in extended precision,
      // where doubles round it to 1.
      {120, 0.6, screen, 0},
      // A size past 32 bits is the largest, whose low 16 bits are all ones.
      {96, 1e300, screen, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.resolution) + " dpi " + std::to_string(c.points) + " pt");
    FontMatch m = match("DejaVu Sans");
    // Only the vertical resolution is set, since the pixel size comes from it.
    m.resolutionY = c.resolution;
    Handle *h = lookup(m);
    ASSERT_NE(h, nullptr);
    DlmObject *context = broker_.NewRenderContext(c.dc);
    DlmObject *font = dlm_Call<DlmObject *>(producer(), DLM_CFP_GETRENDERABLEFONT, context,
                                            reinterpret_cast<void *>(h), c.points, &error_);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(h->pixelSize, c.pixels);
    // The point size comes back through a pointer to a double, as a positive number and without
    // the truncation the pixel size undergoes.
    EXPECT_EQ(*dlm_Call<const double *>(font, DLM_CRF_GETPOINTSIZE, &error_), std::fabs(c.points));
    // The font goes before the context and the handle it was made from.
    dlm_Call<int32_t>(font, DLM_RELEASE, &error_);
    dlm_Call<int32_t>(context, DLM_RELEASE, &error_);
    release(h);
  }
  // Without a handle no renderable font is made, and the context passed in must still be left with
  // no extra reference, as the count below shows.
  DlmObject *context = broker_.NewRenderContext(screen);
  EXPECT_EQ(dlm_Call<DlmObject *>(producer(), DLM_CFP_GETRENDERABLEFONT, context, static_cast<void *>(nullptr), 12.0,
                                  &error_),
            nullptr);
  dlm_Call<int32_t>(context, DLM_RELEASE, &error_);
  EXPECT_EQ(broker_.liveRenderContexts(), 0);
  DeleteDC(screen);
  DeleteDC(shifted);
}

// Fonts that lie give the kit's refusal to the producer: no handle, no
// face kept, every block back.
TEST_F(FontProducer, HostileFontFilesMakeNoHandle) {
  const std::string sfnt = cvtest_DejaVu("DejaVuSans.ttf");
  CvtestContainer lyingHeader;
  lyingHeader.headerLengthDelta = 2;
  CvtestContainer lyingLength;
  lyingLength.sfntLengthDelta = 100;
  // In turn: a header length off by 2, a font length off by 100, a font cut after 2000 bytes, a
  // bare TrueType file with no container, the signature alone, and 70,000 zero bytes.
  const std::string files[] = {cvtest_Container(sfnt, lyingHeader), cvtest_Container(sfnt, lyingLength),
                               cvtest_Container(sfnt.substr(0, 2000)), sfnt, "PFR0", std::string(70000, '\0')};
  int n = 0;
  for (const std::string &bytes : files)
    EXPECT_EQ(openFile("BAD" + std::to_string(n++) + ".PFR", bytes), nullptr) << n;
  // An empty list shows that no refused font stayed registered; TearDown checks the open faces and
  // the memory blocks.
  DlmObject **list = dlm_Call<DlmObject **>(producer(), DLM_CFP_LISTFONTS, &error_);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0], nullptr);
  broker_.Free(list);
  // The refusal shows only in the null handles, not in the error value.
  EXPECT_EQ(error_, 0);
}

// The utility's conversion to 16-bit codes: the count it reports and
// never more codes than that, whatever the capacity.
TEST_F(FontProducer, UtilityConvertsTextToSixteenBitCodes) {
  DlmObject *utility = dlm_Call<DlmObject *>(broker_.object(), DLM_BROKER_GETINTERFACE, &DLM_IID_UTILITY, &error_);
  ASSERT_EQ(utility, broker_.utility());
  // The broker object answers null for an interface it does not offer.
  EXPECT_EQ(dlm_Call<DlmObject *>(broker_.object(), DLM_BROKER_GETINTERFACE, &DLM_IID_CFP, &error_), nullptr);
  struct Case {
    const char *encoding;
    std::string text;
    std::vector<uint16_t> codes;
  } cases[] = {
      {"iso-8859-1", "caf\xE9", {'c', 'a', 'f', 0xE9}},
      {"UTF-8", "caf\xC3\xA9 \xE2\x82\xAC", {'c', 'a', 'f', 0xE9, ' ', 0x20AC}},
      {"koi8-r", "\xC1\xC2", {0x0430, 0x0431}},
      {"Shift_JIS", "\x82\xA0" "A", {0x3042, 'A'}},
      {"UTF-8", "a\xFF" "b\xC3", {'a', 'b'}},  // bytes that are no character are skipped
      {"no-such-encoding", "abc", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.encoding);
    // The length is in bytes, not characters: the UTF-8 text with the euro sign has 9 bytes and
    // gives 6 codes.
    const int32_t length = static_cast<int32_t>(c.text.size());
    // This call only counts; the next one writes the codes, and both must agree.
    const int32_t n = dlm_Call<int32_t>(utility, DLM_UTILITY_CONVERTED, c.encoding, c.text.c_str(), length, &error_);
    EXPECT_EQ(n, static_cast<int32_t>(c.codes.size()));
    // The four spare entries and the filler make a write past the reported count visible, even
    // when every byte gives a code and the count equals the length.
    std::vector<uint16_t> codes(length + 4, 0xAAAA);
    const int32_t m = dlm_Call<int32_t>(utility, DLM_UTILITY_CONVERT, c.encoding, c.text.c_str(), length,
                                        codes.data(), length + 1, &error_);
    EXPECT_EQ(m, n);
    EXPECT_EQ(std::vector<uint16_t>(codes.begin(), codes.begin() + m), c.codes);
    EXPECT_EQ(codes[m], 0xAAAA) << "nothing written past the count";
    if (n > 1) {
      // The call above has already written codes here, so the filler is put back before the second
      // entry can show that a capacity of 1 was kept to.
      std::fill(codes.begin(), codes.end(), 0xAAAA);
      EXPECT_EQ(dlm_Call<int32_t>(utility, DLM_UTILITY_CONVERT, c.encoding, c.text.c_str(), length, codes.data(),
                                  int32_t{1}, &error_),
                1);
      EXPECT_EQ(codes[1], 0xAAAA);
    }
  }
}

}  // namespace
