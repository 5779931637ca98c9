/*
 * Checks how the toolkit's library is loaded with the Java VM and how it is shut down again.
 * Shut-down is reached in three ways: a direct call of shutdownDLL, the exit procedure WEP, and
 * the VM's release followed by the unloading of its libraries. The toolkit, the dispatcher and the
 * peer under the mouse are global state, so the case for shut-down before init first asserts that
 * no toolkit exists yet. Leaks show as a difference between counts taken before and after.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "awt_fixture.h"
#include "basert16/prlink.h"
#include "beanui16/awtevent.h"
#include "beanui16/awtlib.h"
#include "beanui16/awtpalette.h"
#include "beanui16/awttoolkit.h"
#include "beanvm16/jvinit.h"
#include "beanvm16/jvnative.h"
#include "win16/harness.h"
#include "win16/module.h"

using namespace tk;

namespace {

struct LiveCounts {
  UINT windows, timers;
  DWORD gdi;
  int32 records, palettes;
  bool operator==(const LiveCounts &) const = default;
};

LiveCounts liveCounts() {
  return {w16h_LiveWindows(), w16h_LiveTimers(), w16h_LiveGdiObjects(), LiveEventRecords(), PaletteStateCount()};
}

}  // namespace

TEST(ToolkitLibrary, IsLoadedByVMCreationWithItsTableFoundBeforeItsExports) {
  ASSERT_EQ(CreationResult(), 0);
  PRLibrary *library = JavaToolkitLibrary();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(g_libraryInstance, GetModuleHandle("BEANUI16.DLL"));
  EXPECT_EQ(PR_FindSymbol("shutdownDLL", library), reinterpret_cast<void *>(shutdownDLL));
  EXPECT_EQ(PR_FindSymbol("ShutdownDLL", library), nullptr) << "the table's names count their case";
  EXPECT_NE(PR_FindSymbol("Java_basis_awt_windows_WToolkit_init_stub", library), nullptr);
  // "shutdownDLL" is the table's last entry, after every stub.
  const PRStaticSymbol *table = NODL_TABLE();
  // After the loop n leaves out the terminator: table[n] is the entry with the null name and
  // table[n - 1] the last real one.
  int n = 0;
  while (table[n].name != nullptr) ++n;
  ASSERT_GT(n, 1);
  EXPECT_STREQ(table[n - 1].name, "shutdownDLL");
  EXPECT_EQ(table[n].address, nullptr);
  for (int i = 0; i < n - 1; ++i) EXPECT_EQ(std::strncmp(table[i].name, "Java_", 5), 0) << table[i].name;
}

TEST(ToolkitLibrary, EveryRowMatchesTheNativeOfItsClass) {
  EXPECT_EQ(CheckNativeTable(Env(), AwtNativeTableRows()), 0);
}

TEST(ToolkitLibrary, OnlyTheShellsModuleNameInAnyCaseCountsAsTheShell) {
  const struct {
    const char *name;
    bool shell;
  } cases[] = {{"CORVANE", true}, {"corvane", true}, {"CorVaNe", true}, {"CORVANE2", false},
               {"CORVAN", false}, {"", false},       {nullptr, false}};
  for (const auto &c : cases) EXPECT_EQ(IsShellModuleName(c.name) != 0, c.shell) << (c.name ? c.name : "null");
}

TEST(ToolkitLibrary, ShutDownBeforeInitLeavesTheObjectListAlone) {
  ASSERT_EQ(AwtToolkit(), nullptr);
  NativePeer *peer = new WindowPeer(nullptr, 0);
  SetMouseInsidePeer(peer);
  shutdownDLL();
  EXPECT_EQ(MouseInsidePeer(), peer) << "the peer was destroyed";
  // This shut-down left the peer alive, so the case disposes of it itself; that also clears the
  // pointer to the peer under the mouse.
  peer->dispose();
  EXPECT_EQ(MouseInsidePeer(), nullptr);
}

TEST(ToolkitLibrary, ShutDownDestroysTheObjectsAndLeavesNothingLiveTwice) {
  // Taken before JavaToolkit(), so that whatever the toolkit creates for itself has to be gone
  // again as well.
  const LiveCounts before = liveCounts();
  JavaToolkit();
  StartDispatcher();
  ASSERT_NE(AwtToolkit(), nullptr);
  ASSERT_TRUE(DispatcherRunning());
  ReleasePaletteReference(GetScreenPaletteState());
  HObject *peer = New("tk/RecordingPeer", "(Ljava/lang/String;)", New("java/lang/String", "()"));
  SetMouseInsidePeer(new WindowPeer(peer, 0));
  StartMouseExitTimer();
  StopMouseExitTimer();
  // Nothing waits for these five events, so some may still be queued when shut-down begins; their
  // records must be freed all the same, or the record count below differs.
  for (int i = 0; i < 5; ++i) PostPeerEvent(peer, 9, 100, nullptr, i, 0, 1, 0, 0);
  shutdownDLL();
  EXPECT_FALSE(DispatcherRunning()) << "shut-down returned before the dispatcher left callbackLoop";
  EXPECT_EQ(AwtToolkit(), nullptr);
  EXPECT_EQ(MouseInsidePeer(), nullptr) << "the listed peer survived";
  EXPECT_EQ(liveCounts(), before);
  shutdownDLL();
  EXPECT_EQ(liveCounts(), before);
}

TEST(ToolkitLibrary, TheExitProcedureInTheShellsTaskShutsTheToolkitDown) {
  JavaToolkit();
  ASSERT_NE(AwtToolkit(), nullptr);
  EXPECT_EQ(WEP(0), 1);
  EXPECT_EQ(AwtToolkit(), nullptr);
  // With the toolkit already gone, a further call must still report success.
  EXPECT_EQ(WEP(0), 1);
}

TEST(ToolkitLibrary, TheVMsDestructionShutsTheToolkitDownThroughTheTable) {
  const UINT windows = w16h_LiveWindows();
  JavaToolkit();
  StartDispatcher();
  ASSERT_EQ(w16h_LiveWindows(), windows + 1);
  ReleaseJavaVMResources(nullptr);
  UnloadRuntimeLibraries();
  EXPECT_EQ(JavaToolkitLibrary(), nullptr);
  EXPECT_EQ(AwtToolkit(), nullptr);
  EXPECT_FALSE(DispatcherRunning());
  EXPECT_EQ(w16h_LiveWindows(), windows);
  EXPECT_EQ(LiveEventRecords(), 0);
}
