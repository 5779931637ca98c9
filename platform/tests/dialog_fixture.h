// dialog_fixture.h: the dialogs of the test module DLGTEST (dialogs.res)
// under a traced owner window, with a dialog procedure whose answers a
// test sets per message and which writes down the commands it gets, a
// template writer for templates in memory, and checks that every dialog,
// block, hook and driver is gone at the end.
#ifndef PLATFORM_TESTS_DIALOG_FIXTURE_H
#define PLATFORM_TESTS_DIALOG_FIXTURE_H

#include "user_fixture.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/memory.h"
#include "win16/module.h"
#include "win16/resource.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

extern "C" const W16Resource w16dlgtest_Resources[];

// A Win16 dialog template written field by field (resource.h's layout).
class TemplateWriter {
 public:
  TemplateWriter &dialog(DWORD style, INT16 x, INT16 y, INT16 cx, INT16 cy, const char *caption,
                         BYTE count, const char *face = nullptr, WORD points = 8) {
    dword(style | (face != nullptr ? DS_SETFONT : 0));
    bytes_.push_back(count);
    for (INT16 v : {x, y, cx, cy}) word(static_cast<WORD>(v));
    text("");  // no menu
    text("");  // the dialog class
    text(caption);
    if (face != nullptr) {
      word(points);
      text(face);
    }
    return *this;
  }
  // A control of a standard class by its byte code (0x80 BUTTON ... 0x85
  // COMBOBOX), or of a class by name when `code` is 0.
  TemplateWriter &control(WORD id, DWORD style, BYTE code, const char *text_, INT16 x = 0, INT16 y = 0,
                          INT16 cx = 40, INT16 cy = 12, const char *className = "", const std::string &data = "") {
    for (INT16 v : {x, y, cx, cy}) word(static_cast<WORD>(v));
    word(id);
    dword(style | WS_CHILD | WS_VISIBLE);
    if (code != 0)
      bytes_.push_back(code);
    else
      text(className);
    text(text_);
    bytes_.push_back(static_cast<BYTE>(data.size()));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
  }
  const std::vector<BYTE> &bytes() const { return bytes_; }
  // The template in a global block of exactly its size (`cut` bytes fewer).
  HGLOBAL block(size_t cut = 0) const {
    size_t n = bytes_.size() - cut;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n != 0 ? n : 1);
    std::memcpy(GlobalLock(h), bytes_.data(), n);
    GlobalUnlock(h);
    return h;
  }

 private:
  void word(WORD w) {
    bytes_.push_back(static_cast<BYTE>(w));
    bytes_.push_back(static_cast<BYTE>(w >> 8));
  }
  void dword(DWORD d) {
    word(static_cast<WORD>(d));
    word(static_cast<WORD>(d >> 16));
  }
  void text(const char *t) { bytes_.insert(bytes_.end(), t, t + std::strlen(t) + 1); }
  std::vector<BYTE> bytes_;
};

class DialogTest : public UserTest {
 public:
  using DialogHandler = std::function<BOOL(HWND, WPARAM, LPARAM)>;

 protected:
  void SetUp() override {
    UserTest::SetUp();
    dialogSelf_ = this;
    ASSERT_TRUE(w16_RegisterModule("dlgtest", exports_));
    module = LoadLibrary("DLGTEST.DLL");
    ASSERT_GE(module, 32);
    blocks_ = w16_GlobalBlockCount();
    owner = make("owner", WS_POPUP | WS_VISIBLE, 40, 30, 500, 400);
  }
  void TearDown() override {
    w16h_SetDialogDriver(nullptr, nullptr);
    if (IsWindow(owner)) DestroyWindow(owner);
    EXPECT_EQ(w16_GlobalBlockCount(), blocks_) << "every block of the dialogs freed";
    FreeLibrary(module);
    w16_UnregisterModule("dlgtest");
    dialogSelf_ = nullptr;
    UserTest::TearDown();
  }

  // The dialog procedure of the tests: a handler set for the message
  // answers it; a button's WM_COMMAND (BN_CLICKED) is written down and,
  // unless a handler takes it, ends the dialog with its id.
  static BOOL dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogTest *t = dialogSelf_;
    if (t == nullptr) return FALSE;
    if (message == WM_COMMAND && w16_CommandNotification(lParam) == BN_CLICKED) t->commands.push_back(wParam);
    auto it = t->dialogHandlers_.find(message);
    if (it != t->dialogHandlers_.end()) return it->second(hwnd, wParam, lParam);
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && w16_CommandNotification(lParam) == BN_CLICKED && t->endOnCommand) {
      EndDialog(hwnd, static_cast<INT16>(wParam));
      return TRUE;
    }
    return FALSE;
  }
  void onDialog(UINT message, DialogHandler handler) { dialogHandlers_[message] = std::move(handler); }

  INT16 run(const char *name, LPARAM param = 0) { return DialogBoxParam(module, name, owner, dialogProc, param); }
  HWND modeless(const char *name, LPARAM param = 0) {
    return CreateDialogParam(module, name, owner, dialogProc, param);
  }

  // Hands every ready message to IsDialogMessage of a modeless dialog, as
  // a program's loop does; the number handled.
  int pumpDialog(HWND dialog) {
    int n = 0;
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      ++n;
      if (!IsDialogMessage(dialog, &m)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    }
    return n;
  }

  static std::string classOf(HWND h) {
    char cls[32] = "";
    GetClassName(h, cls, sizeof cls);
    return cls;
  }
  static std::string itemText(HWND dialog, INT16 id) {
    char buffer[256] = "";
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
  }
  static std::string state(HWND h) {
    char line[256] = "";
    w16h_ControlState(h, line, sizeof line);
    return line;
  }

  HINSTANCE module = 0;
  HWND owner = 0;
  bool endOnCommand = true;
  std::vector<WPARAM> commands;

 private:
  static inline DialogTest *dialogSelf_ = nullptr;
  const W16Export exports_[2] = {
      {"w16_Resources", reinterpret_cast<FARPROC>(const_cast<W16Resource *>(w16dlgtest_Resources))},
      {nullptr, nullptr}};
  std::map<UINT, DialogHandler> dialogHandlers_;
  DWORD blocks_ = 0;
};

#endif
