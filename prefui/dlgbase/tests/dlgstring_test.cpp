// The counted string: growth to exact sizes, parts, searches, loading,
// window texts, and what a failing task allocator leaves.
#include "dlgbase/dlgbase.h"

#include "win16/ansi.h"
#include "win16/compobj.h"
#include "win16/input.h"
#include "win16/harness.h"
#include "win16/module.h"
#include "win16/resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Declared outside the unnamed namespace so that it names the table defined elsewhere. The loading
// test uses its string entries 1 (short), 2 (cut at 255 characters) and 3 (empty).
extern "C" const W16Resource dlgbtest_Resources[];

namespace {

// Each test runs between two counts of live task-allocator blocks. The test's own strings are
// destroyed before TearDown, so a higher count there means a buffer was not freed.
class DlgString : public ::testing::Test {
 protected:
  DWORD live = 0;
  IMalloc *allocator = nullptr;

  void SetUp() override {
    live = w16h_LiveComBlocks();
    ASSERT_EQ(CoGetMalloc(MEMCTX_TASK, &allocator), S_OK);
  }
  void TearDown() override {
    // Lifts any failure a test left armed, even one that stopped at a failed ASSERT, so the next
    // test can allocate.
    w16_FailComAllocation(0xFFFFFFFFu);
    EXPECT_EQ(w16h_LiveComBlocks(), live) << "a string kept a buffer";
    allocator->Release();
  }
  // The bytes the string's buffer holds, its terminator not counted; 0
  // for the shared empty text.
  ULONG owned(const CDlgString &s) {
    // DidAlloc comes first because the shared empty text is not a block of this allocator and has
    // no size to ask for.
    return allocator->DidAlloc(const_cast<char *>(s.Text())) == 1
               ? allocator->GetSize(const_cast<char *>(s.Text())) - 1
               : 0;
  }
};

TEST_F(DlgString, BuffersAreExactlyAsLongAsTheLongestTextHeld) {
  CDlgString s("hello");
  EXPECT_STREQ(s.Text(), "hello");
  EXPECT_EQ(s.Length(), 5);
  EXPECT_EQ(owned(s), 5u);
  s = "hi";  // shorter: the buffer stays
  EXPECT_STREQ(s.Text(), "hi");
  EXPECT_EQ(owned(s), 5u);
  // Assigning an empty text keeps the 5-character buffer; only Empty() gives it back.
  s = "";
  EXPECT_EQ(s.Length(), 0);
  EXPECT_EQ(owned(s), 5u);
  s.Empty();
  EXPECT_EQ(owned(s), 0u);
  EXPECT_STREQ(s.Text(), "");
  s += "abc";
  s += 'd';
  s += CDlgString("ef");
  EXPECT_STREQ(s.Text(), "abcdef");
  EXPECT_EQ(owned(s), 6u);
  // The source is the buffer that must grow from 6 to 12, so the old characters have to be copied
  // before it is released.
  s += s;  // from its own buffer
  EXPECT_STREQ(s.Text(), "abcdefabcdef");
  s += "";
  s += static_cast<const char *>(nullptr);
  EXPECT_EQ(s.Length(), 12);
  CDlgString null(static_cast<const char *>(nullptr));
  EXPECT_EQ(null.Length(), 0);
  EXPECT_EQ(owned(null), 0u);
  CDlgString copy(s);
  EXPECT_STREQ(copy.Text(), "abcdefabcdef");
  copy = copy;
  EXPECT_STREQ(copy.Text(), "abcdefabcdef");
  copy = 'x';
  EXPECT_STREQ(copy.Text(), "x");
}

TEST_F(DlgString, ConcatenationsMakeNewStringsOfTheSumsLength) {
  CDlgString a("ab"), b("cd");
  const struct {
    CDlgString made;
    const char *text;
  } rows[] = {
      {a + b, "abcd"},  {a + 'x', "abx"},   {a + "yz", "abyz"},
      {'x' + b, "xcd"}, {"yz" + b, "yzcd"}, {CDlgString() + CDlgString(), ""},
  };
  for (const auto &row : rows) {
    EXPECT_STREQ(row.made.Text(), row.text);
    // The last row expects 0: joining two empty strings must not allocate.
    EXPECT_EQ(owned(row.made), std::strlen(row.text));
  }
  EXPECT_STREQ(a.Text(), "ab");
}

TEST_F(DlgString, PartsClampToTheText) {
  CDlgString s("abcde");
  // A negative start counts as 0, so Mid(-2, 2) is "ab"; a negative count gives an empty part.
  // Mid(3, 10) has only two characters left to take.
  const struct {
    CDlgString part;
    const char *text;
  } rows[] = {
      {s.Mid(3, 10), "de"}, {s.Mid(1, 2), "bc"},   {s.Mid(2), "cde"}, {s.Mid(9), ""},
      {s.Mid(-2, 2), "ab"}, {s.Mid(1, -1), ""},    {s.Left(2), "ab"}, {s.Left(9), "abcde"},
      {s.Right(2), "de"},   {s.Right(9), "abcde"}, {s.Right(0), ""},
  };
  for (const auto &row : rows) EXPECT_STREQ(row.part.Text(), row.text);
}

TEST_F(DlgString, SearchesStepThroughDoubleByteCharacters) {
  CDlgString s("a/b/c");
  EXPECT_EQ(s.Find('/'), 1);
  EXPECT_EQ(s.ReverseFind('/'), 3);
  EXPECT_EQ(s.Find('x'), -1);
  EXPECT_EQ(s.ReverseFind('x'), -1);
  // Searching for the terminator finds it at the index equal to the length.
  EXPECT_EQ(s.Find('\0'), 5);
  // On a single-byte system every byte is a character of its own.
  CDlgString lead(
      "\x81\x5C"
      "x\x5C");
  // With double-byte characters on, 0x81 takes the 0x5C at index 1 as its trail byte, so the first
  // real match is at 3.
  EXPECT_EQ(lead.Find('\x5C'), GetSystemMetrics(SM_DBCSENABLED) ? 3 : 1);
}

TEST_F(DlgString, TheDoubleByteWalkPassesOverTrailBytes) {
  // The code page is read once per process: a child started afresh reads it.
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // Must come before EXPECT_EXIT: the threadsafe style runs this test again from its start in the
  // child, which so sets the code page before anything reads it.
  w16_SetDoubleByteCodePage(TRUE);
  EXPECT_EXIT(
      {
        CDlgString s(
            "\x81\x5C"
            "x\x5C");
        bool ok = s.Find('\x5C') == 3 && s.ReverseFind('\x5C') == 3 && s.Find('x') == 2;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  w16_SetDoubleByteCodePage(FALSE);
}

TEST_F(DlgString, StringTableEntriesLoadUpTo255Characters) {
  const W16Export exports[] = {
      {"w16_Resources", reinterpret_cast<FARPROC>(const_cast<W16Resource *>(dlgbtest_Resources))},
      {}};
  ASSERT_TRUE(w16_RegisterModule("dlgbtest", exports));
  HINSTANCE module = LoadLibrary("DLGBTEST.DLL");
  // In 16-bit Windows, LoadLibrary results below 32 are error codes, not handles.
  ASSERT_GE(module, 32);
  CDlgString s("kept");
  EXPECT_TRUE(s.LoadString(module, 1));
  EXPECT_STREQ(s.Text(), "Veldro");
  EXPECT_TRUE(s.LoadString(module, 2));
  EXPECT_EQ(s.Length(), 255);
  std::string digits;
  // Makes 260 digits, more than the 255 compared, so the expected text ends in the middle of a
  // run, at '4'.
  for (int i = 0; i < 26; i++) digits += "0123456789";
  EXPECT_EQ(std::string(s.Text()), digits.substr(0, 255));
  EXPECT_EQ(owned(s), 255u);
  EXPECT_FALSE(s.LoadString(module, 3));   // empty
  EXPECT_FALSE(s.LoadString(module, 99));  // absent
  // Both failed loads left the earlier 255-character text in place.
  EXPECT_EQ(s.Length(), 255);
  FreeLibrary(module);
  w16_UnregisterModule("dlgbtest");
}

TEST_F(DlgString, AFailingAllocatorLeavesTheStringAsItWas) {
  CDlgString s("abc");
  // From here every allocation fails until the limit is lifted below; it need not be armed again
  // for each step.
  w16_FailComAllocation(0);
  s = "a longer text";
  EXPECT_STREQ(s.Text(), "abc");
  s += "defgh";
  EXPECT_STREQ(s.Text(), "abc");
  s = "xy";  // fits the buffer: no allocation needed
  EXPECT_STREQ(s.Text(), "xy");
  // A constructor has no result to report failure with, so the string comes out empty but usable.
  CDlgString fresh("text");
  EXPECT_STREQ(fresh.Text(), "");
  EXPECT_EQ(fresh.Length(), 0);
  CDlgString sum = s + "more";
  EXPECT_STREQ(sum.Text(), "");
  EXPECT_EQ(s.GetBufferSetLength(40), nullptr);
  EXPECT_STREQ(s.Text(), "xy");
  w16_FailComAllocation(0xFFFFFFFFu);
  // The buffer holds 3 characters, so asking for 4 makes it grow, now that allocation works again.
  char *buffer = s.GetBufferSetLength(4);
  ASSERT_NE(buffer, nullptr);
  // Copies no terminator: the comparison below holds only because GetBufferSetLength already put
  // one at index 4.
  std::memcpy(buffer, "wxyz", 4);
  EXPECT_STREQ(s.Text(), "wxyz");
  EXPECT_EQ(s.Length(), 4);
}

TEST_F(DlgString, TextsPastTheSixteenBitLengthAreRefused) {
  std::string huge(40000, 'q');
  CDlgString s("small");
  s = huge.c_str();
  EXPECT_STREQ(s.Text(), "small");
  CDlgString big(std::string(32767, 'b').c_str());
  EXPECT_EQ(big.Length(), 32767);
  // 32767 is the largest signed 16-bit length; one more character would overflow it, so the append
  // is dropped.
  big += 'c';
  EXPECT_EQ(big.Length(), 32767);
}

}  // namespace

// The members the page servers compile in themselves: upper case by the
// code page's rules, in place, and the empty string left as it is.
TEST_F(DlgString, UpperCaseInPlaceAndTheInlineReaders) {
  CDlgString s("caf\xE9 \xFF-x");
  EXPECT_FALSE(s.IsEmpty());
  const char *buffer = s;
  // Subtracting 0x20 would suit 0xE9, giving 0xC9, but would turn 0xFF into 0xDF; the code page's
  // upper case for it is 0x9F.
  s.MakeUpper();
  EXPECT_STREQ(s, "CAF\xC9 \x9F-X");
  EXPECT_EQ(static_cast<const char *>(s), buffer) << "changed in its own buffer";
  EXPECT_EQ(s.GetAt(1), 'A');
  CDlgString empty;
  EXPECT_TRUE(empty.IsEmpty());
  empty.MakeUpper();
  EXPECT_STREQ(empty, "");
}
