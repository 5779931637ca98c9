// optframe.cpp: the preference frame: the set-up of categories and pages,
// the page site, the frame dialog (tree, layout, title band, page switch,
// OK, Cancel, Help), its modal loop and its keyboard step.
//
// Every frame-side record is a zero-filled block of the local heap; an
// array of records carries its element count in front of the first
// element.  The site lives exactly as long as some page holds it.  The
// shown page is m_pCurPage, and the tree's selection is always its item
// once the first page is shown: a refused switch selects it again.
#include "optsheet/optframe.h"

#include "optsheet/cvtree.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/gdi.h"
#include "win16/gdidraw.h"
#include "win16/gdifont.h"
#include "win16/hook.h"
#include "win16/input.h"
#include "win16/keyboard.h"
#include "win16/localheap.h"
#include "win16/paint.h"
#include "win16/resource.h"

#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// Runs a modal preference dialog over pages that COM category objects supply.
// CV_CREATEPROPERTYFRAME builds the records under a frame on its own stack, hands all pages one
// shared site, runs the dialog and takes the records down again. Tree items carry pointers to page
// records, so a selection notice leads through onSelChanged to switchTo, which changes the shown
// page. Keys go through keyboardStep, which divides them between the shown page and the frame. The
// record arrays must not move while the dialog lives, because the tree and m_pCurPage point into
// them.
HINSTANCE g_instance = 0;

constexpr INT16 kBandMargin = 7;

struct CPropertyFrame;
struct CPropertyCategory;

// One page of a category. The zero fill matters: page stays null for a null entry from GetPages,
// and the texts stay null when takePageInfo fails, so fillTree and destroyRecords test for both.
struct CPropertyPage {
  CPropertyCategory *m_pCategory;  // its first field is the object array SetObjects takes
  IPropertyPage *page;             // one reference held
  INT16 cx, cy;                    // the page's size in pixels
  char *title, *description, *helpFile;  // task-allocator copies
  HTREEITEM item;
};

// A category and its counted page array. The interface pointer must stay the first field, since
// objectsOf passes its address as an array of one IUnknown pointer.
struct CPropertyCategory {
  IPreferenceCategory *category;  // one reference held
  DWORD pageCount;
  CPropertyPage *pages;
  HLOCAL pagesBlock;
};

// The one site that all pages of a frame share. It is counted by reference and frees its own block
// at zero; m_pFrame is a plain pointer to the frame on CV_CREATEPROPERTYFRAME's stack and owns
// nothing.
struct CPropertyPageSite : IPropertyPageSite {
  HLOCAL self;
  CPropertyFrame *m_pFrame;
  ULONG references;

  HRESULT QueryInterface(const IID &iid, void **out) override;
  ULONG AddRef() override { return ++references; }
  ULONG Release() override;
  HRESULT OnStatusChange(DWORD) override { return S_OK; }
  HRESULT GetLocaleID(DWORD *) override { return E_NOTIMPL; }
  HRESULT GetPageContainer(IUnknown **) override { return E_NOTIMPL; }
  HRESULT TranslateAccelerator(MSG *message) override;
};

// The state of one run of the dialog, reached from the window through DWL_USER. A zeroed record is
// a valid start: destroyRecords skips null handles and arrays, so it can follow a set-up that
// stopped halfway.
struct CPropertyFrame {
  HWND m_hdlg;
  HWND owner;
  INT16 x, y;           // kept, not used: the template places the frame
  const char *caption;  // kept, not used: the template names it
  DWORD initialCategory;
  DWORD categoryCount;
  CPropertyCategory *categories;
  HLOCAL categoriesBlock;
  // Null until the first successful switchTo, then a pointer into a category's page array.
  CPropertyPage *m_pCurPage;
  BOOL running;
  // 1 after OK, 0 after Cancel; modalLoop returns it once running is FALSE.
  INT16 result;
  // Where pages are placed, in the frame's client coordinates; layOut must fill it before any page
  // is activated.
  RECT pageRect;
  HFONT m_hBoldFont;
  void *m_lpGradient;  // the title band's gradient: none in this system
  HBRUSH bandBrush;    // 0: the stock gray brush
  OPTHELPPROC help;
};

// ---- The task allocator ----

void *taskAlloc(DWORD size) {
  IMalloc *malloc = nullptr;
  if (CoGetMalloc(MEMCTX_TASK, &malloc) != S_OK) return nullptr;
  void *block = malloc->Alloc(size);
  malloc->Release();
  return block;
}

// Accepts null, so callers can pass optional texts without a test.
void taskFree(void *block) {
  if (block == nullptr) return;
  IMalloc *malloc = nullptr;
  if (CoGetMalloc(MEMCTX_TASK, &malloc) != S_OK) return;
  malloc->Free(block);
  malloc->Release();
}

// A task-allocator copy of the text; null for no text or no room.
char *copyText(const char *text) {
  if (text == nullptr) return nullptr;
  size_t n = std::strlen(text) + 1;
  auto *copy = static_cast<char *>(taskAlloc(static_cast<DWORD>(n)));
  if (copy != nullptr) std::memcpy(copy, text, n);
  return copy;
}

// ---- Counted arrays of the local heap ----

// The count word heads the block; the elements follow at their alignment.
template <typename T>
constexpr UINT arrayOffset() {
  // Rounds the size of the count word up to the element's alignment. With a 2-byte WORD and an
  // alignment of 4 this gives (2 + 3) / 4 * 4 = 4; with an alignment of 8 it gives 8.
  return static_cast<UINT>((sizeof(WORD) + alignof(T) - 1) / alignof(T) * alignof(T));
}

// Returns the first element and stores the handle in block, which freeArray needs later. A count
// of zero still yields a block and a non-null pointer, so a null result means failure; block is
// then 0.
template <typename T>
T *newArray(DWORD count, HLOCAL *block) {
  *block = 0;
  // The count must fit the WORD in front of the elements.
  if (count > 0xFFFF || arrayOffset<T>() + count * sizeof(T) > 0xFFFFFFu) return nullptr;
  HLOCAL h = LocalAlloc(LPTR, static_cast<UINT>(arrayOffset<T>() + count * sizeof(T)));
  if (h == 0) return nullptr;
  // The block stays locked until freeArray, which keeps the pointers into it valid.
  auto *bytes = static_cast<BYTE *>(LocalLock(h));
  *reinterpret_cast<WORD *>(bytes) = static_cast<WORD>(count);
  *block = h;
  return reinterpret_cast<T *>(bytes + arrayOffset<T>());
}

void freeArray(HLOCAL block) {
  if (block == 0) return;
  LocalUnlock(block);
  LocalFree(block);
}

// ---- The page site ----

CPropertyPageSite *newSite(CPropertyFrame *frame) {
  HLOCAL h = LocalAlloc(LPTR, sizeof(CPropertyPageSite));
  if (h == 0) return nullptr;
  // Placement new is needed although the block is already zeroed: the constructor sets up the
  // virtual function table that pages call through.
  auto *site = new (LocalLock(h)) CPropertyPageSite();
  site->self = h;
  site->m_pFrame = frame;
  // This first reference belongs to the creator, who gives it up once the pages have taken theirs.
  site->references = 1;
  return site;
}

HRESULT CPropertyPageSite::QueryInterface(const IID &iid, void **out) {
  if (out == nullptr) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IPropertyPageSite)) {
    *out = static_cast<IPropertyPageSite *>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG CPropertyPageSite::Release() {
  ULONG left = --references;
  if (left == 0) {
    // The handle lies inside the object, so it is copied out before the destructor runs and the
    // block goes.
    HLOCAL h = self;
    this->~CPropertyPageSite();
    LocalUnlock(h);
    LocalFree(h);
  }
  return left;
}

// Lets a page hand a key back to the frame's dialog handling. IsDialogMessage's yes or no becomes
// S_OK or S_FALSE, the form keyboardStep tests for.
HRESULT CPropertyPageSite::TranslateAccelerator(MSG *message) {
  DLG_ASSERT(m_pFrame != nullptr);
  if (m_pFrame == nullptr || message == nullptr) return S_FALSE;
  return IsDialogMessage(m_pFrame->m_hdlg, message) ? S_OK : S_FALSE;
}

// ---- Set-up and destruction of the records ----

void freePageTexts(CPropertyPage *p) {
  taskFree(p->title);
  taskFree(p->description);
  taskFree(p->helpFile);
  // Cleared so that destroyRecords can call this again after takePageInfo has already freed the
  // texts.
  p->title = p->description = p->helpFile = nullptr;
}

// The page's size and texts; the page's own copies are freed.
HRESULT takePageInfo(CPropertyPage *p) {
  PROPPAGEINFO info{};
  info.cb = sizeof(PROPPAGEINFO);
  HRESULT r = p->page->GetPageInfo(&info);
  if (SUCCEEDED(r)) {
    p->cx = info.size.cx;
    p->cy = info.size.cy;
    // A title is required; the description and the help file may be null and are then left null in
    // the record.
    if (info.pszTitle == nullptr) {
      r = E_UNEXPECTED;
    } else {
      p->title = copyText(info.pszTitle);
      p->description = copyText(info.pszDocString);
      p->helpFile = copyText(info.pszHelpFile);
      if (p->title == nullptr || (info.pszDocString != nullptr && p->description == nullptr) ||
          (info.pszHelpFile != nullptr && p->helpFile == nullptr)) {
        // Either all the texts that the page supplied are copied or none is kept.
        freePageTexts(p);
        r = E_OUTOFMEMORY;
      }
    }
  }
  // Freed on failure too; info starts zeroed, so texts the page did not fill in are null and
  // skipped.
  taskFree(info.pszTitle);
  taskFree(info.pszDocString);
  taskFree(info.pszHelpFile);
  return r;
}

// The pages of one category; the result of its last page.
HRESULT setUpCategory(CPropertyCategory *c, IPropertyPageSite *site) {
  CAPAGES pages{0, nullptr};
  HRESULT r = c->category->GetPages(&pages);
  if (FAILED(r)) return r;
  c->pages = newArray<CPropertyPage>(pages.cElems, &c->pagesBlock);
  if (c->pages == nullptr && pages.cElems > 0) {
    // The references that came with the array are ours to release, even when no record can hold
    // them.
    for (ULONG i = 0; i < pages.cElems; i++)
      if (pages.pElems[i] != nullptr) pages.pElems[i]->Release();
    taskFree(pages.pElems);
    return E_OUTOFMEMORY;
  }
  // Set only once the array exists, because destroyRecords walks pages up to this count.
  c->pageCount = pages.cElems;
  for (ULONG i = 0; i < pages.cElems; i++) {
    CPropertyPage *p = &c->pages[i];
    p->m_pCategory = c;
    IPropertyPage *page = pages.pElems[i];
    if (page == nullptr) {
      // The loop goes on past a null entry so that the references of the later pages are still
      // taken over and released.
      r = E_POINTER;
      continue;
    }
    p->page = page;
    // The record takes its own reference here; the one that came from GetPages is released at the
    // end of the step.
    page->AddRef();
    page->SetPageSite(site);
    r = takePageInfo(p);
    page->Release();
  }
  taskFree(pages.pElems);
  return r;
}

// Undoes setUp, complete or partial. Each page is told to drop the site before it is released,
// since the site points at a frame that ends with its caller.
void destroyRecords(CPropertyFrame *f) {
  if (f->m_hBoldFont != 0) DeleteObject(f->m_hBoldFont);
  // The brush here is one made by bandBrushFor; the stock gray brush is picked at painting time
  // and not stored, so it is not deleted.
  if (f->bandBrush != 0) DeleteObject(f->bandBrush);
  f->m_hBoldFont = 0;
  f->bandBrush = 0;
  for (DWORD i = 0; f->categories != nullptr && i < f->categoryCount; i++) {
    CPropertyCategory *c = &f->categories[i];
    for (DWORD j = 0; j < c->pageCount; j++) {
      CPropertyPage *p = &c->pages[j];
      if (p->page != nullptr) {
        p->page->SetPageSite(nullptr);
        p->page->Release();
      }
      freePageTexts(p);
    }
    freeArray(c->pagesBlock);
    if (c->category != nullptr) c->category->Release();
  }
  freeArray(f->categoriesBlock);
  f->categories = nullptr;
}

// Stops at the first category that fails and leaves the rest zeroed. The caller runs
// destroyRecords either way, so nothing is undone here.
HRESULT setUp(CPropertyFrame *f, IPreferenceCategory **categories, CPropertyPageSite *site) {
  f->categories = newArray<CPropertyCategory>(f->categoryCount, &f->categoriesBlock);
  if (f->categories == nullptr) return E_OUTOFMEMORY;
  for (DWORD i = 0; i < f->categoryCount; i++) {
    CPropertyCategory *c = &f->categories[i];
    c->category = categories[i];
    if (c->category == nullptr) return E_POINTER;
    // The caller keeps its own reference to the category; this one is released by destroyRecords.
    c->category->AddRef();
    HRESULT r = setUpCategory(c, site);
    if (FAILED(r)) return r;
  }
  return S_OK;
}

// ---- The frame dialog ----

CPropertyFrame *frameOf(HWND hdlg) {
  // GetWindowLong returns a signed value. Going through DWORD stops sign extension where pointers
  // are wider: 0x80001000 stays 0x80001000 instead of gaining leading F digits. The pointer itself
  // must fit in 32 bits.
  return reinterpret_cast<CPropertyFrame *>(static_cast<uintptr_t>(static_cast<DWORD>(GetWindowLong(hdlg, DWL_USER))));
}

// Null for an index out of range or a category without pages; onInitDialog then selects nothing.
CPropertyPage *firstPage(CPropertyFrame *f, DWORD category) {
  if (category >= f->categoryCount || f->categories[category].pageCount == 0) return nullptr;
  return &f->categories[category].pages[0];
}

// The control's rectangle in the frame's client coordinates.
RECT childRect(HWND hdlg, INT16 id) {
  RECT r{};
  GetWindowRect(GetDlgItem(hdlg, id), &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  // GetWindowRect answers in screen coordinates, while layout and painting work in the frame's
  // client area.
  MapWindowPoints(0, hdlg, corners, 2);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// A category has no item of its own: its first page is the root item and the other pages hang
// below it. With three pages, page 0 goes under TVI_ROOT and pages 1 and 2 under page 0's item.
void fillTree(CPropertyFrame *f) {
  HWND tree = GetDlgItem(f->m_hdlg, OPTSHEET_TREE_ID);
  for (DWORD i = 0; i < f->categoryCount; i++) {
    CPropertyCategory *c = &f->categories[i];
    for (DWORD j = 0; j < c->pageCount; j++) {
      CPropertyPage *p = &c->pages[j];
      TV_INSERTSTRUCT insert{};
      // Relies on page 0 having been inserted first, since its handle is the parent of the others.
      insert.hParent = j == 0 ? TVI_ROOT : c->pages[0].item;
      insert.hInsertAfter = TVI_LAST;
      insert.item.mask = 0x45;
      insert.item.pszText = p->title != nullptr ? p->title : const_cast<char *>("");  // a page that failed
      // The record's address travels with the item and comes back in itemNew.lParam, where
      // onSelChanged reads it.
      insert.item.lParam = static_cast<LPARAM>(reinterpret_cast<uintptr_t>(p));
      insert.item.cChildren = j == 0 && c->pageCount > 1 ? 1 : 0;
      p->item = static_cast<HTREEITEM>(
          SendMessage(tree, TVM_INSERTITEM, 0, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&insert))));
    }
  }
}

void moveBy(HWND window, INT16 dx, INT16 dy, HWND hdlg) {
  RECT r{};
  GetWindowRect(window, &r);
  POINT corner{r.left, r.top};
  // SetWindowPos takes a child's position relative to its parent's client area, not to the screen.
  ScreenToClient(hdlg, &corner);
  SetWindowPos(window, 0, static_cast<INT16>(corner.x + dx), static_cast<INT16>(corner.y + dy), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Works on outer sizes, so the borders stay as they are and the client area changes by the same dx
// and dy.
void growBy(HWND window, INT16 dx, INT16 dy) {
  RECT r{};
  GetWindowRect(window, &r);
  SetWindowPos(window, 0, 0, 0, static_cast<INT16>(r.right - r.left + dx), static_cast<INT16>(r.bottom - r.top + dy),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Grows the frame to the largest page width and height.
void layOut(CPropertyFrame *f) {
  INT16 width = 0, height = 0;
  for (DWORD i = 0; i < f->categoryCount; i++)
    for (DWORD j = 0; j < f->categories[i].pageCount; j++) {
      const CPropertyPage &p = f->categories[i].pages[j];
      if (p.cx > width) width = p.cx;
      if (p.cy > height) height = p.cy;
    }
  HWND hdlg = f->m_hdlg;
  RECT tree = childRect(hdlg, OPTSHEET_TREE_ID), band = childRect(hdlg, OPTSHEET_BAND_ID), client{};
  GetClientRect(hdlg, &client);
  // Makes the new client edge meet the page area's right edge. With tree.right 150, client.right
  // 200 and width 300, dx is 251: the client then ends at 451 and the page area runs from 151 to
  // 451. A negative result narrows the frame.
  auto dx = static_cast<INT16>(tree.right - client.right + width + 1);
  // Chosen so that the tree's new bottom, tree.bottom + dy, equals band.bottom + height, the
  // bottom of the page area.
  auto dy = static_cast<INT16>(band.bottom - tree.bottom + height);
  growBy(hdlg, dx, dy);
  growBy(GetDlgItem(hdlg, OPTSHEET_BAND_ID), dx, 0);
  growBy(GetDlgItem(hdlg, OPTSHEET_TREE_ID), 0, dy);
  for (INT16 id : {static_cast<INT16>(IDOK), static_cast<INT16>(IDCANCEL), static_cast<INT16>(OPTSHEET_HELP_ID)})
    moveBy(GetDlgItem(hdlg, id), dx, dy, hdlg);
  // Uses the rectangles read before the resizing; the tree's right edge and the band's bottom edge
  // do not move, so they still hold.
  f->pageRect.left = static_cast<INT16>(tree.right + 1);
  f->pageRect.top = band.bottom;
  f->pageRect.right = static_cast<INT16>(f->pageRect.left + width);
  f->pageRect.bottom = static_cast<INT16>(f->pageRect.top + height);
}

HBRUSH bandBrushFor(HWND hdlg) {
  HDC hdc = GetDC(hdlg);
  INT16 bits = GetDeviceCaps(hdc, BITSPIXEL);
  ReleaseDC(hdlg, hdc);
  if (bits == 8) return CreateSolidBrush(PALETTERGB(160, 160, 164));
  if (bits > 8) return CreateSolidBrush(RGB(160, 160, 160));
  // Below 8 bits per pixel no brush is made, and paintBand falls back to the stock gray one.
  return 0;
}

HFONT boldCopy(HWND hdlg) {
  auto font = static_cast<HFONT>(SendMessage(hdlg, WM_GETFONT, 0, 0));
  LOGFONT lf{};
  // A window that answers WM_GETFONT with 0 uses the system font, so that font's description
  // serves as the base.
  if (font == 0 || GetObject(font, sizeof lf, &lf) == 0) GetObject(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
  lf.lfWeight = FW_BOLD;
  return CreateFontIndirect(&lf);
}

// Fills the whole band first, which wipes the previous page's text, then draws the title in bold
// at the left and the description at the right. Before the first page is shown the band is plain.
void paintBand(CPropertyFrame *f, HDC hdc) {
  RECT band = childRect(f->m_hdlg, OPTSHEET_BAND_ID);
  FillRect(hdc, &band, f->bandBrush != 0 ? f->bandBrush : static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  if (f->m_pCurPage == nullptr) return;
  RECT text{static_cast<INT16>(band.left + kBandMargin), band.top, static_cast<INT16>(band.right - kBandMargin),
            band.bottom};
  INT16 mode = SetBkMode(hdc, TRANSPARENT);
  constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  HGDIOBJ old = SelectObject(hdc, f->m_hBoldFont);
  DrawText(hdc, f->m_pCurPage->title, -1, &text, kLine | DT_LEFT);
  SelectObject(hdc, static_cast<HGDIOBJ>(SendMessage(f->m_hdlg, WM_GETFONT, 0, 0)));
  if (f->m_pCurPage->description != nullptr) DrawText(hdc, f->m_pCurPage->description, -1, &text, kLine | DT_RIGHT);
  // The original font goes back in so that the bold font is not selected in a device context when
  // destroyRecords deletes it.
  SelectObject(hdc, old);
  SetBkMode(hdc, mode);
}

void repaintBand(CPropertyFrame *f) {
  HDC hdc = GetDC(f->m_hdlg);
  paintBand(f, hdc);
  ReleaseDC(f->m_hdlg, hdc);
}

IUnknown **objectsOf(CPropertyPage *p) { return reinterpret_cast<IUnknown **>(&p->m_pCategory->category); }

// The switch to the page of a newly selected item; false when the shown
// page stays.
bool switchTo(CPropertyFrame *f, CPropertyPage *next) {
  CPropertyPage *old = f->m_pCurPage;
  // A page already shown needs no validation or activation.
  if (next == old) return true;
  if (next == nullptr || next->page == nullptr) return false;
  if (old != nullptr) {
    IPreferencePage *pref = nullptr;
    // The shown page can be left only if it offers IPreferencePage and its ValidatePage answers
    // S_OK; S_FALSE refuses the switch just as an error does.
    HRESULT valid = old->page->QueryInterface(IID_IPreferencePage, reinterpret_cast<void **>(&pref));
    if (valid == S_OK) {
      valid = pref->ValidatePage(next->page);
      pref->Release();
    }
    if (valid != S_OK) return false;
  }
  HRESULT r = next->page->SetObjects(1, objectsOf(next));
  DLG_ASSERT(SUCCEEDED(r));
  // The new page is activated before the old one is put away, so a failure here leaves the old
  // page shown and untouched.
  r = next->page->Activate(f->m_hdlg, &f->pageRect, TRUE);
  if (FAILED(r)) {
    next->page->SetObjects(0, nullptr);
    return false;
  }
  if (old != nullptr) {
    // A page that is not shown holds no objects; applyAll counts on this and lends them again for
    // the time of an Apply.
    r = old->page->SetObjects(0, nullptr);
    DLG_ASSERT(SUCCEEDED(r));
    r = old->page->Deactivate();
    DLG_ASSERT(SUCCEEDED(r));
  }
  // Set before the repaint, because paintBand takes its texts from the current page.
  f->m_pCurPage = next;
  repaintBand(f);
  return true;
}

void onSelChanged(CPropertyFrame *f, const NM_TREEVIEW *nm) {
  auto *next = reinterpret_cast<CPropertyPage *>(static_cast<uintptr_t>(static_cast<DWORD>(nm->itemNew.lParam)));
  // Also ends the notice that comes from selecting the shown page's item again after a refused
  // switch.
  if (next == f->m_pCurPage) return;
  if (f->m_pCurPage != nullptr) {
    auto *old = reinterpret_cast<CPropertyPage *>(static_cast<uintptr_t>(static_cast<DWORD>(nm->itemOld.lParam)));
    DLG_ASSERT(old == f->m_pCurPage);
  }
  if (!switchTo(f, next) && f->m_pCurPage != nullptr)
    // The tree has moved its selection already: back to the shown page,
    // whose selection changes nothing more.
    SendDlgItemMessage(f->m_hdlg, OPTSHEET_TREE_ID, TVM_SELECTITEM, TVGN_CARET,
                       static_cast<LPARAM>(f->m_pCurPage->item));
}

// Applies every dirty page, shown or not; only S_OK from IsPageDirty counts as dirty. A hidden
// page is given its category just around the Apply, while the shown page already has it.
void applyAll(CPropertyFrame *f) {
  for (DWORD i = 0; i < f->categoryCount; i++)
    for (DWORD j = 0; j < f->categories[i].pageCount; j++) {
      CPropertyPage *p = &f->categories[i].pages[j];
      if (p->page == nullptr || p->page->IsPageDirty() != S_OK) continue;
      if (p == f->m_pCurPage) {
        p->page->Apply();
        continue;
      }
      p->page->SetObjects(1, objectsOf(p));
      p->page->Apply();
      p->page->SetObjects(0, nullptr);
    }
}

BOOL onCommand(CPropertyFrame *f, UINT id) {
  switch (id) {
    case IDOK:
      f->result = 1;
      f->running = FALSE;
      // Runs inside the command message, so the pages are applied while the frame and the shown
      // page's window still exist; the loop notices running afterwards.
      applyAll(f);
      return TRUE;
    case IDCANCEL:
      f->result = 0;
      f->running = FALSE;
      return TRUE;
    case OPTSHEET_HELP_ID:
      if (f->help != nullptr && f->m_pCurPage != nullptr && f->m_pCurPage->helpFile != nullptr)
        f->help(f->m_pCurPage->helpFile);
      return TRUE;
    default: return FALSE;
  }
}

// Finds the shown page's window as the frame's first child of the dialog class, or 0 if there is
// none.
HWND pageWindow(HWND hdlg) {
  for (HWND w = GetWindow(hdlg, GW_CHILD); w != 0; w = GetWindow(w, GW_HWNDNEXT)) {
    char cls[16] = "";
    GetClassName(w, cls, sizeof cls);
    if (std::strcmp(cls, WC_DIALOG) == 0) return w;
  }
  return 0;
}

// The order matters. The window must carry the frame pointer before notices arrive, the tree needs
// its items, and pageRect and the brush must be ready before the initial selection, which
// activates a page and paints the band.
BOOL onInitDialog(HWND hdlg, CPropertyFrame *f) {
  SetWindowLong(hdlg, DWL_USER, static_cast<LONG>(reinterpret_cast<uintptr_t>(f)));
  f->m_hdlg = hdlg;
  f->m_hBoldFont = boldCopy(hdlg);
  fillTree(f);
  layOut(f);
  f->bandBrush = bandBrushFor(hdlg);
  HWND tree = GetDlgItem(hdlg, OPTSHEET_TREE_ID);
  if (CPropertyPage *first = firstPage(f, 0)) SendMessage(tree, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(first->item));
  if (CPropertyPage *initial = firstPage(f, f->initialCategory)) {
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(initial->item));
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(initial->item));
  }
  HWND page = pageWindow(hdlg);
  DLG_ASSERT(page != 0);
  if (page != 0) SetFocus(page);
  // FALSE tells the dialog manager to leave the focus where it was just put.
  return FALSE;
}

BOOL frameDialogProc(HWND hdlg, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG)
    return onInitDialog(hdlg, reinterpret_cast<CPropertyFrame *>(static_cast<uintptr_t>(static_cast<DWORD>(lParam))));
  CPropertyFrame *f = frameOf(hdlg);
  // Messages that arrive before WM_INITDIALOG has stored the pointer get the default handling.
  if (f == nullptr) return FALSE;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hdlg, &ps);
      paintBand(f, hdc);
      EndPaint(hdlg, &ps);
      return TRUE;
    }
    case WM_NOTIFY: {
      auto *hdr = reinterpret_cast<const NMHDR *>(static_cast<uintptr_t>(static_cast<DWORD>(lParam)));
      if (hdr != nullptr && hdr->idFrom == OPTSHEET_TREE_ID && static_cast<UINT>(hdr->code) == static_cast<UINT>(TVN_SELCHANGED))
        onSelChanged(f, reinterpret_cast<const NM_TREEVIEW *>(hdr));
      return TRUE;
    }
    case WM_COMMAND: return onCommand(f, LOWORD(wParam));
    default: return FALSE;
  }
}

// ---- The keyboard step ----

bool isPushButton(HWND w) {
  return w != 0 && (SendMessage(w, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Every default push button of the dialog and of its dialog children,
// recursively, back to a plain push button.
void clearDefaults(HWND dialog) {
  for (HWND w = GetWindow(dialog, GW_CHILD); w != 0; w = GetWindow(w, GW_HWNDNEXT)) {
    if ((SendMessage(w, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0) SendMessage(w, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    char cls[16] = "";
    GetClassName(w, cls, sizeof cls);
    if (std::strcmp(cls, WC_DIALOG) == 0) clearDefaults(w);
  }
}

// Keeps a single default button as the focus moves. When focus goes from Cancel to a text field,
// all defaults are cleared and OK becomes the default if it is enabled; when it goes to another
// push button, that button does. A move between two other controls changes nothing.
void moveDefault(HWND hdlg, HWND before, HWND after) {
  if (!isPushButton(before) && !isPushButton(after)) return;
  clearDefaults(hdlg);
  HWND button = isPushButton(after) ? after : GetDlgItem(hdlg, IDOK);
  if (button != 0 && (button == after || IsWindowEnabled(button))) SendMessage(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

bool within(HWND w, HWND ancestor) { return w != 0 && ancestor != 0 && (w == ancestor || IsChild(ancestor, w)); }

// GetKeyState returns a negative value while a key is down.
bool noModifiers() { return GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0; }

// Offers a message to the page or the frame's dialog handling, and returns FALSE when the loop
// should translate and dispatch it. Messages for windows outside the frame are left alone.
BOOL keyboardStep(CPropertyFrame *f, MSG *m) {
  HWND hdlg = f->m_hdlg;
  if (!within(m->hwnd, hdlg)) return FALSE;
  // Bit 30 of lParam is set when the key was already down, so holding F1 asks for help once.
  if (m->message == WM_KEYDOWN && m->wParam == VK_F1 && (m->lParam & 0x40000000L) == 0 && noModifiers()) {
    SendMessage(hdlg, WM_COMMAND, OPTSHEET_HELP_ID, 0);
    return TRUE;
  }
  HWND before = GetFocus();
  HWND page = pageWindow(hdlg);
  IPropertyPage *shown = f->m_pCurPage != nullptr ? f->m_pCurPage->page : nullptr;
  BOOL taken = FALSE;
  if (shown != nullptr && within(m->hwnd, page)) {
    // Keys inside the page go to the page first; the frame's dialog handling sees them only when
    // the page declines.
    taken = shown->TranslateAccelerator(m) == S_OK || IsDialogMessage(hdlg, m);
  } else {
    // A Tab or Shift+Tab on a frame control whose next stop is the page goes to the page first, so
    // that it can place the focus itself.
    if (shown != nullptr && m->message == WM_KEYDOWN && m->wParam == VK_TAB &&
        GetNextDlgTabItem(hdlg, before, GetKeyState(VK_SHIFT) < 0) == page)
      taken = shown->TranslateAccelerator(m) == S_OK;
    if (!taken) {
      taken = IsDialogMessage(hdlg, m);
      // A typed character that moved no focus in the frame may be a mnemonic of the page. It is
      // offered as a copy addressed to the page's first child, and taken keeps the frame's own
      // answer.
      if (shown != nullptr && m->message == WM_CHAR && m->wParam != ' ' && GetFocus() == before) {
        MSG toPage = *m;
        toPage.hwnd = GetWindow(page, GW_CHILD);
        shown->TranslateAccelerator(&toPage);
      }
    }
  }
  HWND after = GetFocus();
  if (after != before) moveDefault(hdlg, before, after);
  return taken;
}

// The frame's own modal loop: the result, -1 when WM_QUIT ended it.
INT16 modalLoop(CPropertyFrame *f) {
  DLG_ASSERT(IsWindowVisible(f->m_hdlg));
  MSG m;
  for (;;) {
    // With an empty queue the owner hears WM_ENTERIDLE once before GetMessage waits, as with a
    // system dialog box.
    if (f->owner != 0 && !PeekMessage(&m, 0, 0, 0, PM_NOREMOVE))
      SendMessage(f->owner, WM_ENTERIDLE, MSGF_DIALOGBOX, MAKELONG(f->m_hdlg, 0));
    do {
      if (!GetMessage(&m, 0, 0, 0)) {
        // GetMessage has removed WM_QUIT, so it is posted again for the application's outer loop.
        PostQuitMessage(static_cast<INT16>(m.wParam));
        return -1;
      }
      if (!CallMsgFilter(&m, MSGF_DIALOGBOX) && !keyboardStep(f, &m)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
      // Tested after each message, so the loop ends as soon as OK or Cancel has been handled.
      if (!f->running) return f->result;
    } while (PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
  }
}

// Climbs to the first window without WS_CHILD. Disabling only a child would leave the rest of its
// top-level window open to input.
HWND topLevel(HWND w) {
  while (w != 0 && (GetWindowLong(w, GWL_STYLE) & WS_CHILD) != 0) w = GetParent(w);
  return w;
}

HRESULT run(CPropertyFrame *f) {
  f->owner = topLevel(f->owner);
  // Remembered so that an owner which was already disabled is not enabled at the end.
  bool disabled = f->owner != 0 && IsWindowEnabled(f->owner);
  if (disabled) EnableWindow(f->owner, FALSE);
  HWND hdlg = CreateDialogParam(g_instance, MAKEINTRESOURCE(OPTSHEET_FRAME_TEMPLATE), f->owner, frameDialogProc,
                                static_cast<LPARAM>(reinterpret_cast<uintptr_t>(f)));
  if (hdlg == 0) {
    if (disabled) EnableWindow(f->owner, TRUE);
    return E_FAIL;
  }
  f->running = TRUE;
  modalLoop(f);
  SetWindowPos(hdlg, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
  // The owner is enabled before the frame is destroyed; otherwise Windows could not activate it
  // and might bring another application forward.
  if (disabled) EnableWindow(f->owner, TRUE);
  if (GetActiveWindow() == hdlg && f->owner != 0) SetActiveWindow(f->owner);
  // The page gives up its category while its window still exists.
  if (f->m_pCurPage != nullptr) f->m_pCurPage->page->SetObjects(0, nullptr);
  DestroyWindow(hdlg);
  return S_OK;
}

}  // namespace

extern "C" void OptSheetSetInstance(HINSTANCE instance) { g_instance = instance; }

// Builds, runs and destroys one frame. No categories at all gives 1, which is a success code in
// COM terms, while an initial index out of range gives E_INVALIDARG. S_OK means that the dialog
// ran, whether it ended with OK or Cancel.
extern "C" HRESULT CV_CREATEPROPERTYFRAME(HWND owner, INT16 x, INT16 y, const char *caption, DWORD nCategories,
                                          IPreferenceCategory **categories, DWORD nInitialCategory,
                                          OPTHELPPROC help) {
  DLG_ASSERT(nCategories > 0);
  if (nCategories == 0) return 1;
  DLG_ASSERT(nInitialCategory < nCategories);
  if (nInitialCategory >= nCategories || categories == nullptr) return E_INVALIDARG;
  CPropertyFrame frame{};
  frame.owner = owner;
  frame.x = x;
  frame.y = y;
  frame.caption = caption;
  frame.initialCategory = nInitialCategory;
  frame.categoryCount = nCategories;
  frame.help = help;
  CPropertyPageSite *site = newSite(&frame);
  if (site == nullptr) return E_OUTOFMEMORY;
  HRESULT r = setUp(&frame, categories, site);
  // The pages hold their own references by now; if none took one, the site goes here.
  site->Release();
  if (SUCCEEDED(r)) r = run(&frame);
  destroyRecords(&frame);
  return FAILED(r) ? r : S_OK;
}

// ---- The exports the site's and frame's ordinals stand for ----

extern "C" HRESULT OptSite_QueryInterface(IPropertyPageSite *site, const IID *iid, void **out) {
  return site->QueryInterface(*iid, out);
}
extern "C" ULONG OptSite_AddRef(IPropertyPageSite *site) { return site->AddRef(); }
extern "C" ULONG OptSite_Release(IPropertyPageSite *site) { return site->Release(); }
extern "C" HRESULT OptSite_OnStatusChange(IPropertyPageSite *site, DWORD flags) { return site->OnStatusChange(flags); }
extern "C" HRESULT OptSite_GetLocaleID(IPropertyPageSite *site, DWORD *locale) { return site->GetLocaleID(locale); }
extern "C" HRESULT OptSite_GetPageContainer(IPropertyPageSite *site, IUnknown **container) {
  return site->GetPageContainer(container);
}
extern "C" HRESULT OptSite_TranslateAccelerator(IPropertyPageSite *site, MSG *message) {
  return site->TranslateAccelerator(message);
}
// The procedure itself has internal linkage, so the export table in the other source needs this
// outward name.
extern "C" BOOL FrameDialogProc(HWND hdlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return frameDialogProc(hdlg, message, wParam, lParam);
}
extern "C" BOOL OptFrame_TranslateAccelerator(HWND hdlg, MSG *message) {
  CPropertyFrame *f = frameOf(hdlg);
  return f != nullptr && message != nullptr ? keyboardStep(f, message) : FALSE;
}
