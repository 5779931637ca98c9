// mpwintest_fixture.cpp: the windows' fixture (see mpwintest.h).
#include "mpwintest.h"

#include "win16/gdibits.h"
#include "win16/gdiinspect.h"
#include "win16/harness.h"
#include "win16/module.h"
#include "win16/resource.h"

#include <cstring>

// Builds the world in which the window tests run and takes it down in reverse. SetUp merges two
// resource tables into one, registers it as a module, points the application object and the link
// host at test doubles, and only then creates the instance whose windows use them. The host's
// callbacks append to the static calls list, which the tests read. The picture helpers decode the
// bitmaps straight from the resource bytes, giving the tests a reference that does not depend on
// the plug-in's painting.
extern "C" const W16Resource mptest_Resources[];
extern "C" const W16Resource mpversion_Resources[];

std::vector<HostCall> WindowTest::calls;

namespace {

// The plug-in's resources and the test's version block, in one table.
std::vector<W16Resource> g_table;
// One export and the empty entry that ends the list. It is static, like g_table, because the
// registered module refers to both after SetUp returns.
W16Export g_exports[2];

void status(QXP *, const char *message) { WindowTest::calls.push_back({"status", message, ""}); }
// A null target is recorded as an empty string, since a std::string cannot be built from null.
QXError geturl(QXP *, const char *url, const char *target) {
  WindowTest::calls.push_back({"geturl", url, target != nullptr ? target : ""});
  return 0;
}

// Returns the packed bitmap, header first, or null if the module has no such picture.
const BYTE *pictureBits(HINSTANCE module, WORD id) {
  HRSRC found = FindResource(module, MAKEINTRESOURCE(id), RT_BITMAP);
  if (found == 0) return nullptr;
  // The block stays for the test's life: the process ends with the test.
  return static_cast<const BYTE *>(LockResource(LoadResource(module, found)));
}

}  // namespace

TestInstance::TestInstance() {
  data.mode = QX_EMBED;
  data.instance = &qxp;
  data.progressive = 1;
  data.displayState = kShowWaiting;
  data.links = &links;
  data.movieUrl = &movieUrl;
  data.fileName = &fileName;
  data.view = new MovieView(0);
  qxp.pdata = &data;
  // EXPECT and not ASSERT, because ASSERT returns from the function and a constructor does not
  // allow that. The view is set above, as it takes over the movie window made here.
  EXPECT_TRUE(mp_CreateWindows(&data));
}

TestInstance::~TestInstance() {
  // Deleted and cleared first, so that the teardown of the windows meets no download.
  delete data.streamFile;
  data.streamFile = nullptr;
  mp_DestroyWindows(&data);
}

void WindowTest::SetUp() {
  ViewTest::SetUp();
  calls.clear();
  g_table.clear();
  for (const W16Resource *r = mpversion_Resources; r->type != 0; ++r) g_table.push_back(*r);
  for (const W16Resource *r = mptest_Resources; r->type != 0; ++r) g_table.push_back(*r);
  // The zeroed entry ends the merged table. The pointer is taken only after this last push_back,
  // as growth may move the elements.
  g_table.push_back({});
  g_exports[0] = {"w16_Resources", reinterpret_cast<FARPROC>(g_table.data()), 0};
  g_exports[1] = {};
  ASSERT_TRUE(w16_RegisterModule("MPRES", g_exports));
  module = LoadLibrary("MPRES.DLL");
  // In Win16 a LoadLibrary result below 32 is an error code, not a handle.
  ASSERT_GE(module, 32);
  mp_App().module = module;
  mp_SetLinkHost({status, geturl});
  instance = std::make_unique<TestInstance>();
}

void WindowTest::TearDown() {
  // The windows go before the module whose resources they use.
  instance.reset();
  mp_App().module = 0;
  FreeLibrary(module);
  w16_UnregisterModule("MPRES");
  ViewTest::TearDown();
}

void WindowTest::attachFrame(TestInstance &t, COLORREF background) {
  auto *frame = new PluginFrameWindow;
  ASSERT_TRUE(frame->SubclassWindow(window));
  frame->background.CreateSolidBrush(background);
  frame->data = &t.data;
  // A copy: from here on the frame keeps a state of its own.
  frame->displayState = t.data.displayState;
  t.data.frameWindow = frame;
  SetParent(t.movie(), window);
  InvalidateRect(window, nullptr, TRUE);
  w16h_Pump();
}

void WindowTest::openMovie(TestInstance &t, uint32_t frames, const char *ctyp) {
  // The file is always M.MOV, so a second call in a test replaces the first movie.
  VlWrittenMovie movie = vlw_Write(mpt_Spec(frames, true, ctyp));
  const std::string path = save("M.MOV", movie.bytes);
  t.fileName = path.c_str();
  const DWORD size = DWORD(movie.bytes.size());
  // Received and total size are equal, which presents the file as complete.
  t.data.view->UpdateProgress(path.c_str(), size, size);
  ASSERT_EQ(t.data.view->ready, 1);
  t.data.movieWindow->Relayout();
  w16h_Pump();
}

WindowTest::Size WindowTest::pictureSize(WORD id) const {
  const BYTE *bits = pictureBits(module, id);
  if (bits == nullptr) return {0, 0};
  BITMAPINFOHEADER h;
  // Copied out because the resource bytes need not be aligned for the header.
  std::memcpy(&h, bits, sizeof h);
  return {int(h.biWidth), int(h.biHeight)};
}

DWORD WindowTest::pictureColour(WORD id, int x, int y) const {
  const BYTE *bits = pictureBits(module, id);
  if (bits == nullptr) return W16_NO_PIXEL;
  BITMAPINFOHEADER h;
  std::memcpy(&h, bits, sizeof h);
  const BYTE *table = bits + h.biSize;
  // A count of 0 stands for the full 256 colours of an 8-bit bitmap.
  const DWORD colours = h.biClrUsed != 0 ? h.biClrUsed : 256;
  const BYTE *rows = table + 4 * colours;
  // Rows are padded to a multiple of 4 bytes: 67 pixels take 68, 89 take 92.
  const size_t stride = (size_t(h.biWidth) + 3) & ~size_t(3);
  // The rows are stored from the bottom up, so y = 0 of a picture 65 high is row 64.
  const BYTE index = rows[size_t(h.biHeight - 1 - y) * stride + size_t(x)];
  const BYTE *quad = table + 4 * index;
  // Table entries are stored blue, green, red, and are turned into the 0xRRGGBB form that the
  // tests compare with the screen's pixels.
  return DWORD(quad[2]) << 16 | DWORD(quad[1]) << 8 | quad[0];
}

void WindowTest::click(HWND hwnd, INT16 x, INT16 y, UINT button) {
  POINT at{x, y};
  ClientToScreen(hwnd, &at);
  w16h_Click(at.x, at.y, button);
  w16h_Pump();
}
