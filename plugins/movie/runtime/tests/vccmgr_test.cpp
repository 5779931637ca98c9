// The component manager: a data-handler component of the tests registered,
// identified and read through, and the panorama component's versions.
#include "vlruntime.h"

#include "win16/kfile.h"
#include "win16/memory.h"
#include "win16/module.h"

#include <cstring>

namespace {

// The tests' data handler: serves a movie out of memory, of which only
// `g_available` bytes have "arrived"; records the selectors it is called with.
std::vector<uint8_t> g_data;
DWORD g_available = 0;
std::string g_name;
// The selectors in the order they arrive, each noted before it is answered, so the tests can
// compare whole call sequences. Tests clear it before the stretch they want to look at.
std::vector<INT16> g_calls;
bool g_refuses = false;  // answers "can use" with 0 (else does not answer it)
// Both entry points stay null until the callbacks in identify's block have been called, so the
// handler can use them only after registration.
VlImageEntry g_im = nullptr;
VlComponentEntry g_cm = nullptr;

// The dispatcher for every instance of the test component. It answers 0 for success, a negative
// runtime error for a failure, and 0x80008002 for a selector it does not serve.
DWORD handler(const VlComponentCall *call) {
  g_calls.push_back(call->selector);
  switch (call->selector) {
    // Opening calls back into the manager to store 0x1234 for this instance. Later calls should
    // then carry it in call->storage, which selector 8 checks.
    case -1: return g_cm(VL_SEL_CmSetStorage, 0, call->instance, 0x1234, 0x55);
    case -2: return 0;
    case 10:
      // The argument is a handle, so its address is asked of the image runtime first. The name is
      // copied into g_name and no longer depends on the handle.
      g_name = reinterpret_cast<const char *>(uintptr_t(g_im(VL_SEL_ImHandleAddress, call->args[0])));
      return 0;
    // Opening for reading fails unless the storage set at -1 came back, so a manager that lost it
    // could not open a movie through this handler.
    case 8: return call->storage == 0x1234 ? 0 : DWORD(-2042);
    case 9: return 0;
    case 19:
      // Leaving this selector unanswered counts as taking the name. Only an answer of 0 written to
      // the caller's WORD refuses it.
      if (!g_refuses) return 0x80008002UL;
      *reinterpret_cast<WORD *>(uintptr_t(call->args[1])) = 0;
      return 0;
    case 18: *reinterpret_cast<DWORD *>(uintptr_t(call->args[0])) = DWORD(g_data.size()); return 0;
    case 14: {
      const DWORD offset = call->args[1], size = call->args[2];
      // Testing the offset first keeps the unsigned subtraction from wrapping. With 100 bytes
      // available, a read of 20 at offset 90 copies 10, and a read at offset 100 copies none.
      const DWORD there = offset >= g_available ? 0 : std::min(size, g_available - offset);
      std::memcpy(reinterpret_cast<void *>(uintptr_t(call->args[0])), g_data.data() + offset, there);
      // A short read still leaves the bytes that were there in the buffer, but it is reported as a
      // failure.
      return there == size ? 0 : DWORD(-2046);
    }
    default: return 0x80008002UL;
  }
}

// Three four-letter codes in a row (type, subtype, maker), then flags, mask and dispatcher, packed
// so that no padding can shift the fields.
struct Record {
  char codes[12];
  DWORD flags, mask;
  VlComponentProc dispatcher;
} __attribute__((packed));
// The letters are given one by one because a twelve-letter string literal would need a thirteenth
// byte for its terminator, which C++ does not let codes[12] drop.
const Record g_record = {{'d', 'h', 'l', 'r', 'h', 'n', 'd', 'l', 'T', 'E', 'S', 'T'}, 0, 0, handler};

void takeImage(FARPROC entry) { g_im = reinterpret_cast<VlImageEntry>(entry); }
void takeManager(FARPROC entry) { g_cm = reinterpret_cast<VlComponentEntry>(entry); }

// Builds the 18-byte block that describes the component: three words at 0, the record's address at
// 6, and the callbacks for the image and manager entry points at 10 and 14. The handle goes out
// through `where`.
DWORD identify(HGLOBAL *where) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 18);
  BYTE *r = static_cast<BYTE *>(GlobalLock(block));
  const WORD words[3] = {0, 1, 1};
  const Record *record = &g_record;
  void (*image)(FARPROC) = takeImage, (*manager)(FARPROC) = takeManager;
  std::memcpy(r, words, 6);
  // The pointers are copied as four bytes each, which relies on a 32-bit build. memcpy is used
  // because offsets 6, 10 and 14 are not multiples of four.
  std::memcpy(r + 6, &record, 4);
  std::memcpy(r + 10, &image, 4);
  std::memcpy(r + 14, &manager, 4);
  GlobalUnlock(block);
  *where = block;
  return VL_FOURCC('t', 'h', 'n', 'g');
}

// The manager finds identify under this export name. The null entry ends the table.
const W16Export kHandlerExports[] = {{"THNGIDENTIFY", reinterpret_cast<FARPROC>(identify), 0}, {nullptr, nullptr, 0}};

using Components = VlRuntime;

TEST_F(Components, ADataHandlerIsIdentifiedAndMoviesAreReadThroughIt) {
  VlMovieSpec spec;
  const VlWrittenMovie w = vlw_Write(spec);
  g_data = w.bytes;
  g_available = DWORD(g_data.size());
  // The module is registered under the base name of the path used next, so no DLL has to exist on
  // disk.
  ASSERT_TRUE(w16_RegisterModule("TESTDH", kHandlerExports));
  ASSERT_EQ(cm(VL_SEL_CmRegisterFile, 0, "C:\\CORVANE\\TESTDH.DLL", 0), 0u);
  EXPECT_NE(g_im, nullptr) << "the component was given both entry points";
  EXPECT_NE(g_cm, nullptr);
  // Zero fields match anything, so asking for the type alone finds the component. Its maker is
  // TEST, so naming another maker finds none.
  VlComponentDescription want = {VL_FOURCC('d', 'h', 'l', 'r'), 0, 0, 0, 0};
  EXPECT_EQ(cm(VL_SEL_CmCountMatching, 0, &want), 1u);
  want.maker = VL_FOURCC('n', 'o', 'n', 'e');
  EXPECT_EQ(cm(VL_SEL_CmCountMatching, 0, &want), 0u);

  // no such file on disk: the handler has it
  DWORD movie = 0;
  ASSERT_EQ(open("C:\\CACHE\\M1.MOV", &movie), 0);
  EXPECT_EQ(g_name, "C:\\CACHE\\M1.MOV");
  EXPECT_EQ(im(VL_SEL_ImDuration, movie), 600u);
  // asked whether it takes the name (it does not answer: it takes it),
  // then opened with it as its data reference
  ASSERT_GE(g_calls.size(), 8u);
  // Two instances are used: one is opened, asked and closed (-1, 19, -2), and a second is opened,
  // given the name, opened for reading and asked for its size (-1, 10, 8, 18). Reading with 14
  // follows.
  EXPECT_EQ(std::vector<INT16>(g_calls.begin(), g_calls.begin() + 7), (std::vector<INT16>{-1, 19, -2, -1, 10, 8, 18}));
  EXPECT_EQ(g_calls[7], 14);

  // reads beyond what has arrived answer as the handler says
  g_available = w.offsets[3] + 10;
  // Frames last 150 units, so time 300 is frame 2 and time 450 is frame 3, of which only the first
  // 10 bytes are available.
  EXPECT_NE(im(VL_SEL_ImPictureAt, movie, DWORD(300)), 0u) << "frame 2 is there";
  EXPECT_EQ(im(VL_SEL_ImPictureAt, movie, DWORD(450)), 0u);
  // The handler's own error number reaches the caller unchanged.
  EXPECT_EQ(LONG(im(VL_SEL_ImLastError)), -2046);
  g_calls.clear();
  im(VL_SEL_ImDisposeMovie, movie);
  EXPECT_EQ(g_calls, (std::vector<INT16>{9, -2})) << "closed for reading, then closed";

  // the manager ends while a movie is still read through the handler
  g_available = DWORD(g_data.size());
  ASSERT_EQ(open("C:\\CACHE\\M2.MOV", &movie), 0);
  g_calls.clear();
  auto terminate = reinterpret_cast<void (*)()>(GetProcAddress(cmgr, "_CMgrTerminate"));
  ASSERT_NE(terminate, nullptr);
  terminate();
  EXPECT_EQ(g_calls, (std::vector<INT16>{9, -2})) << "its instance given back first";
  // The movie's number outlives the handler, but its samples can no longer be read. Disposing of
  // it must not call the closed instance again.
  EXPECT_EQ(im(VL_SEL_ImPictureAt, movie, DWORD(0)), 0u);
  EXPECT_EQ(LONG(im(VL_SEL_ImLastError)), VLERR_NO_DATA_HANDLER);
  im(VL_SEL_ImDisposeMovie, movie);
  EXPECT_EQ(g_calls.size(), 2u) << "nothing more to give back";
}

// A name the handler says it cannot use is read from its file by the
// runtime itself, shared as the caller's permission asks: 64 lets a writer
// keep the file open, no sharing named denies writing.
TEST_F(Components, AFileTheHandlerCannotUseIsReadByTheRuntimeItself) {
  const VlWrittenMovie w = vlw_Write(VlMovieSpec{});
  const std::string path = save("OWN.MOV", w.bytes);
  ASSERT_TRUE(w16_RegisterModule("TESTDH", kHandlerExports));
  ASSERT_EQ(cm(VL_SEL_CmRegisterFile, 0, "C:\\CORVANE\\TESTDH.DLL", 0), 0u);
  g_refuses = true;
  OFSTRUCT record{};
  const HFILE writer = OpenFile(path.c_str(), &record, OF_WRITE | OF_SHARE_DENY_WRITE);
  ASSERT_NE(writer, HFILE_ERROR);
  WORD ref = 0;
  EXPECT_NE(im(VL_SEL_ImOpenFile, path.c_str(), &ref, 0), 0u) << "deny-write meets the writer";
  g_calls.clear();
  ASSERT_EQ(im(VL_SEL_ImOpenFile, path.c_str(), &ref, 64), 0u);
  DWORD movie = 0;
  ASSERT_EQ(im(VL_SEL_ImMovieFromRefEx, &movie, ref), 0u);
  EXPECT_EQ(im(VL_SEL_ImDuration, movie), 600u);
  // Selectors 10, 8 and 14 are missing, which shows that the duration came from the file and not
  // through the handler.
  EXPECT_EQ(g_calls, (std::vector<INT16>{-1, 19, -2})) << "asked, then never opened for reading";
  im(VL_SEL_ImCloseFile, ref);
  im(VL_SEL_ImDisposeMovie, movie);
  _lclose(writer);
  // The flag is a global and outlasts this test, while the test above relies on selector 19 going
  // unanswered.
  g_refuses = false;
}

TEST_F(Components, ComponentFilesThatCannotBeRegistered) {
  EXPECT_EQ(LONG(cm(VL_SEL_CmRegisterFile, 0, "NOSUCH.VLK", 0)), VLERR_FILE_NOT_FOUND);
  static const W16Export none[] = {{nullptr, nullptr, 0}};
  // This module loads but exports no identify function, so registration fails with a different
  // error from that of a missing file.
  ASSERT_TRUE(w16_RegisterModule("EMPTYCMP", none));
  EXPECT_EQ(LONG(cm(VL_SEL_CmRegisterFile, 0, "EMPTYCMP.VLK", 0)), VLERR_NO_COMPONENT);
  EXPECT_EQ(GetModuleHandle("EMPTYCMP"), 0) << "given back";
  EXPECT_EQ(cm(VL_SEL_CmOpenDefault, 0, VL_FOURCC('p', 'l', 'a', 'y'), DWORD(0)), 0u);
  EXPECT_EQ(cm(1, 0), VL_UNUSED_SELECTOR);
  EXPECT_EQ(cm(VL_SEL_CmVersion, 7), VL_UNUSED_SELECTOR) << "variant 7";
}

TEST_F(Components, ThePanoramaComponentAnswersItsVersionSetting) {
  ASSERT_EQ(cm(VL_SEL_CmRegisterFile, 0, "VLVRW.VLK", 0), 0u);
  ASSERT_EQ(cm(VL_SEL_CmRegisterFile, 0, "VLVRW.VLK", 0), 0u) << "twice is once";
  VlComponentDescription pano = {VL_FOURCC('p', 'l', 'a', 'y'), VL_FOURCC('s', 't', 'n', 'a'),
                                 VL_FOURCC('p', 'e', 'l', 'm'), 0, 0};
  EXPECT_EQ(cm(VL_SEL_CmCountMatching, 0, &pano), 1u);
  const HINSTANCE vrw = LoadLibrary("VLVRW");
  auto setVersion = reinterpret_cast<void (*)(DWORD)>(GetProcAddress(vrw, "_vr_SetVersion"));
  ASSERT_NE(setVersion, nullptr);
  // The last value does not fit in 16 bits, so a version cut to a WORD would show. Each version is
  // set before the instances that must report it are opened.
  for (DWORD version : {4100u, 4099u, 0x00020000u}) {
    setVersion(version);
    for (DWORD subtype : {VL_FOURCC('S', 'T', 'p', 'n'), VL_FOURCC('s', 't', 'n', 'a')}) {
      const DWORD instance = cm(VL_SEL_CmOpenDefault, 0, VL_FOURCC('p', 'l', 'a', 'y'), subtype);
      ASSERT_NE(instance, 0u);
      EXPECT_EQ(cm(VL_SEL_CmVersion, 0, instance), version);
      VlComponentDescription d{};
      EXPECT_EQ(cm(VL_SEL_CmDescribe, 0, instance, &d), 0u);
      // The description carries the subtype the instance was opened with, for either spelling.
      EXPECT_EQ(d.subtype, subtype);
      EXPECT_EQ(cm(VL_SEL_CmClose, 0, instance), 0u);
    }
  }
  FreeLibrary(vrw);

  // a panorama movie's controller now takes the panorama actions
  VlMovieSpec spec;
  spec.ctyp = "STpn";
  DWORD movie = 0;
  ASSERT_EQ(open(save("PANO.MOV", vlw_Write(spec).bytes), &movie), 0);
  RECT rect = {0, 0, 16, 8};
  const DWORD controller = im(VL_SEL_ImNewController, movie, &rect, DWORD(0), HWND(0));
  POINT spot = {3, 4};
  // Action 4107 takes the address of a POINT, so `spot` has to live through the loop. A plain
  // movie's controller answers 4152 with VLERR_NOT_PANORAMA instead of 0.
  for (auto [action, parameter] : std::initializer_list<std::pair<WORD, DWORD>>{
           {4107, DWORD(uintptr_t(&spot))}, {4113, 2}, {4152, 0x5A0000}, {10000, 1}, {4153, 1}, {10001, 2},
           {4154, 0x3C0000}, {4159, 1}})
    EXPECT_EQ(cm(VL_SEL_CtlAction, 1, controller, action, parameter), 0u) << action;
}

}  // namespace
