/*
 * Runs the WDrawingSurfaceInfo natives (lock, the getters, unlock and dispose) directly as C
 * functions on Java objects made through the callin interface. A surface wraps either an image
 * representation or a component peer, and that choice decides which getters answer and which
 * refuse. Results are checked in pairs: first the return value, then the pending exception, which
 * takeThrown also clears so that the next call starts without one. Lock returns a running counter
 * that advances on refusals too, so the tests compare with an earlier value and not with fixed
 * numbers.
 */
#include <gtest/gtest.h>

#include <string>

#include "awtimage_fixture.h"
#include "awtpeer.h"
#include "beanui16/awtdsi.h"
#include "beanui16/awtimage.h"
#include "beanui16/awtpeer.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvsys.h"
#include "win16/window.h"

using namespace tk;

namespace {

constexpr char kNotLocked[] = "DrawingSurfaceInfo not locked, missing data";

// "Class: message" of the pending exception (then cleared), "" for none.
std::string takeThrown() {
  ExecEnv *ee = Env();
  if (!exceptionOccurred(ee)) return "";
  // Class name and object are taken while the exception is still pending; it is cleared before
  // getMessage so that the Java call runs with nothing pending. An exception without a message
  // yields the class name alone, with no colon, which the "produced" case below depends on.
  const std::string name = PendingClass(ee);
  HObject *thrown = ee->exception;
  exceptionClear(ee);
  auto *message = reinterpret_cast<HObject *>(
      execute_java_dynamic_method(ee, thrown, "getMessage", "()Ljava/lang/String;"));
  return message != nullptr ? name + ": " + StringText(message) : name;
}

// The Image argument stays null, and rep may be null as well: the constructor accepts that and
// only lock complains.
HObject *imageSurface(HObject *rep) {
  return New("basis/awt/windows/WDrawingSurfaceInfo",
             "(Lbasis/awt/image/ImageRepresentation;Ljava/awt/Image;)", rep, nullptr);
}

// The peer of a canvas in a host window of the fixture.
HObject *canvasPeer() {
  const Host host = MakeHost(0, 0, 40, 30);
  HObject *canvas = AddCanvas(host, "surface", 0, 0, 20, 10);
  return static_cast<JavaComponentFields *>(canvas->body)->peer;
}

using Query = int32 (*)(HObject *);
struct QueryCase {
  const char *name;
  Query query;
};
// The getters that must refuse with kNotLocked once an image surface is unlocked.
constexpr QueryCase kQueries[] = {
    {"getHWnd", basis_awt_windows_WDrawingSurfaceInfo_getHWnd},
    {"getHDC", basis_awt_windows_WDrawingSurfaceInfo_getHDC},
    {"getHBitmap", basis_awt_windows_WDrawingSurfaceInfo_getHBitmap},
    {"getPBits", basis_awt_windows_WDrawingSurfaceInfo_getPBits},
    {"getDepth", basis_awt_windows_WDrawingSurfaceInfo_getDepth},
};

}  // namespace

TEST(Surface, ALockedImageSurfaceHandsOutItsDeviceContextOnly) {
  for (BYTE depth : {24, 8, 4}) {
    BeginAtDepth(depth);
    HObject *rep = NewRepresentation(6, 4);
    basis_awt_image_ImageRepresentation_offscreenInit102(rep);
    ImageBits *image = ImageBitsOf(rep);
    HObject *surface = imageSurface(rep);
    const int32 first = basis_awt_windows_WDrawingSurfaceInfo_lock(surface);
    EXPECT_EQ(takeThrown(), "");
    EXPECT_EQ(basis_awt_windows_WDrawingSurfaceInfo_getHDC(surface), image->dcState->dc);
    const struct {
      Query query;
      std::string thrown;
    } locked[] = {
        {basis_awt_windows_WDrawingSurfaceInfo_getHWnd,
         "java/lang/NullPointerException: images don't have a window handle"},
        {basis_awt_windows_WDrawingSurfaceInfo_getHBitmap, ""},
        {basis_awt_windows_WDrawingSurfaceInfo_getPBits, ""},
        {basis_awt_windows_WDrawingSurfaceInfo_getDepth, ""},
        {basis_awt_windows_WDrawingSurfaceInfo_getHPalette, ""},
    };
    // A return of 0 is ambiguous here: only the exception tells a refusal (getHWnd) from a value
    // that an image surface simply does not have (bitmap, bits, depth, palette).
    for (const auto &c : locked) {
      EXPECT_EQ(c.query(surface), 0);
      EXPECT_EQ(takeThrown(), c.thrown);
    }
    // Locks do not nest. After this second lock a single unlock is enough to make the queries
    // below refuse.
    EXPECT_EQ(basis_awt_windows_WDrawingSurfaceInfo_lock(surface), first + 1)
        << "consecutive counter values";
    basis_awt_windows_WDrawingSurfaceInfo_unlock(surface);
    EXPECT_EQ(takeThrown(), "");
    for (const QueryCase &q : kQueries) {
      EXPECT_EQ(q.query(surface), 0) << q.name;
      EXPECT_EQ(takeThrown(), std::string("java/lang/NullPointerException: ") + kNotLocked)
          << q.name;
    }
    CallVoid(surface, "dispose", "()V");
    // The first word of the Java object's body is read directly; dispose has to zero it so that
    // later calls find no record.
    EXPECT_EQ(static_cast<int32 *>(surface->body)[0], 0) << "the record is gone";
    EXPECT_EQ(image->dcState->refCount, 1) << "the surface let its wrapper reference go";
  }
}

TEST(Surface, LockRefusalsCarryTheirMessagesAndStillCount) {
  BeginAtDepth(24);
  HObject *produced = ProducedImage(2, 2, 0);
  // Pixels are sent so that this representation differs from the "no bits" one. Lock refuses both,
  // but here the exception carries no message.
  ASSERT_EQ(SendInts(produced, 0, 0, 1, 1, DirectModel(32, 0xFF0000, 0xFF00, 0xFF, 0),
                     IntArray({0}), 0, 1),
            1);
  HObject *peer = canvasPeer();
  NativePeer *native = NativePeerOf(peer);
  ASSERT_NE(native, nullptr);
  // Built through the constructor alone and not by adding a canvas to a host, so this peer has no
  // native peer behind it.
  HObject *bare =
      New("basis/awt/windows/WCanvasPeer", "(Ljava/awt/Canvas;)", New("java/awt/Canvas", "()"));
  const struct {
    const char *what;
    HObject *surface;
    std::string thrown;
  } cases[] = {
      {"no image", imageSurface(nullptr),
       "java/lang/NullPointerException: no DrawingSurface provided; not possible to retrive native "
       "resource"},
      {"no bits", imageSurface(NewRepresentation(3, 3)),
       "java/lang/NullPointerException: null image"},
      {"produced", imageSurface(produced), "java/lang/NullPointerException"},
      {"no native peer",
       New("basis/awt/windows/WDrawingSurfaceInfo", "(Lbasis/awt/windows/WComponentPeer;)", bare),
       "java/lang/NullPointerException: null component"},
  };
  // Locking null also returns a counter value, which serves as the base. If it returns 7, the four
  // cases must return 8 to 11 and the destroyed component 12.
  int32 counter = basis_awt_windows_WDrawingSurfaceInfo_lock(nullptr);
  for (const auto &c : cases) {
    EXPECT_EQ(basis_awt_windows_WDrawingSurfaceInfo_lock(c.surface), ++counter) << c.what;
    EXPECT_EQ(takeThrown(), c.thrown) << c.what;
  }
  HObject *component =
      New("basis/awt/windows/WDrawingSurfaceInfo", "(Lbasis/awt/windows/WComponentPeer;)", peer);
  // The window goes after the surface was made but before it is locked, so lock has to test the
  // window itself and cannot rely on what held at construction.
  DestroyWindow(native->windowHandle());
  EXPECT_EQ(basis_awt_windows_WDrawingSurfaceInfo_lock(component), ++counter);
  EXPECT_EQ(takeThrown(), "java/lang/NullPointerException: disposed component");
  basis_awt_windows_WDrawingSurfaceInfo_dispose(nullptr);
  EXPECT_EQ(takeThrown(), "java/lang/NullPointerException: unexpected null this pointer");
}

TEST(Surface, AComponentSurfaceHoldsItsWindowsContextAndMonitorWhileLocked) {
  BeginAtDepth(8);
  HObject *peer = canvasPeer();
  NativePeer *native = NativePeerOf(peer);
  ASSERT_NE(native, nullptr);
  ASSERT_TRUE(IsWindow(native->windowHandle()));
  HObject *surface =
      New("basis/awt/windows/WDrawingSurfaceInfo", "(Lbasis/awt/windows/WComponentPeer;)", peer);
  // The native peer's address is the monitor key, so the test enters and leaves the very monitor
  // that lock uses.
  auto *key = reinterpret_cast<HObject *>(native);
  basis_awt_windows_WDrawingSurfaceInfo_lock(surface);
  ASSERT_EQ(takeThrown(), "");
  EXPECT_EQ(static_cast<HWND>(basis_awt_windows_WDrawingSurfaceInfo_getHWnd(surface)),
            native->windowHandle());
  EXPECT_NE(basis_awt_windows_WDrawingSurfaceInfo_getHDC(surface), 0);
  const struct {
    Query query;
    std::string thrown;
  } windowsOnly[] = {
      {basis_awt_windows_WDrawingSurfaceInfo_getHBitmap, "windows don't have associated bitmaps"},
      {basis_awt_windows_WDrawingSurfaceInfo_getPBits, "windows don't have associated bitmaps"},
      {basis_awt_windows_WDrawingSurfaceInfo_getDepth,
       "color for pixel is an image related info; not available for windows"},
  };
  for (const auto &c : windowsOnly) {
    EXPECT_EQ(c.query(surface), 0);
    EXPECT_EQ(takeThrown(), "java/lang/NullPointerException: " + c.thrown);
  }
  // The peer's monitor is held: once by the lock, once more by the test.
  ASSERT_EQ(monitorEnter(key), 0);
  // Unlock gives back one entry only. The test's own entry from the line above remains, and the
  // exit further down proves it.
  basis_awt_windows_WDrawingSurfaceInfo_unlock(surface);
  EXPECT_EQ(basis_awt_windows_WDrawingSurfaceInfo_getHDC(surface), 0);
  EXPECT_EQ(takeThrown(), std::string("java/lang/NullPointerException: ") + kNotLocked);
  // Unlocking again leaves no monitor it never entered: the test's hold stays.
  basis_awt_windows_WDrawingSurfaceInfo_unlock(surface);
  EXPECT_EQ(takeThrown(), std::string("java/lang/NullPointerException: ") + kNotLocked);
  EXPECT_EQ(monitorExit(key), 0) << "the test still held the monitor";
  // Disposing a locked surface unlocks it first.
  basis_awt_windows_WDrawingSurfaceInfo_lock(surface);
  basis_awt_windows_WDrawingSurfaceInfo_dispose(surface);
  EXPECT_EQ(takeThrown(), "");
  // monitorExit returns nonzero when the caller does not hold the monitor, so this shows that
  // dispose gave back the entry made by the lock just before it.
  EXPECT_NE(monitorExit(key), 0) << "dispose left the monitor";
  basis_awt_windows_WDrawingSurfaceInfo_unlock(surface);
  EXPECT_EQ(takeThrown(), std::string("java/lang/NullPointerException: ") + kNotLocked)
      << "no record any more";
}
