// The audio player's string and its diagnostics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "snddiag.h"
#include "sndstr.h"
#include "sndtest.h"
#include "win16/dosfile.h"
#include "win16/msgbox.h"

using snd::CTovString;

namespace {

// Checks a string class by building short values and reading them back, then the message box,
// trace and file helpers around it. The string tests share no state and work from literals and
// small case tables, so a failing row points to one input. The diagnostic tests first construct a
// recorder or a DOS root, which has to be alive while the helpers are called, and then compare
// what it captured.
TEST(SoundString, MadeFromEachSourceOwnsItsCopy) {
  char text[] = "Jingle";
  CTovString fromText(text);
  text[0] = 'X';  // the string keeps its own copy
  EXPECT_STREQ(fromText.Text(), "Jingle");
  EXPECT_EQ(fromText.Length(), 6);

  CTovString copy(fromText);
  copy += '!';
  EXPECT_STREQ(fromText.Text(), "Jingle");
  EXPECT_STREQ(copy.Text(), "Jingle!");
  copy = fromText;
  EXPECT_STREQ(copy.Text(), "Jingle");

  EXPECT_STREQ(CTovString().Text(), "");
  EXPECT_EQ(CTovString(static_cast<const char *>(nullptr)).Length(), 0);
  EXPECT_STREQ(CTovString(static_cast<const char *>(nullptr)).Text(), "");
  EXPECT_STREQ(CTovString('q').Text(), "q");

  // The rows reach both ends of int16_t. -32768 has no positive counterpart in 16 bits, so a
  // conversion that merely negates the value first would get it wrong.
  const struct {
    int16_t value;
    const char *text;
  } numbers[] = {{0, "0"}, {7, "7"}, {-12, "-12"}, {32767, "32767"}, {-32768, "-32768"}};
  for (const auto &n : numbers) EXPECT_STREQ(CTovString::FromNumber(n.value).Text(), n.text) << n.value;
}

TEST(SoundString, AppendsAndConcatenatesIntoNewStrings) {
  CTovString a("con"), b("sole");
  CTovString c = a + b;
  EXPECT_STREQ(c.Text(), "console");
  EXPECT_STREQ(a.Text(), "con");
  // A literal on the left cannot call a member of the string, so this order needs an operator of
  // its own.
  EXPECT_STREQ(("the " + c).Text(), "the console");
  EXPECT_STREQ((c + "s").Text(), "consoles");
  a += b;
  EXPECT_STREQ(a.Text(), "console");
  // Source and target share one text here: an append that released or overwrote the old text
  // before copying it would fail.
  a += a;  // appending itself
  EXPECT_STREQ(a.Text(), "consoleconsole");
  EXPECT_EQ(a.Length(), 14);
  EXPECT_EQ(a.At(3), 's');
  // Index 14 equals the length and yields the terminator.
  EXPECT_EQ(a.At(14), '\0');
}

TEST(SoundString, SubstringTakesTheRangeEitherWayRound) {
  const CTovString time("01:30");
  // The range includes its lower bound and excludes its upper one: 3 to 5 of "01:30" is "30", and
  // 5 to 3 gives the same. An upper bound past the end is cut to the length, and a range wholly
  // past it (9 to 40) is empty.
  const struct {
    uint16_t from, to;
    const char *part;
  } cases[] = {{3, 5, "30"}, {5, 3, "30"}, {0, 2, "01"}, {2, 2, ""}, {0, 5, "01:30"}, {3, 40, "30"}, {9, 40, ""}};
  for (const auto &c : cases) EXPECT_STREQ(time.Substring(c.from, c.to).Text(), c.part) << c.from << "," << c.to;
}

TEST(SoundString, ComparesExactlyOrWithoutTheCaseOfAToZ) {
  const CTovString name("Console");
  EXPECT_TRUE(name == "Console");
  EXPECT_TRUE(name != "console");
  EXPECT_FALSE(name == nullptr);
  EXPECT_TRUE(name.Contains("sol"));
  EXPECT_FALSE(name.Contains("SOL"));
  EXPECT_TRUE(name.Contains(""));
  EXPECT_EQ(name.CompareNoCase("CONSOLE"), 0);
  EXPECT_EQ(name.CompareNoCase("console"), 0);
  EXPECT_NE(name.CompareNoCase("consoles"), 0);
  // Letters outside A to Z compare as written.
  EXPECT_NE(CTovString("\xC4rger").CompareNoCase("\xE4rger"), 0);
  EXPECT_EQ(CTovString("_MasterVolume").CompareNoCase("_mastervolume"), 0);

  CTovString lower("MiXeD 42 \xC4");
  lower.LowerCase();
  EXPECT_STREQ(lower.Text(), "mixed 42 \xC4");
}

TEST(SoundString, NumbersHaveAnOptionalSignAndOnlyDigits) {
  // IsNumber judges only the form, so a value too large for 16 bits still counts. Value reads the
  // digits up to the first other character ("12a" gives 12) and wraps modulo 65536: 65535 becomes
  // -1, and 100000 - 131072 gives -31072.
  const struct {
    const char *text;
    bool number;
    int16_t value;
  } cases[] = {
      {"+5", true, 5},      {"-12", true, -12},   {"0", true, 0},        {"+", false, 0},
      {"-", false, 0},      {"", false, 0},       {"1.5", false, 1},     {"12a", false, 12},
      {"32767", true, 32767}, {"65535", true, -1}, {"65536", true, 0},
      {"-32768", true, -32768}, {"100000", true, -31072},
  };
  for (const auto &c : cases) {
    CTovString s(c.text);
    EXPECT_EQ(s.IsNumber(), c.number) << '"' << c.text << '"';
    EXPECT_EQ(s.Value(), c.value) << '"' << c.text << '"';
  }
}

TEST(SoundDiagnostics, DebugBoxesOfEachKind) {
  sndtest::Boxes boxes;
  snd::DebugBox("zero", 0);
  snd::DebugBox("one", 1);
  snd::DebugBox("seven", 7);
  // Three calls make four boxes, because a kind other than 0 and 1 is announced in a box of its
  // own before the message is shown.
  EXPECT_EQ(boxes.Take(), (std::vector<std::string>{
                              "Debug|zero", "Debug|one",
                              "Debug|Unknown Debug Box Control!\nMessage follows in YES/NO format", "Debug|seven"}));
  // Take has emptied the styles along with the texts, so the same calls are made again.
  snd::DebugBox("zero", 0);
  snd::DebugBox("one", 1);
  snd::DebugBox("seven", 7);
  EXPECT_EQ(boxes.TakeStyles(), (std::vector<unsigned>{MB_TASKMODAL | MB_OK, MB_TASKMODAL | MB_YESNO,
                                                       MB_TASKMODAL | MB_OK, MB_TASKMODAL | MB_YESNO}));
  EXPECT_EQ(w16_MessageBoxRecord().lastOwner, 0);
}

TEST(SoundDiagnostics, TracesGoOutUnchangedOrFormattedAndCut) {
  sndtest::Traces traces;
  snd::TraceText text;
  // The percent sign would begin a conversion if Trace used its text as a format.
  text.Trace("plain 100% text\n");
  text.Tracef("AU sample rate == %ld\n", 44100L);
  // A long file name shortens the line to the trace text, never past it.
  const std::string longName(600, 'n');
  text.Tracef("Error opening %s\n", longName.c_str());
  std::vector<std::string> got = traces.Take();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "plain 100% text\n");
  EXPECT_EQ(got[1], "AU sample rate == 44100\n");
  // The fixed words take 14 of the 255 characters, which leaves 241 of the 600 letters; the
  // closing newline is cut off too.
  EXPECT_EQ(got[2], "Error opening " + std::string(255 - 14, 'n'));
  EXPECT_EQ(std::string(text.Last()), got[2]);
}

TEST(SoundDiagnostics, AFileExistsWhenItOpensForReading) {
  sndtest::DosRoot root;
  root.Write("THERE.AU", {1, 2, 3});
  EXPECT_TRUE(snd::FileExists("THERE.AU"));
  EXPECT_TRUE(snd::FileExists("c:\\there.au"));
  EXPECT_FALSE(snd::FileExists("GONE.AU"));
  EXPECT_FALSE(snd::FileExists(""));
  // It was closed again: a new open takes the lowest free handle.
  INT16 before = dos_open("THERE.AU", DOS_O_RDONLY, 0);
  dos_close(before);
  EXPECT_TRUE(snd::FileExists("THERE.AU"));
  INT16 after = dos_open("THERE.AU", DOS_O_RDONLY, 0);
  // Had FileExists kept its file open, that handle would be taken and this open would get another
  // number.
  EXPECT_EQ(after, before);
  dos_close(after);
}

}  // namespace
