// The test library's string tables and data: strings stored sixteen to a
// block as length-prefixed texts, LoadString's copies, cuts and refusals,
// rows of words and texts, and a module that has no resources at all.
#include "plattest_fixture.h"
#include "win16/ver.h"

#include <cstring>

namespace {

std::string le16(std::initializer_list<int> words) {
  std::string out;
  for (int w : words) out += {static_cast<char>(w & 0xFF), static_cast<char>((w >> 8) & 0xFF)};
  return out;
}

}  // namespace

TEST_F(PlattestTest, StringsAreStoredSixteenToABlockWithTheirLengths) {
  using namespace std::string_literals;
  // Block 1 holds ids 0 to 15: "one" at 1, "fifteen" at 15, the rest empty.
  EXPECT_EQ(bytes(MAKEINTRESOURCE(1), RT_STRING), "\0\3one"s + std::string(13, '\0') + "\7fifteen");
  EXPECT_EQ(bytes(MAKEINTRESOURCE(2), RT_STRING),
            "\x1Csixteen, \"quoted\"\tand tabbed"s + std::string(15, '\0'));
  // Block 20 holds 304 to 319: 307 at position 3, 314 at 10, 319 last.
  EXPECT_EQ(bytes(MAKEINTRESOURCE(20), RT_STRING), std::string(3, '\0') + "\x12Plug-in Not Loaded" +
                                                       std::string(6, '\0') +
                                                       "\x09"
                                                       "caf\xE9 \xA9 \x80\x01" +
                                                       std::string(4, '\0') + "\1x");
  EXPECT_EQ(bytes(MAKEINTRESOURCE(3), RT_STRING), "(none)") << "no block without a string";
}

TEST_F(PlattestTest, LoadStringCopiesCutsAndAlwaysTerminates) {
  struct Case {
    UINT id;
    INT16 size;
    INT16 result;
    std::string text;  // what the buffer then starts with; "#" a buffer left alone
  } cases[] = {
      {1, 64, 3, "one"},
      {15, 64, 7, "fifteen"},
      {16, 64, 28, "sixteen, \"quoted\"\tand tabbed"},
      {16, 8, 7, "sixteen"},
      {16, 1, 0, ""},
      {303, 64, 48, "Information on this page requires a plug-in for:"},
      {314, 64, 9, "caf\xE9 \xA9 \x80\x01"},
      {319, 2, 1, "x"},
      {2, 64, 0, ""},     // an empty id of a block that exists
      {400, 64, 0, "#"},  // a block that does not exist
      {1, 0, 0, "#"},     // no room at all
      {1, -5, 0, "#"},
  };
  for (const Case &c : cases) {
    char buffer[80];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(LoadString(module, c.id, buffer, c.size), c.result) << c.id << " into " << c.size;
    if (c.text == "#") {
      EXPECT_EQ(buffer[0], '#') << c.id << " into " << c.size;
      continue;
    }
    EXPECT_EQ(std::string(buffer), c.text) << c.id << " into " << c.size;
    EXPECT_EQ(buffer[c.size > 0 ? c.size : 0], '#') << "nothing written past " << c.size;
  }
  EXPECT_EQ(LoadString(module, 1, nullptr, 10), 0);
}

TEST_F(PlattestTest, DataRowsHoldWordsTextsAndFillBytes) {
  std::string expected = le16({0}) + std::string("Gateway Audio Playback\0", 23) + '\0' +
                         le16({200, 2048, 3, 2, 200, 50, 0, 0, 0}) + le16({1}) +
                         std::string("Default Sound\0", 14) +
                         le16({200, 0, 4, 0, 200, 50, 0, 0, 4}) + le16({-1});
  EXPECT_EQ(bytes(MAKEINTRESOURCE(100), RT_RCDATA), expected);
}

TEST(ModuleWithoutResources, AnswersNothingAndNeverFaults) {
  static const W16Export kBare[] = {{"Nothing", reinterpret_cast<FARPROC>(+[] {})}, {}};
  ASSERT_TRUE(w16_RegisterModule("bare", kBare));
  HINSTANCE bare = LoadLibrary("BARE.DLL");
  ASSERT_GE(bare, 32);
  char buffer[8] = "#";
  EXPECT_EQ(FindResource(bare, MAKEINTRESOURCE(1), RT_STRING), 0);
  EXPECT_EQ(LoadString(bare, 1, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "#");
  EXPECT_EQ(LoadMenu(bare, MAKEINTRESOURCE(1)), 0);
  EXPECT_EQ(LoadIcon(bare, MAKEINTRESOURCE(1)), 0);
  EXPECT_EQ(LoadCursor(bare, MAKEINTRESOURCE(1)), 0);
  EXPECT_EQ(LoadBitmap(bare, MAKEINTRESOURCE(1)), 0);
  EXPECT_EQ(LoadAccelerators(bare, MAKEINTRESOURCE(1)), 0);
  EXPECT_EQ(GetFileVersionInfoSize("BARE.DLL", nullptr), 0u);
  EXPECT_EQ(ExtractIcon(0, "BARE.DLL", 0), 0);
  EXPECT_EQ(ExtractIcon(0, "BARE.DLL", 0xFFFF), 0) << "no icon groups";
  FreeLibrary(bare);
  EXPECT_TRUE(w16_UnregisterModule("bare"));
}
