// FindWindow: the first top-level window of a class and a text, either
// left open, both compared without regard to case.
#include "win16/window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

LRESULT plain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The instance 1 must match the one given to CreateWindow and UnregisterClass. A failed ASSERT
// leaves just this helper, and the test goes on.
void registerClass(const char *name) {
  WNDCLASS wc{};
  wc.lpfnWndProc = plain;
  wc.hInstance = 1;
  wc.lpszClassName = name;
  ASSERT_NE(RegisterClass(&wc), 0);
}

TEST(FindWindow, MatchesClassAndTextInEnumerationOrder) {
  registerClass("Frame");
  registerClass("Other");
  // A new top-level window goes above the earlier ones, so the order of creation decides which of
  // several matches is found first.
  HWND older = CreateWindow("Frame", "Corvane's Hidden Frame", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 1, nullptr);
  HWND other = CreateWindow("Other", "corvane's hidden frame", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 1, nullptr);
  HWND child = CreateWindow("Frame", "Inside", WS_CHILD, 0, 0, 5, 5, older, 0, 1, nullptr);
  HWND longTitle = CreateWindow("Frame", std::string(300, 'x').c_str(), WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 1, nullptr);
  // One letter short of the long title, this must not match: the whole text counts, not a
  // beginning of it.
  const std::string shorter(299, 'x');
  struct Case {
    const char *className, *text;
    HWND found;
  };
  const Case cases[] = {
      {nullptr, "CORVANE'S HIDDEN FRAME", other},  // the topmost first
      {"frame", "Corvane's Hidden Frame", older},
      {"OTHER", nullptr, other},
      {"Frame", "Inside", 0},  // children are not searched
      {"Frame", "Corvane's Hidden Fram", 0},
      {"Nothing", nullptr, 0},
      {nullptr, shorter.c_str(), 0},
  };
  for (const Case &c : cases) EXPECT_EQ(FindWindow(c.className, c.text), c.found) << (c.text ? c.text : "-");
  EXPECT_EQ(FindWindow("Frame", std::string(300, 'X').c_str()), longTitle);
  // With both left open any top-level window fits, so the topmost, made last, is found.
  EXPECT_EQ(FindWindow(nullptr, nullptr), longTitle);
  DestroyWindow(other);
  EXPECT_EQ(FindWindow(nullptr, "corvane's hidden frame"), older);
  // Windows go before their classes, since a class with a window left can't be unregistered.
  DestroyWindow(longTitle);
  DestroyWindow(older);
  EXPECT_FALSE(IsWindow(child)) << "a child goes with its parent";
  UnregisterClass("Frame", 1);
  UnregisterClass("Other", 1);
}

}  // namespace
