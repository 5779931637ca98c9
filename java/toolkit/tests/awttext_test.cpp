// Text areas and text fields in a frame, driven by typed keys and the
// Java calls, and read through the EDIT control's own text and selection
// against what Java sees and logs; every case runs with and without the
// shell's multilingual functions.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "awttext.h"
#include "awtwindow_fixture.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvstring.h"
#include "win16/controls.h"
#include "win16/gdiinspect.h"
#include "win16/harness.h"
#include "win16/input.h"
#include "win16/memory.h"
#include "win16/paint.h"

namespace {

using tw::Call;

// Java calls return a reference as a signed 32-bit word. Going through uint32 keeps a word with
// its top bit set from being sign-extended into a wrong 64-bit pointer.
HObject *object(int32 word) { return reinterpret_cast<HObject *>(static_cast<uintptr_t>(static_cast<uint32>(word))); }

// The control's own text, CRs and all.
std::string rawText(HWND edit) {
  // One more than the text length, because WM_GETTEXT counts the closing NUL in the buffer size.
  // The length it returns leaves the NUL out, and the string is cut to that.
  std::string text(static_cast<size_t>(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
  const LRESULT length = SendMessage(edit, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                     static_cast<LPARAM>(reinterpret_cast<uintptr_t>(text.data())));
  text.resize(static_cast<size_t>(length));
  return text;
}

std::pair<int, int> rawSelection(HWND edit) {
  // The message packs the start into the low word and the end into the high word, so offsets up to
  // 65535 can be read this way. The long texts below stay under that.
  const auto sel = static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0));
  return {LOWORD(sel), HIWORD(sel)};
}

// Gives each test a fresh frame to put text components in, with the test's parameter deciding
// whether the shell's multilingual functions are there. Tests compare two views of one component:
// rawText and rawSelection ask the control, javaText and javaSelection ask the Java object.
class TextTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_EQ(tk::CreationResult(), 0);
    tk::SetIntlFunctions(GetParam());
    tk::StartDispatcher();
    frame = tw::Frame("texts", 10, 10, 460, 340);
    ASSERT_NE(frame, nullptr);
    tk::Settle();
    // Drops what making the frame logged, so a test sees only the lines it causes itself.
    tk::TakeLog();
  }
  void TearDown() override {
    Call(frame, "dispose", "()V");
    // The setting outlives the test, so the plain one is put back for whatever runs next.
    tk::SetIntlFunctions(false);
  }

  // The kind is also the name of the static method in tc/Texts that makes the component. Only
  // "area" selects the TextArea signature; any other kind is taken as a field.
  HObject *make(const char *kind, int x, int y, int width, int height, const std::string &text) {
    const std::string signature = std::string("(Ljava/awt/Container;IIIILjava/lang/String;)Ljava/awt/") +
                                  (std::string(kind) == "area" ? "TextArea;" : "TextField;");
    HObject *made = tk::CallStatic("tc/Texts", kind, signature.c_str(), frame, x, y, width, height,
                                   tw::JavaText(text.c_str()));
    tk::Settle();
    return made;
  }
  // The area covers 10 to 160 down the frame and the field 200 to 224, so a test can hold one of
  // each without overlap.
  HObject *area(const std::string &text) { return make("area", 10, 10, 300, 150, text); }
  HObject *field(const std::string &text) { return make("field", 10, 200, 300, 24, text); }

  std::string javaText(HObject *text) {
    return tk::StringText(object(Call(text, "getText", "()Ljava/lang/String;")));
  }
  std::pair<int, int> javaSelection(HObject *text) {
    return {Call(text, "getSelectionStart", "()I"), Call(text, "getSelectionEnd", "()I")};
  }
  void type(HWND edit, const char *keys) {
    // Typed keys go to the window with the focus. The Settle after them lets the key events pass
    // through Java before the caller looks at the text or the log.
    SetFocus(edit);
    w16h_Type(keys);
    tk::Settle();
  }

  HObject *frame = nullptr;
  tw::ScreenOnFailure screen;
};

TEST_P(TextTest, LineBreaksAreCrLfInTheControlAndLineFeedsInJava) {
  // Positions a and b count Java characters, and a null method checks the starting text alone.
  // Inserting "-" at 2 in "a\nb" must land at control offset 3, behind the CR and LF. Replacing 4
  // to 7 in "one\ntwo\nthree" takes out "two"; the two line feeds put in and the one that was
  // there make three in a row.
  const struct {
    const char *start;
    const char *method, *signature;
    const char *text;
    int a, b;
    const char *raw, *java;
  } cases[] = {
      {"a\nb", nullptr, nullptr, nullptr, 0, 0, "a\r\nb", "a\nb"},
      {"a\nb", "insertText", "(Ljava/lang/String;I)V", "x\ny", 0, 0, "x\r\nya\r\nb", "x\nya\nb"},
      {"a\nb", "insertText", "(Ljava/lang/String;I)V", "-", 2, 0, "a\r\n-b", "a\n-b"},
      {"a\nb", "insertText", "(Ljava/lang/String;I)V", "!", 3, 0, "a\r\nb!", "a\nb!"},
      {"one\ntwo\nthree", "replaceText", "(Ljava/lang/String;II)V", "2\n\n", 4, 7, "one\r\n2\r\n\r\n\r\nthree",
       "one\n2\n\n\nthree"},
      {"one\ntwo", "replaceText", "(Ljava/lang/String;II)V", "", 0, 4, "two", "two"},
      {"old", "setText", "(Ljava/lang/String;)V", "\n\nnew\n", 0, 0, "\r\n\r\nnew\r\n", "\n\nnew\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + (c.method != nullptr ? c.method : "") + " " +
                 (c.text != nullptr ? c.text : ""));
    HObject *a = area(c.start);
    HWND edit = tw::WindowOf(a);
    ASSERT_NE(edit, 0);
    if (c.method != nullptr) {
      // setText takes the string alone. insertText's signature names a single int, so for it the b
      // passed along is no part of the call.
      if (std::string(c.method) == "setText")
        Call(a, c.method, c.signature, tw::JavaText(c.text));
      else
        Call(a, c.method, c.signature, tw::JavaText(c.text), c.a, c.b);
    }
    EXPECT_EQ(rawText(edit), c.raw);
    EXPECT_EQ(javaText(a), c.java);
    // The next case puts its area in the same place.
    Call(frame, "remove", "(Ljava/awt/Component;)V", a);
  }
  // A CR without a line feed after it is text like any other.
  HObject *a = area("");
  SendMessage(tw::WindowOf(a), WM_SETTEXT, 0, static_cast<LPARAM>(reinterpret_cast<uintptr_t>("a\rb\r")));
  // The message went straight to the control, past the conversion that setText does. getText may
  // drop a CR only where a line feed follows, so both lone ones must come back.
  EXPECT_EQ(javaText(a), "a\rb\r");
  // A text field keeps its text as it is.
  HObject *f = field("x");
  Call(f, "setText", "(Ljava/lang/String;)V", tw::JavaText("p\nq"));
  // No CR is added here, unlike in an area.
  EXPECT_EQ(rawText(tw::WindowOf(f)), "p\nq");
  EXPECT_EQ(javaText(f), "p\nq");
}

TEST_P(TextTest, SelectionsCountALineBreakAsOneCharacter) {
  // Seven characters for Java are ten bytes in the control, since each of the three line breaks
  // takes two. A control offset is the Java position plus the number of breaks before it: c is at
  // 5 in Java, behind three breaks, so at 8 in the control.
  HObject *a = area("a\nb\n\ncd");
  HWND edit = tw::WindowOf(a);
  const struct {
    int start, end;
    // The control's offsets, and what Java reads back. The latter differs from start and end where
    // those lie outside the text: 6,99 reads back as 6,7 and 0,-1 as 0,7.
    std::pair<int, int> raw, java;
  } cases[] = {
      {3, 3, {4, 4}, {3, 3}},      // after the b
      {2, 2, {3, 3}, {2, 2}},      // just before the b
      {1, 2, {1, 3}, {1, 2}},      // the line break itself
      {0, 4, {0, 6}, {0, 4}},      // up to the empty line
      {5, 7, {8, 10}, {5, 7}},     // cd
      {6, 99, {9, 10}, {6, 7}},    // past the end: the end
      {0, -1, {0, 10}, {0, 7}},    // -1: the control's end
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.end));
    Call(a, "select", "(II)V", c.start, c.end);
    EXPECT_EQ(rawSelection(edit), c.raw);
    EXPECT_EQ(javaSelection(a), c.java);
  }
  // The caret a user puts after the b.
  SendMessage(edit, EM_SETSEL, 0, MAKELONG(4, 4));
  // Offset 4 is behind "a", CR, LF and "b", so with one break before it Java must see 3.
  EXPECT_EQ(javaSelection(a), std::make_pair(3, 3));
  EXPECT_EQ(tk::StringText(object(Call(a, "getSelectedText", "()Ljava/lang/String;"))), "");
  Call(a, "select", "(II)V", 2, 7);
  // The control selects seven bytes, 3 to 10, and Java must get five characters without the CRs.
  EXPECT_EQ(tk::StringText(object(Call(a, "getSelectedText", "()Ljava/lang/String;"))), "b\n\ncd");

  HObject *f = field("hello");
  // A field's text has no break to convert here, so both sides count alike.
  Call(f, "select", "(II)V", 1, 4);
  EXPECT_EQ(rawSelection(tw::WindowOf(f)), std::make_pair(1, 4));
  EXPECT_EQ(javaSelection(f), std::make_pair(1, 4));
}

TEST_P(TextTest, TypedKeysReachTheControlAsJavaLeavesThem) {
  HObject *f = field("");
  HObject *a = area("");
  const struct {
    HObject *text;
    const char *tag;
  } controls[] = {{f, "field"}, {a, "area"}};
  for (const auto &c : controls) {
    SCOPED_TRACE(c.tag);
    HWND edit = tw::WindowOf(c.text);
    type(edit, "axc");
    const std::string tag = c.tag;
    // The log holds the codes as typed: 97 for a, 120 for x, 99 for c. The control gets what Java
    // makes of them, so the a arrives as b and the x not at all.
    EXPECT_EQ(tk::TakeLog(), tag + " 401 97\n" + tag + " 401 120\n" + tag + " 401 99\n");
    EXPECT_EQ(rawText(edit), "bc") << "a made b, x swallowed";
    EXPECT_EQ(javaText(c.text), "bc");
  }
  // Enter: the field's action with its text, the area's line break.
  type(tw::WindowOf(f), "\r");
  EXPECT_EQ(tk::TakeLog(), "field 401 10\nfield 1001 bc\n") << "the key goes as Java's Enter, the character as the action";
  // The field has one line, so Enter leaves its text unchanged.
  EXPECT_EQ(rawText(tw::WindowOf(f)), "bc");
  type(tw::WindowOf(a), "\rq");
  // The area logs Enter as 10 just as the field does, but no action follows. The break goes into
  // the text as CR LF, and Java reads it as one line feed.
  EXPECT_EQ(tk::TakeLog(), "area 401 10\narea 401 113\n");
  EXPECT_EQ(rawText(tw::WindowOf(a)), "bc\r\nq");
  EXPECT_EQ(javaText(a), "bc\nq");
}

TEST_P(TextTest, AReadOnlyTextStillPostsItsKeys) {
  HObject *f = field("fixed");
  HWND edit = tw::WindowOf(f);
  Call(f, "setEditable", "(Z)V", PR_FALSE);
  EXPECT_NE(GetWindowLong(edit, GWL_STYLE) & ES_READONLY, 0);
  // Puts the caret at the end, so that the q typed once the field is editable again gives
  // "fixedq".
  SendMessage(edit, EM_SETSEL, 0, MAKELONG(5, 5));
  type(edit, "q");
  // The key is logged although the control then refuses it: Java sees a key before the control
  // does.
  EXPECT_EQ(tk::TakeLog(), "field 401 113\n");
  EXPECT_EQ(rawText(edit), "fixed");
  Call(f, "setEditable", "(Z)V", PR_TRUE);
  EXPECT_EQ(GetWindowLong(edit, GWL_STYLE) & ES_READONLY, 0);
  type(edit, "q");
  EXPECT_EQ(rawText(edit), "fixedq");
}

TEST_P(TextTest, AnEchoCharacterShowsInPlaceOfEveryCharacter) {
  HObject *secret = make("field", 10, 10, 120, 24, "abc");
  // The same size as the first field and filled with real asterisks, so its pixels are what three
  // echoed characters must look like.
  HObject *shown = make("field", 10, 50, 120, 24, "***");
  Call(secret, "setEchoCharacter", "(C)V", '*');
  tk::Settle();
  HWND a = tw::WindowOf(secret), b = tw::WindowOf(shown);
  // Both fields are painted now, because the loop reads pixels and would otherwise compare windows
  // with painting still to do.
  UpdateWindow(a);
  UpdateWindow(b);
  int differing = 0;
  // Compares 110 by 20 pixels, which lies within the 120 by 24 of both fields.
  for (INT16 y = 0; y < 20; ++y)
    for (INT16 x = 0; x < 110; ++x)
      if (w16h_WindowPixel(a, x, y) != w16h_WindowPixel(b, x, y)) ++differing;
  EXPECT_EQ(differing, 0);
  // The echo changes only what is shown; Java still gets the real text.
  EXPECT_EQ(javaText(secret), "abc");
}

TEST_P(TextTest, SixtyKilobytesOfTextLiveInThePeersOwnBlock) {
  // This makes 61440 characters with a line break every 80, so 768 breaks and 62208 bytes in the
  // control. That is still below 65536, the limit for the offsets rawSelection can read.
  const int32 count = 60 * 1024;
  HObject *longText = tk::CallStatic("tc/Texts", "longText", "(II)Ljava/lang/String;", count, 80);
  const std::string expected = tk::StringText(longText);
  HObject *a = area("");
  HWND edit = tw::WindowOf(a);
  Call(a, "setText", "(Ljava/lang/String;)V", longText);
  const int32 breaks = count / 80;
  EXPECT_EQ(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0), count + breaks);
  // Compared inside EXPECT_TRUE, so that a failure does not print two texts of 60 KB.
  EXPECT_TRUE(javaText(a) == expected);
  // Selects Java's 61439 to 61440. As 61440 is a multiple of 80 this is a line break, so the
  // control must select two bytes, 62206 to 62208.
  Call(a, "select", "(II)V", count - 1, count);
  // The last character is a line break.
  EXPECT_EQ(rawSelection(edit), std::make_pair(count + breaks - 2, count + breaks));
  EXPECT_EQ(javaSelection(a), std::make_pair(count - 1, count));
  auto *peer = static_cast<NativeTextComponentPeer *>(tk::PeerOf(a));
  ASSERT_NE(peer, nullptr);
  ASSERT_NE(peer->dataBlock, 0);
  EXPECT_GE(GlobalSize(peer->dataBlock), static_cast<DWORD>(count + breaks)) << "the control grew the peer's block";
  // Each text component has a block of its own.
  HObject *f = field("");
  Call(f, "setText", "(Ljava/lang/String;)V", tk::CallStatic("tc/Texts", "longText", "(II)Ljava/lang/String;", count, 0));
  auto *fieldPeer = static_cast<NativeTextComponentPeer *>(tk::PeerOf(f));
  EXPECT_NE(fieldPeer->dataBlock, peer->dataBlock);
  // Equal to the character count, as a field's text gets no CRs.
  EXPECT_EQ(SendMessage(tw::WindowOf(f), WM_GETTEXTLENGTH, 0, 0), count);
  EXPECT_EQ(javaText(f).size(), static_cast<size_t>(count));
  // The block goes with the peer once the control has gone.
  const HGLOBAL block = fieldPeer->dataBlock;
  // The handle was copied beforehand because fieldPeer must not be used once its component is
  // removed. GlobalSize gives 0 for a handle that has been freed.
  Call(frame, "remove", "(Ljava/awt/Component;)V", f);
  EXPECT_EQ(GlobalSize(block), 0u);
}

// Each value reaches SetUp through GetParam, so every TEST_P of TextTest runs twice.
INSTANTIATE_TEST_SUITE_P(Shell, TextTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "Multilingual" : "Plain";
                         });

// Multibyte text: the shell's Japanese set in a display that has its
// font.  Java positions count characters, the control's bytes.
const W16FontFamily kJapaneseFamilies[] = {
    {"Arial", ANSI_CHARSET, TRUETYPE_FONTTYPE},         {"Courier New", ANSI_CHARSET, TRUETYPE_FONTTYPE},
    {"Times New Roman", ANSI_CHARSET, TRUETYPE_FONTTYPE}, {"MS Sans Serif", ANSI_CHARSET, RASTER_FONTTYPE},
    {"System", ANSI_CHARSET, RASTER_FONTTYPE},          {"MS Gothic", SHIFTJIS_CHARSET, TRUETYPE_FONTTYPE},
};
// The number japanese() writes into a peer's charset field.
constexpr int16 kJapanese = 260;

// Runs on TextTest's frame and helpers, but with a display that offers a Japanese font and with
// peers switched to the Japanese set. Expected bytes are written out in the tests, and Java's side
// is compared as Java strings.
class MultibyteTextTest : public TextTest {
 protected:
  void SetUp() override {
    W16DisplayConfig display = w16_DefaultDisplay(8);
    display.families = kJapaneseFamilies;
    display.familyCount = sizeof kJapaneseFamilies / sizeof kJapaneseFamilies[0];
    // The display has to be in place before TextTest::SetUp makes the frame on it.
    ASSERT_TRUE(w16_SetDisplay(&display));
    TextTest::SetUp();
  }
  // A text component whose peer speaks the Japanese set, holding the text.
  HObject *japanese(const char *kind, const std::u16string &text) {
    // Made empty at first: the text must be set after the charset, or it would be converted with
    // the set the peer began with.
    HObject *made = make(kind, 10, std::string(kind) == "area" ? 10 : 200, 300, std::string(kind) == "area" ? 150 : 24, "");
    tk::PeerOf(made)->charset = kJapanese;
    Call(made, "setText", "(Ljava/lang/String;)V", javaString(text));
    return made;
  }
  HObject *javaString(const std::u16string &text) {
    HObject *made = makeJavaStringOfChars(reinterpret_cast<const unicode *>(text.data()), static_cast<int32>(text.size()));
    tk::CallStatic("tk/Keep", "keep", "(Ljava/lang/Object;)V", made);
    return made;
  }
  // Java selections and the control's bytes they become.
  struct Selection {
    int start, end;
    std::pair<int, int> raw;
  };
  // Checks the way there and back: Java's positions become the control's bytes, and reading them
  // must give the same positions. The cases must therefore lie within the text, as a clamped
  // position would not read back as given.
  void expectSelections(HObject *text, const std::vector<Selection> &cases) {
    for (const Selection &c : cases) {
      SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.end));
      Call(text, "select", "(II)V", c.start, c.end);
      EXPECT_EQ(rawSelection(tw::WindowOf(text)), c.raw);
      EXPECT_EQ(javaSelection(text), std::make_pair(c.start, c.end));
    }
  }
  // Java's own equals does the comparing, so characters are compared and not their bytes in some
  // charset.
  bool javaTextIs(HObject *text, const std::u16string &expected) {
    HObject *now = object(Call(text, "getText", "()Ljava/lang/String;"));
    return Call(now, "equals", "(Ljava/lang/Object;)Z", javaString(expected)) != 0;
  }
};

TEST_P(MultibyteTextTest, PositionsCountCharactersWhileTheControlCountsBytes) {
  // Two characters of two bytes each, then x.
  HObject *f = japanese("field", u"\u65e5\u672cx");
  HWND edit = tw::WindowOf(f);
  EXPECT_EQ(rawText(edit), "\x93\xFA\x96\x7Bx");
  EXPECT_TRUE(javaTextIs(f, u"\u65e5\u672cx"));
  // The first two characters take bytes 0 to 2 and 2 to 4, and the x takes byte 4. Java's 1 to 2
  // is thus 2 to 4 in the control, and the end, 3, is 5.
  expectSelections(f, {{1, 2, {2, 4}}, {0, 3, {0, 5}}, {2, 3, {4, 5}}, {3, 3, {5, 5}}});

  // In a text area a line break is one character and two bytes.
  HObject *a = japanese("area", u"\u65e5\n\u672c\n\n\u65e5");
  HWND area = tw::WindowOf(a);
  EXPECT_EQ(rawText(area), "\x93\xFA\r\n\x96\x7B\r\n\r\n\x93\xFA");
  EXPECT_TRUE(javaTextIs(a, u"\u65e5\n\u672c\n\n\u65e5"));
  // Each of the six characters takes two bytes here, a letter as much as a break, so every offset
  // is twice the Java position: 4 to 6 becomes 8 to 12.
  expectSelections(a, {{1, 2, {2, 4}}, {2, 3, {4, 6}}, {4, 6, {8, 12}}, {0, 6, {0, 12}}, {5, 6, {10, 12}}});
  // Java position 2 is byte 4, just behind the first line break.
  Call(a, "insertText", "(Ljava/lang/String;I)V", javaString(u"\u672c\n"), 2);
  EXPECT_EQ(rawText(area), "\x93\xFA\r\n\x96\x7B\r\n\x96\x7B\r\n\r\n\x93\xFA");
  EXPECT_TRUE(javaTextIs(a, u"\u65e5\n\u672c\n\u672c\n\n\u65e5"));
}

TEST_P(MultibyteTextTest, SixtyKilobytesOfMultibyteTextKeepTheirPositions) {
  // 30,000 characters of two bytes, then x: past the shell's 16-bit lengths.
  const std::u16string text = std::u16string(30000, u'\u65e5') + u"x";
  HObject *f = japanese("field", text);
  HWND edit = tw::WindowOf(f);
  EXPECT_EQ(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0), 60001);
  EXPECT_TRUE(javaTextIs(f, text));
  // Twice 20000 is 40000, and the end is 2 * 30000 + 1 = 60001. Both are above 32767, so a signed
  // 16-bit offset on the way would turn negative.
  expectSelections(f, {{20000, 30001, {40000, 60001}}});
}

// Only true is given, so these tests run with the multilingual functions alone.
INSTANTIATE_TEST_SUITE_P(Shell, MultibyteTextTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool> &) { return "Multilingual"; });

}  // namespace
