// The about box: its version texts, the dialog the movie window's command
// 1007 runs over template 101, and the waiting picture stretched over its
// frame.
#include "mpabout.h"
#include "mpwintest.h"

#include "win16/dialog.h"
#include "win16/harness.h"
#include "win16/module.h"
#include "win16/resource.h"

#include <map>

namespace {

// Checks how version words become text and what the about dialog shows with and without a started
// runtime. AboutBox::runAbout puts its own dialog driver in place and sends the movie window the
// command. While the dialog is up, the driver copies its texts and owner into a Shown, has the
// picture compared pixel by pixel and presses OK. The driver is a plain function pointer, so it
// reaches the test through the fixture's closure. Each dialog test prepares the runtime first and
// judges the Shown afterwards.
TEST(AboutTexts, RuntimeAndPanoramaVersions) {
  struct Case {
    DWORD word;
    const char *runtime;
    const char *panorama;
  };
  // The runtime text is the first hex digit, the second split into tens and units, and the low
  // byte; the panorama text is the first, second and last hex digits. So 0x2B39 gives 2, then 11
  // as 1.1, then 0x39 as 57 for the one, and 2, 11 and 9 for the other.
  const Case cases[] = {
      {0, "Unknown", "Unknown"},
      {11065, "2.1.1.57", "2.11.9"},  // 0x2B39: the oldest runtime the view plays with
      {0x1003, "1.0.0.3", "1.0.3"},
      {0x1004, "1.0.0.4", "1.0.4"},
      {0xFFFF, "15.1.5.255", "15.15.15"},
      {0x0912, "0.0.9.18", "0.9.2"},
      {0x00021234, "1.0.2.52", "1.2.4"},  // only the low word counts
  };
  for (const Case &c : cases) {
    EXPECT_STREQ(mp_RuntimeVersionText(c.word), c.runtime) << c.word;
    EXPECT_STREQ(mp_PanoramaVersionText(c.word), c.panorama) << c.word;
  }
}

class AboutBox : public WindowTest {
 protected:
  struct Shown {
    WORD templateId = 0;
    std::string caption;
    HWND owner = 0;
    std::map<INT16, std::string> texts;  // by control id, the numbered ones
    // Stays -1 when readPicture did not run, so a test for 0 mismatches fails then.
    int pictureMismatches = -1;          // pixels of the frame not showing the stretched picture
    int pictureWidth = 0, pictureHeight = 0;
  };

  // Runs command 1007 and reads the dialog as it shows: its texts when it
  // starts, its picture once it is painted; OK ends it.
  Shown runAbout() {
    Shown shown;
    // Points at the local shown, so it is good only until this call returns.
    closure = {this, &shown};
    void *previousClosure = nullptr;
    W16DialogDriver previous = w16h_DialogDriver(&previousClosure);
    w16h_SetDialogDriver(
        [](const W16DialogReport *report, void *closure) {
          auto *c = static_cast<Closure *>(closure);
          c->shown->templateId = report->templateId;
          c->shown->caption = report->caption;
          c->shown->owner = GetWindow(report->dialog, GW_OWNER);
          // Ids of 0 and below are left out: several controls may share one, and the map keeps a
          // single text per id.
          for (UINT i = 0; i < report->controlCount; ++i)
            if (report->controls[i].id > 0) c->shown->texts[report->controls[i].id] = report->controls[i].text;
          // Asked for ahead of the OK press, because the frame's pixels can be read only while the
          // dialog exists.
          w16h_DialogCall(report->dialog, readPicture, closure);
          w16h_DialogPress(report->dialog, IDOK);
        },
        &closure);
    SendMessage(instance->movie(), WM_COMMAND, kMovieAbout, 0);
    w16h_SetDialogDriver(previous, previousClosure);
    return shown;
  }

 private:
  struct Closure {
    AboutBox *test;
    Shown *shown;
  } closure{};

  static void readPicture(HWND dialog, void *closure) {
    auto *c = static_cast<Closure *>(closure);
    const HWND frame = GetDlgItem(dialog, kAboutPicture);
    RECT area{};
    GetClientRect(frame, &area);
    const Size picture = c->test->pictureSize(kPictureWaiting);
    int mismatches = 0;
    for (INT16 y = 0; y < area.bottom; ++y)
      for (INT16 x = 0; x < area.right; ++x) {
        // Maps a frame pixel back to its source pixel, rounding down: for a picture 67 wide in a
        // frame 100 wide, x = 50 shows column 33.
        const DWORD expected =
            c->test->pictureColour(kPictureWaiting, x * picture.width / area.right, y * picture.height / area.bottom);
        if (w16h_WindowPixel(frame, x, y) != expected) ++mismatches;
      }
    c->shown->pictureMismatches = mismatches;
    c->shown->pictureWidth = area.right;
    c->shown->pictureHeight = area.bottom;
  }
};

TEST_F(AboutBox, PluginVersionComesFromTheModulesVersionBlock) {
  EXPECT_STREQ(mp_PluginVersionText(module), "3.1.4.15");
  static const W16Resource kNothing[] = {{}};
  static const W16Export kBare[] = {{"w16_Resources", reinterpret_cast<FARPROC>(const_cast<W16Resource *>(kNothing)), 0},
                                    {}};
  ASSERT_TRUE(w16_RegisterModule("MPBARE", kBare));
  HINSTANCE bare = LoadLibrary("MPBARE.DLL");
  EXPECT_STREQ(mp_PluginVersionText(bare), "") << "no version block";
  FreeLibrary(bare);
}

INT16 refuseToLoad(HINSTANCE, WORD, WORD, char *) { return 0; }
// A LibMain that answers 0 makes the library's load fail.
const W16Export kUnloadable[] = {{"LibMain", reinterpret_cast<FARPROC>(refuseToLoad), 0}, {}};

// The view could not start the runtime: it cannot be loaded.
class AboutBoxWithoutRuntime : public AboutBox {
 protected:
  void SetUp() override {
    // Has to come before the base SetUp, after which the view has already tried to start the
    // runtime.
    ASSERT_TRUE(w16_RegisterModule("VLIM", kUnloadable));
    AboutBox::SetUp();
  }
};

TEST_F(AboutBoxWithoutRuntime, BothRuntimeFieldsAreUnknown) {
  // Makes sure the "Unknown" texts below come from a runtime that did not start.
  ASSERT_EQ(instance->data.view->runtimeStarted, 0);
  const Shown shown = runAbout();
  EXPECT_EQ(shown.templateId, kAboutTemplate);
  EXPECT_EQ(shown.caption, "Vistrel Plug-in ");
  // The owner is the movie window's top-level window (here the parking window).
  EXPECT_EQ(shown.owner, instance->data.parkingWindow->m_hWnd);
  EXPECT_EQ(shown.texts.at(kAboutPluginVersion), "3.1.4.15");
  EXPECT_EQ(shown.texts.at(kAboutRuntimeVersion), "Unknown");
  EXPECT_EQ(shown.texts.at(kAboutPanoramaVersion), "Unknown");
  EXPECT_EQ(shown.texts.at(1), "OK");
  W16ShownDialog last{};
  ASSERT_TRUE(w16h_ShownDialog(w16h_DialogRecord().shown - 1, &last));
  EXPECT_TRUE(last.ended);
  EXPECT_EQ(last.result, 1) << "OK ends it with 1";
  EXPECT_EQ(mp_ImageUses(), 0) << "the about box loads no runtime";
}

TEST_F(AboutBox, StartedRuntimeAndAnOldPanoramaController) {
  HINSTANCE vrw = LoadLibrary("VLVRW");
  auto setVersion = reinterpret_cast<void (*)(DWORD)>(GetProcAddress(vrw, "_vr_SetVersion"));
  ASSERT_NE(setVersion, nullptr);
  // Set before the frame is attached and the movie opened, so that whatever asks from then on gets
  // 0x1003, shown as 1.0.3. The test's own load holds the module until the dialog has been read.
  setVersion(0x1003);
  attachFrame(*instance);
  openMovie(*instance, 4);
  const Shown shown = runAbout();
  EXPECT_EQ(shown.texts.at(kAboutRuntimeVersion), "2.1.1.57") << "VLIM's product version";
  EXPECT_EQ(shown.texts.at(kAboutPanoramaVersion), "1.0.3");
  FreeLibrary(vrw);
}

TEST_F(AboutBox, PaintsTheWaitingPictureStretchedOverItsFrame) {
  const DWORD objects = w16h_LiveGdiObjects();
  const Shown shown = runAbout();
  EXPECT_GT(shown.pictureWidth, 67) << "the frame is larger than the picture here";
  // An empty frame would compare no pixels and so give 0 mismatches.
  EXPECT_GT(shown.pictureHeight, 0);
  EXPECT_EQ(shown.pictureMismatches, 0);
  EXPECT_EQ(w16h_LiveGdiObjects(), objects) << "the picture and its context are given back";
}

}  // namespace
