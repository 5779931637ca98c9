// mptest.h: the view tests' fixture: a DOS root for movie files, a
// plain window for the view, the runtime's libraries by name, and a filter
// that records the actions the view sends its controller.
#ifndef MPTEST_H
#define MPTEST_H

#include "mpview.h"
#include "vlwriter.h"  // layers: the movies the view plays are those of the runtime tests' writer

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct SentAction {
  WORD action;
  DWORD parameter;  // a time record's value for the time actions
};

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes bytes to C:\<name> (replacing it) and answers its DOS path.
  std::string save(const std::string &name, const std::vector<uint8_t> &bytes, size_t count = SIZE_MAX);
  // The WM_COMMAND ids posted to the window so far (taken off its queue).
  std::vector<WORD> commands();
  // Records every action of the view's controller from now on.
  void record(MovieView &view);
  static DWORD now(const MovieView &view);

  HWND window = 0;
  std::string root;

 public:
  static std::vector<SentAction> sent;  // what record()'s filter saw
};

// A movie for the view tests: 40 x 20 frames, four of them per second.
VlMovieSpec mpt_Spec(uint32_t frames, bool samplesFirst = true, const char *ctyp = "");

#endif
