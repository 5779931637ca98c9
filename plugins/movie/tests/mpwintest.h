// mpwintest.h: the windows' fixture: an instance record made as the
// instance makes it, its movie and parking windows, the 200 x 150 test
// window standing for the host's (taken over by a frame window on demand),
// the plug-in's resources in a module of their own, and the host's status
// line and fetches recorded.
#ifndef MPWINTEST_H
#define MPWINTEST_H

#include "mptest.h"
#include "mpwin.h"

#include <memory>
#include <string>
#include <vector>

struct HostCall {
  std::string what;  // "status" or "geturl"
  std::string text;  // the status text or the URL
  std::string target;
};

// One instance: its record and what it owns.
struct TestInstance {
  QXP qxp{};
  MovieInstanceData data{};
  MovieLinks links;
  CString movieUrl;
  CString fileName;

  TestInstance();
  ~TestInstance();
  TestInstance(const TestInstance &) = delete;
  TestInstance &operator=(const TestInstance &) = delete;
  HWND movie() const { return data.movieWindow->m_hWnd; }
};

class WindowTest : public ViewTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Takes the test window over with a frame window (its background
  // `background`) and puts the movie window in it, as a window hand-over does.
  void attachFrame(TestInstance &t, COLORREF background = RGB(0x20, 0x60, 0x20));
  // Opens a writer movie of `frames` frames in the instance's view, whole,
  // and lays the movie window out.
  void openMovie(TestInstance &t, uint32_t frames, const char *ctyp = "");
  // The colour of pixel (x, y) of a picture of the plug-in's resources.
  DWORD pictureColour(WORD id, int x, int y) const;
  struct Size {
    int width, height;
  };
  Size pictureSize(WORD id) const;
  // A click with a button (W16_BUTTON_LEFT ...) at a client point of a window.
  static void click(HWND hwnd, INT16 x, INT16 y, UINT button);

  std::unique_ptr<TestInstance> instance;
  HINSTANCE module = 0;  // the module with the plug-in's resources

 public:
  static std::vector<HostCall> calls;
};

#endif
