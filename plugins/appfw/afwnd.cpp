// afwnd.cpp: CWnd, the handle map, the framework's window procedure and
// the message-map walk.
//
// The maps are per library (this is a static library linked into each
// plug-in), so two plug-ins never see each other's objects.  `g_current` is
// the message being dispatched, for Default(); it is kept across nested
// dispatches, and the temporary objects go when the outermost one ends.
#include "appfw/afwnd.h"

#include "win16/input.h"

#include <map>
#include <memory>

const char *const af_WndClass = "AfWnd";

namespace {

struct CurrentMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

std::map<HWND, CWnd *> g_permanent;
std::map<HWND, std::unique_ptr<CWnd>> g_temporary;
CurrentMessage g_current{};
int g_depth = 0;
// The object Create is making, attached at the window's first message.
CWnd *g_creating = nullptr;

void registerClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASS wc{};
  wc.lpfnWndProc = af_WndProc;
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = af_WndClass;
  registered = RegisterClass(&wc) != 0;
}

// A temporary object never takes messages through a map: it stands for a
// window only as long as a message is being handled.
class TemporaryWnd final : public CWnd {
 public:
  explicit TemporaryWnd(HWND hwnd) { m_hWnd = hwnd; }
  ~TemporaryWnd() override { m_hWnd = 0; }
};

bool isCommand(UINT message, LPARAM lParam) {
  // Menus and accelerators: the notification word 0 or 1.
  return message == WM_COMMAND && HIWORD(lParam) <= 1;
}

}  // namespace

const AF_MSGMAP_ENTRY CWnd_entries[] = {{0, 0, 0, nullptr}};
const AF_MSGMAP CWnd::messageMap = {nullptr, CWnd_entries, 0};

CWnd::~CWnd() {
  if (m_hWnd != 0 && FromHandlePermanent(m_hWnd) == this) DestroyWindow();
}

// ---- The handle map ----

CWnd *CWnd::FromHandlePermanent(HWND hwnd) {
  auto it = g_permanent.find(hwnd);
  return it != g_permanent.end() ? it->second : nullptr;
}

CWnd *CWnd::FromHandle(HWND hwnd) {
  if (hwnd == 0) return nullptr;
  if (CWnd *w = FromHandlePermanent(hwnd)) return w;
  std::unique_ptr<CWnd> &slot = g_temporary[hwnd];
  if (!slot) slot = std::make_unique<TemporaryWnd>(hwnd);
  return slot.get();
}

void CWnd::DeleteTempMap() { g_temporary.clear(); }

BOOL CWnd::Attach(HWND hwnd) {
  if (hwnd == 0 || m_hWnd != 0 || FromHandlePermanent(hwnd) != nullptr) return FALSE;
  g_permanent[hwnd] = this;
  g_temporary.erase(hwnd);
  m_hWnd = hwnd;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (hwnd != 0 && FromHandlePermanent(hwnd) == this) g_permanent.erase(hwnd);
  m_hWnd = 0;
  return hwnd;
}

// ---- Making and taking over windows ----

BOOL CWnd::Create(const char *className, const char *windowName, DWORD style, const RECT &rect, CWnd *parent,
                  UINT id) {
  if (m_hWnd != 0) return FALSE;
  if (className == nullptr) {
    registerClass();
    className = af_WndClass;
  }
  CWnd *outer = g_creating;
  g_creating = this;
  HWND hwnd = CreateWindow(className, windowName, style, rect.left, rect.top, static_cast<INT16>(rect.right - rect.left),
                           static_cast<INT16>(rect.bottom - rect.top), parent != nullptr ? parent->m_hWnd : 0,
                           static_cast<HMENU>(id), 0, nullptr);
  g_creating = outer;
  if (hwnd == 0) return FALSE;
  // A window of another class has not met the framework yet.
  if (m_hWnd == 0 && !SubclassWindow(hwnd)) {
    ::DestroyWindow(hwnd);
    return FALSE;
  }
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == 0) return FALSE;
  HWND hwnd = m_hWnd;
  BOOL done = ::DestroyWindow(hwnd);
  // A window whose procedure is not the framework's never sent us its
  // WM_NCDESTROY.
  if (m_hWnd == hwnd) Detach();
  return done;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!IsWindow(hwnd) || !Attach(hwnd)) return FALSE;
  WNDPROC old = reinterpret_cast<WNDPROC>(SetWindowLong(hwnd, GWL_WNDPROC, reinterpret_cast<LONG>(af_WndProc)));
  // A window of the framework's own class keeps the system's default.
  if (old != af_WndProc) *GetSuperWndProcAddr() = old;
  return TRUE;
}

HWND CWnd::UnsubclassWindow() {
  WNDPROC *super = GetSuperWndProcAddr();
  if (m_hWnd != 0 && *super != nullptr) {
    SetWindowLong(m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG>(*super));
    *super = nullptr;
  }
  return Detach();
}

// ---- Messages ----

WNDPROC *CWnd::GetSuperWndProcAddr() { return &m_pfnSuper; }

const AF_MSGMAP *CWnd::GetMessageMap() const { return &messageMap; }

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
  const bool command = isCommand(message, lParam);
  for (const AF_MSGMAP *map = GetMessageMap(); map != nullptr; map = map->base) {
    for (size_t i = 0; i < map->count; ++i) {
      const AF_MSGMAP_ENTRY &e = map->entries[i];
      if (e.message != message) continue;
      if (message == WM_COMMAND && (!command || wParam < e.firstId || wParam > e.lastId)) continue;
      *result = e.call(*this, message, wParam, lParam);
      return TRUE;
    }
  }
  return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC super = *GetSuperWndProcAddr();
  if (super != nullptr) return CallWindowProc(super, m_hWnd, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() { return DefWindowProc(g_current.message, g_current.wParam, g_current.lParam); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}

LRESULT af_WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd *w = CWnd::FromHandlePermanent(hwnd);
  if (w == nullptr && g_creating != nullptr && g_creating->m_hWnd == 0) {
    w = g_creating;
    w->Attach(hwnd);
  }
  if (w == nullptr) return ::DefWindowProc(hwnd, message, wParam, lParam);
  const CurrentMessage outer = g_current;
  g_current = {message, wParam, lParam};
  ++g_depth;
  LRESULT result = w->WindowProc(message, wParam, lParam);
  if (message == WM_NCDESTROY && w->m_hWnd == hwnd) {
    w->UnsubclassWindow();
    w->PostNcDestroy();
  }
  g_current = outer;
  if (--g_depth == 0) CWnd::DeleteTempMap();
  return result;
}
