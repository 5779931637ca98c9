// cvtree.cpp: the CVTreeView window class: items, rows, scrolling,
// painting, mouse and keyboard.
//
// Rows are the shown items counted from the first one; `line` caches each
// shown item's row number and is renumbered from the first changed item
// only.  Row k of the view holds the item whose line is top's line + k.
#include "optsheet/cvtree.h"

#include <cstring>

#include "dlgbase/dlgbase.h"
#include "win16/controls.h"
#include "win16/ctl3d.h"
#include "win16/dialog.h"
#include "win16/gdi.h"
#include "win16/gdidraw.h"
#include "win16/gdifont.h"
#include "win16/gdirgn.h"
#include "win16/input.h"
#include "win16/keyboard.h"
#include "win16/localheap.h"
#include "win16/paint.h"

namespace {

constexpr DWORD kItemTag = 0x49545643;  // "CVTI": a block that is an item
constexpr DWORD kTreeTag = 0x52545643;  // "CVTR": a block that is a control record
constexpr INT16 kIndent = 19;
constexpr INT16 kBox = 9;               // the button box's side
constexpr INT16 kMinRow = 16;
constexpr COLORREF kGray = RGB(128, 128, 128);
// The dotted lines' 8x8 pattern: rows alternate 0xAA and 0x55.  A set bit
// shows the background colour, a clear one the line colour.
constexpr BYTE kLinePattern[2] = {0xAA, 0x55};
// The fields describe fills in for a notification. The label is not among them, so a parent that
// wants the text has to ask with TVM_GETITEM.
constexpr UINT kNotifyMask = TVIF_STATE | TVIF_HANDLE | TVIF_PARAM;

struct Tree;

// Each item is one block of the local heap, linked by first child and next sibling. No link leads
// to the previous sibling or to the last child, so both are found by walking the list from the
// first child.
struct CTreeItem {
  DWORD tag;          // kItemTag, so a handle of another block is refused
  HLOCAL self;        // the item's handle, which callers hold
  Tree *owner;        // the control whose item it is
  LPARAM param;       // the caller's value
  BOOL expanded;
  CTreeItem *parent;  // null only for the root
  CTreeItem *firstChild;
  CTreeItem *nextSibling;
  UINT line;          // 1-based row over the shown items (stale while hidden)
  char text[1];       // the label, copied; the block holds all of it
};

// One record per window, reached through the window's extra bytes. top is null only while the tree
// holds no item: the first insertion sets it, and later changes move it to another item. selection
// stays null until the first select that the parent allows, and is not cleared again.
struct Tree {
  DWORD tag;            // kTreeTag
  HLOCAL self;
  HWND hwnd;
  DWORD style;          // read at creation
  HFONT font;           // 0: the system font
  CTreeItem *root;      // invisible, always expanded; its children are the top level
  CTreeItem *top;       // shown in the first row
  CTreeItem *selection;
  UINT visibleCount;    // items not hidden by a collapsed ancestor
  UINT itemCount;
  INT16 cy;             // row height; 0 until the first WM_SETFONT
  INT16 textHeight;
  INT16 indent;
  HPEN buttonPen;
};

// ---- Items ----

CTreeItem *newItem(Tree *tree, const char *text, LPARAM param) {
  size_t length = std::strlen(text);
  // Keeps header plus label at or below 0xFFF0 bytes, so that the cast to a 16-bit UINT below
  // cannot cut the size.
  if (length > 0xFFF0 - sizeof(CTreeItem)) return nullptr;
  // LPTR gives a fixed, zeroed block. The address therefore stays good after the unlock, and the
  // links, expanded and line start as null, FALSE and 0.
  HLOCAL h = LocalAlloc(LPTR, static_cast<UINT>(sizeof(CTreeItem) + length));
  if (h == 0) return nullptr;
  auto *item = static_cast<CTreeItem *>(LocalLock(h));
  LocalUnlock(h);
  item->tag = kItemTag;
  item->self = h;
  item->owner = tree;
  item->param = param;
  // text[1] in the structure already has room for the terminator, so length + 1 bytes fit in
  // sizeof(CTreeItem) + length.
  std::memcpy(item->text, text, length + 1);
  return item;
}

// The tree's item a caller's handle names, or null (the root is not one).
CTreeItem *itemOf(Tree *tree, HTREEITEM handle) {
  // Local handles are 16 bits wide; a larger value would be cut by the cast and might then name
  // some other block.
  if (handle == 0 || handle > 0xFFFF) return nullptr;
  auto h = static_cast<HLOCAL>(handle);
  // The size is checked before a field is read, since a smaller block would have no owner or
  // parent to look at.
  if (LocalSize(h) < sizeof(CTreeItem)) return nullptr;
  auto *item = static_cast<CTreeItem *>(LocalLock(h));
  LocalUnlock(h);
  if (item->tag != kItemTag || item->owner != tree || item->parent == nullptr) return nullptr;
  return item;
}

HTREEITEM handleOf(const CTreeItem *item) { return item == nullptr ? 0 : item->self; }

bool hasChildren(const CTreeItem *item) { return item->firstChild != nullptr; }

bool isTopLevel(const Tree *tree, const CTreeItem *item) { return item->parent == tree->root; }

// Looks at the ancestors only, so an item's own expanded flag does not matter and a top-level item
// is never hidden. With A collapsed and its child B expanded, B's child C is hidden, because the
// walk goes on past B to A.
bool isHidden(const Tree *tree, const CTreeItem *item) {
  for (const CTreeItem *p = item->parent; p != nullptr && p != tree->root; p = p->parent)
    if (!p->expanded) return true;
  return false;
}

INT16 depthOf(const Tree *tree, const CTreeItem *item) {
  INT16 depth = 0;
  // The root is not counted, so a top-level item has depth 1 and its child depth 2.
  for (const CTreeItem *p = item; p != tree->root; p = p->parent) ++depth;
  return depth;
}

CTreeItem *lastChild(const CTreeItem *item) {
  CTreeItem *c = item->firstChild;
  while (c != nullptr && c->nextSibling != nullptr) c = c->nextSibling;
  return c;
}

// The last item shown under `item`, or `item` itself when nothing is.
CTreeItem *lastShownDescendant(CTreeItem *item) {
  while (item->expanded && item->firstChild != nullptr) item = lastChild(item);
  return item;
}

// The item shown after `item` and all it holds.
CTreeItem *nextAfterSubtree(const Tree *tree, const CTreeItem *item) {
  // Climbs until an item on the way up has a next sibling; null means that nothing follows. The
  // expanded flags are not looked at, so the answer is the same before and after the item
  // collapses, which expand relies on.
  for (const CTreeItem *p = item; p != nullptr && p != tree->root; p = p->parent)
    if (p->nextSibling != nullptr) return p->nextSibling;
  return nullptr;
}

// One step of a depth-first walk: into the first child when the item is open, otherwise past its
// subtree. Started from a shown item, it yields shown items only.
CTreeItem *nextShown(const Tree *tree, CTreeItem *item) {
  if (item->expanded && item->firstChild != nullptr) return item->firstChild;
  return nextAfterSubtree(tree, item);
}

// The reverse of nextShown. With A open and holding B, and C following A, the item before C is B,
// the item before B is A, and A has none.
CTreeItem *previousShown(const Tree *tree, CTreeItem *item) {
  CTreeItem *parent = item->parent;
  DLG_ASSERT(parent != nullptr);
  if (parent == nullptr) return nullptr;
  CTreeItem *previous = nullptr;
  for (CTreeItem *c = parent->firstChild; c != item; c = c->nextSibling) previous = c;
  if (previous != nullptr) return lastShownDescendant(previous);
  return parent == tree->root ? nullptr : parent;
}

void renumber(Tree *tree, CTreeItem *from) {
  CTreeItem *previous = previousShown(tree, from);
  UINT line = previous == nullptr ? 1 : previous->line + 1;
  for (CTreeItem *it = from; it != nullptr; it = nextShown(tree, it)) it->line = line++;
  tree->visibleCount = line - 1;
}

// ---- Geometry ----

RECT clientOf(const Tree *tree) {
  RECT r;
  GetClientRect(tree->hwnd, &r);
  return r;
}

INT16 rowHeight(const Tree *tree) {
  DLG_ASSERT(tree->cy != 0);
  return tree->cy;
}

// Counts whole rows, which paging and the scroll range go by, while rowsInView also counts a row
// cut off at the bottom. A client height of 100 with 16-pixel rows gives 6 here and (100 + 15) /
// 16 = 7 there.
INT16 fullRows(const Tree *tree) {
  INT16 cy = rowHeight(tree);
  return cy == 0 ? 0 : static_cast<INT16>(clientOf(tree).bottom / cy);
}

INT16 rowsInView(const Tree *tree) {
  INT16 cy = rowHeight(tree);
  return cy == 0 ? 0 : static_cast<INT16>((clientOf(tree).bottom + cy - 1) / cy);
}

// The item's row in the view (negative above it); only for shown items.
int rowOf(const Tree *tree, const CTreeItem *item) {
  return static_cast<int>(item->line) - static_cast<int>(tree->top->line);
}

// The hidden test has to come before rowOf, since a hidden item's line may be stale and could look
// like a row in the view. A partly visible last row counts as in view.
bool inView(const Tree *tree, const CTreeItem *item) {
  if (item == nullptr || tree->top == nullptr || isHidden(tree, item)) return false;
  int row = rowOf(tree, item);
  return row >= 0 && row < rowsInView(tree);
}

RECT rowRect(const Tree *tree, int row) {
  RECT client = clientOf(tree);
  return RECT{0, static_cast<INT16>(row * tree->cy), client.right,
              static_cast<INT16>((row + 1) * tree->cy)};
}

// With TVS_LINESATROOT a top-level label starts one indent in, at 19, which leaves a column for
// its button, and its children start at 38. Without the style the same labels start at 0 and 19.
INT16 labelLeft(const Tree *tree, const CTreeItem *item) {
  INT16 depth = depthOf(tree, item);
  if ((tree->style & TVS_LINESATROOT) != 0) return static_cast<INT16>(depth * tree->indent);
  return static_cast<INT16>((depth - 1) * tree->indent);
}

// Measures with the font that paint selects, or with the DC's default when none is set, so that
// the label rectangle matches the drawn text.
INT16 textWidth(const Tree *tree, const char *text) {
  HDC hdc = GetDC(tree->hwnd);
  HGDIOBJ old = tree->font != 0 ? SelectObject(hdc, tree->font) : 0;
  SIZE size{0, 0};
  GetTextExtentPoint(hdc, text, static_cast<INT16>(std::strlen(text)), &size);
  if (old != 0) SelectObject(hdc, old);
  ReleaseDC(tree->hwnd, hdc);
  return size.cx;
}

RECT labelRect(const Tree *tree, const CTreeItem *item, int row) {
  RECT r = rowRect(tree, row);
  r.left = labelLeft(tree, item);
  // The 4 extra pixels leave 2 on each side of the text, as drawLabel starts it 2 pixels in.
  r.right = static_cast<INT16>(r.left + textWidth(tree, item->text) + 4);
  return r;
}

// Centres the 9-pixel box in the indent column left of the label. For a label at 38 the gap is (19
// - 9) / 2 = 5, so the box spans 24 to 33; in a 16-pixel row it starts 3 pixels down. Without
// TVS_LINESATROOT a top-level box lies at negative x, outside the client area, and cannot be hit.
RECT buttonBox(const Tree *tree, const CTreeItem *item, int row) {
  RECT r;
  r.right = static_cast<INT16>(labelLeft(tree, item) - (tree->indent - kBox) / 2);
  r.left = static_cast<INT16>(r.right - kBox);
  r.top = static_cast<INT16>(row * tree->cy + (tree->cy - kBox) / 2);
  r.bottom = static_cast<INT16>(r.top + kBox);
  return r;
}

void invalidateLabel(const Tree *tree, const CTreeItem *item) {
  if (!inView(tree, item)) return;
  RECT r = labelRect(tree, item, rowOf(tree, item));
  // No erasing is needed, because drawLabel fills the whole rectangle itself.
  InvalidateRect(tree->hwnd, &r, FALSE);
}

// ---- Notifications ----

LRESULT sendNotify(const Tree *tree, INT16 code, NMHDR *hdr) {
  // Takes the header inside a larger record; the parent finds the rest from the code. SendMessage
  // returns only after the parent has answered, so the callers can keep the record on their stack.
  HWND parent = GetParent(tree->hwnd);
  hdr->hwndFrom = tree->hwnd;
  hdr->idFrom = static_cast<UINT>(GetDlgCtrlID(tree->hwnd));
  hdr->code = static_cast<UINT>(code);
  return SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(hdr->idFrom),
                     static_cast<LPARAM>(reinterpret_cast<uintptr_t>(hdr)));
}

LRESULT notifyPlain(const Tree *tree, INT16 code) {
  NMHDR hdr{};
  return sendNotify(tree, code, &hdr);
}

// Describes the item as it is at the time of the call. In TVN_SELCHANGING the old item therefore
// still has TVIS_SELECTED, and in TVN_SELCHANGED the new one has it. A null item leaves the record
// zeroed, with an empty mask.
void describe(const Tree *tree, const CTreeItem *item, TV_ITEM *out) {
  *out = TV_ITEM{};
  if (item == nullptr) return;
  out->mask = kNotifyMask;
  out->hItem = handleOf(item);
  out->state = static_cast<UINT>((item == tree->selection ? TVIS_SELECTED : 0) |
                                 (item->expanded ? TVIS_EXPANDED : 0));
  out->lParam = item->param;
}

// Returns the parent's answer. For TVN_ITEMEXPANDING and TVN_SELCHANGING the callers take a
// nonzero answer as a refusal; for the messages sent after the change they ignore it.
LRESULT notifyTree(const Tree *tree, INT16 code, UINT action, const CTreeItem *oldItem,
                   const CTreeItem *newItem) {
  NM_TREEVIEW nm{};
  nm.action = action;
  describe(tree, oldItem, &nm.itemOld);
  describe(tree, newItem, &nm.itemNew);
  return sendNotify(tree, code, &nm.hdr);
}

// ---- Scrolling ----

void scrollContent(const Tree *tree, int rows) {
  RECT client = clientOf(tree);
  // Positive rows move the picture down. The uncovered strip is erased and invalidated, so the
  // next WM_PAINT draws only that part.
  ScrollWindowEx(tree->hwnd, 0, static_cast<INT16>(rows * tree->cy), nullptr, &client, 0,
                 nullptr, SW_INVALIDATE | SW_ERASE);
}

// Moves the first row by n shown items, stopping at either end.
void scrollBy(Tree *tree, int n) {
  if (tree->top == nullptr) return;
  // Counts the steps really taken, which may be fewer than n at either end of the tree. The
  // picture is moved by this count, not by n.
  int moved = 0;
  while (moved < n) {
    CTreeItem *next = nextShown(tree, tree->top);
    if (next == nullptr) break;
    tree->top = next;
    ++moved;
  }
  while (moved > n) {
    CTreeItem *previous = previousShown(tree, tree->top);
    if (previous == nullptr) break;
    tree->top = previous;
    --moved;
  }
  DLG_ASSERT(tree->top != nullptr);
  if (moved == 0) return;
  // While fewer rows than a full view have gone by, some of the picture is still usable and is
  // moved, in the direction opposite to top. Otherwise everything is repainted.
  if ((moved < 0 ? -moved : moved) < fullRows(tree))
    scrollContent(tree, -moved);
  else
    InvalidateRect(tree->hwnd, nullptr, TRUE);
  SetScrollPos(tree->hwnd, SB_VERT, static_cast<INT16>(tree->top->line - 1), TRUE);
}

// Takes a 0-based position and limits it to the range updateScrollBar has set, so callers may pass
// targets below 0 or past the end.
void scrollTo(Tree *tree, int target) {
  INT16 low = 0, high = 0;
  GetScrollRange(tree->hwnd, SB_VERT, &low, &high);
  if (target > high) target = high;
  if (target < low) target = low;
  if (tree->top != nullptr) scrollBy(tree, target - static_cast<int>(tree->top->line - 1));
}

// Must run after each change of visibleCount, once the lines are renumbered, because both the
// range and the position come from them.
void updateScrollBar(Tree *tree) {
  if (tree->top == nullptr) return;
  INT16 rows = fullRows(tree);
  if (rows < static_cast<int>(tree->visibleCount)) {
    auto range = static_cast<INT16>(tree->visibleCount - rows);
    SetScrollRange(tree->hwnd, SB_VERT, 0, range, TRUE);
    int position = static_cast<int>(tree->top->line) - 1;
    // After a collapse top may lie past the new end of the range; it is pulled back so that no
    // empty rows stay below the last item.
    if (position > range) scrollBy(tree, range - position);
    SetScrollPos(tree->hwnd, SB_VERT, static_cast<INT16>(tree->top->line - 1), TRUE);
    return;
  }
  // Everything fits: no bar (an empty range), and the first item on top.
  SetScrollRange(tree->hwnd, SB_VERT, 0, 0, TRUE);
  CTreeItem *first = tree->root->firstChild;
  if (tree->top != first) {
    // The old top's line tells how far the picture must move down, so this comes before top is
    // replaced.
    scrollContent(tree, static_cast<int>(tree->top->line) - 1);
    tree->top = first;
  }
}

bool selectFirstVisible(Tree *tree, CTreeItem *item) {
  if (fullRows(tree) < static_cast<int>(tree->visibleCount))
    scrollTo(tree, static_cast<int>(item->line) - 1);
  return true;
}

// ---- Expansion, visibility, selection ----

bool ensureVisible(Tree *tree, CTreeItem *item, bool withChildren);
// Declared early because expand, ensureVisible and select call one another: a collapse may move
// the selection, selecting brings the item into view, and that may expand its ancestors.
void select(Tree *tree, CTreeItem *item, UINT cause);

// After a collapse or expansion of a shown item: moves the rows below it
// instead of repainting them, and repaints what is left.
void repaintAfterChange(Tree *tree, CTreeItem *item, bool collapsed, CTreeItem *after,
                        int afterOldRow) {
  // Called with the lines already renumbered. afterOldRow is the row that the item following the
  // subtree had before the change, or -1 when there was none.
  int row = rowOf(tree, item);
  RECT client = clientOf(tree);
  RECT box = buttonBox(tree, item, row);
  // The button's sign has changed, whatever happens to the rows below.
  InvalidateRect(tree->hwnd, &box, TRUE);
  RECT dirty = client;
  // Everything below the item is taken as dirty at first. This stands when the following item is
  // absent or out of view, so that no row can be reused.
  dirty.top = static_cast<INT16>((row + 1) * tree->cy);
  int rows = rowsInView(tree);
  if (collapsed && after != nullptr && afterOldRow >= 0 && afterOldRow < rows) {
    RECT moved = client;
    moved.top = static_cast<INT16>(afterOldRow * tree->cy);
    // Closes the gap. With the item in row 2, the following item formerly in row 6 and 16-pixel
    // rows, dy is (3 - 6) * 16 = -48. The scroll replaces dirty by the strip uncovered at the
    // bottom, which is invalidated at the end.
    auto dy = static_cast<INT16>((row + 1 - afterOldRow) * tree->cy);
    ScrollWindowEx(tree->hwnd, 0, dy, &moved, &client, 0, &dirty, 0);
    DLG_ASSERT(!IsRectEmpty(&dirty));
  } else if (!collapsed && after != nullptr && rowOf(tree, after) < rows) {
    RECT moved = client;
    moved.top = dirty.top;
    // Opens room for the new rows. With the item in row 2 and the following item now in row 5, the
    // rows below move down by (5 - 2 - 1) * 16 = 32 pixels.
    auto dy = static_cast<INT16>((rowOf(tree, after) - row - 1) * tree->cy);
    ScrollWindowEx(tree->hwnd, 0, dy, &moved, &client, 0, nullptr, SW_INVALIDATE | SW_ERASE);
    // The scroll has already invalidated the opened strip, so nothing more is left to repaint.
    dirty = RECT{0, 0, 0, 0};
  }
  if (!IsRectEmpty(&dirty)) InvalidateRect(tree->hwnd, &dirty, TRUE);
}

// Returns true only when the state changed. notify covers the two expansion messages; selection
// messages can still go out, because the item becomes the selection when nothing is selected or
// when the collapse hides the selected item.
bool expand(Tree *tree, CTreeItem *item, UINT action, bool wantVisible, bool notify) {
  if (item == nullptr || !hasChildren(item)) return false;
  // The parent is asked before anything changes. The expanded flag is read after its answer, so a
  // change made inside the handler is taken into account.
  if (notify && notifyTree(tree, TVN_ITEMEXPANDING, action, nullptr, item) != 0) return false;
  // TVE_TOGGLE has both action bits, so the current state decides which branch applies. An action
  // that asks for the state the item already has ends in false.
  bool collapse;
  if ((action & TVE_COLLAPSE) != 0 && item->expanded)
    collapse = true;
  else if ((action & TVE_EXPAND) != 0 && !item->expanded)
    collapse = false;
  else
    return false;
  bool shown = !isHidden(tree, item);
  CTreeItem *after = nextAfterSubtree(tree, item);
  // Has to be read before renumber, which gives the following item its new line.
  int afterOldRow = shown && after != nullptr ? rowOf(tree, after) : -1;
  item->expanded = collapse ? FALSE : TRUE;
  // Tested after the flag is changed, so true means that this collapse has just hidden the first
  // row's item.
  bool topHidden = collapse && isHidden(tree, tree->top);
  // A hidden item's rows change nothing that is shown: its lines are
  // numbered when it is shown again.
  if (shown) renumber(tree, item);
  if (notify) notifyTree(tree, TVN_ITEMEXPANDED, action, nullptr, item);
  if (topHidden) {
    // The first row was inside what collapsed: the item takes its place.
    tree->top = item;
    InvalidateRect(tree->hwnd, nullptr, TRUE);
  } else if (shown && inView(tree, item)) {
    repaintAfterChange(tree, item, collapse, after, afterOldRow);
  }
  if ((collapse && tree->selection != nullptr && isHidden(tree, tree->selection)) ||
      tree->selection == nullptr)
    select(tree, item, TVC_UNKNOWN);
  // Comes after top has been replaced if it was hidden, because the scroll bar's position is
  // worked out from top's line.
  updateScrollBar(tree);
  if (wantVisible && !isHidden(tree, item)) ensureVisible(tree, item, true);
  return true;
}

// Returns true when it expanded or scrolled to reach the item, and false when the item was in full
// view already or the parent refused an expansion. With withChildren it also tries to show
// everything open under the item.
bool ensureVisible(Tree *tree, CTreeItem *item, bool withChildren) {
  bool expandedAny = false;
  while (isHidden(tree, item)) {
    // The outermost collapsed ancestor first.
    CTreeItem *outer = nullptr;
    // The walk goes upward and keeps the last collapsed ancestor it meets, which is the outermost.
    // That one is itself shown, so expand renumbers its rows at once.
    for (CTreeItem *p = item->parent; p != tree->root; p = p->parent)
      if (!p->expanded) outer = p;
    // On a refusal the ancestors opened so far stay open.
    if (!expand(tree, outer, TVE_EXPAND, false, true)) return false;
    expandedAny = true;
  }
  INT16 rows = fullRows(tree);
  int lastRow = static_cast<int>(tree->top->line) + rows - 1;
  CTreeItem *target = item;
  if (withChildren && item->expanded && hasChildren(item)) {
    CTreeItem *last = lastShownDescendant(item);
    if (static_cast<int>(last->line - item->line) >= rows) return selectFirstVisible(tree, item);
    if (static_cast<int>(last->line) > lastRow) target = last;
  }
  int line = static_cast<int>(target->line), topLine = static_cast<int>(tree->top->line);
  int shift = line < topLine ? line - topLine : line > lastRow ? line - lastRow : 0;
  if (shift == 0) return expandedAny;
  scrollTo(tree, topLine - 1 + shift);
  return true;
}

// The item must not be null, since ensureVisible follows its parent link. Selecting the current
// selection again sends nothing, and a nonzero answer to TVN_SELCHANGING leaves everything as it
// was.
void select(Tree *tree, CTreeItem *item, UINT cause) {
  if (item == tree->selection) return;
  CTreeItem *old = tree->selection;
  if (notifyTree(tree, TVN_SELCHANGING, cause, old, item) != 0) return;
  tree->selection = item;
  notifyTree(tree, TVN_SELCHANGED, cause, old, item);
  // The old label is invalidated where it stands before any scrolling, and the new one afterwards,
  // when its final row is known.
  invalidateLabel(tree, old);
  ensureVisible(tree, item, false);
  invalidateLabel(tree, item);
}

// ---- Messages ----

HTREEITEM insertItem(Tree *tree, const TV_INSERTSTRUCT *lpis) {
  // Links the new item in, then updates the lines, the scroll bar and the picture. A result of 0
  // means nothing was inserted: no text, an unknown parent, a full tree or no memory.
  if (lpis == nullptr) return 0;
  DLG_ASSERT(lpis->hInsertAfter == TVI_FIRST || lpis->hInsertAfter == TVI_LAST);
  DLG_ASSERT(lpis->item.pszText);
  if (lpis->item.pszText == nullptr) return 0;
  CTreeItem *parent = lpis->hParent == 0 || lpis->hParent == TVI_ROOT
                          ? tree->root
                          : itemOf(tree, lpis->hParent);
  // The limit keeps itemCount and the 16-bit line numbers from wrapping round.
  if (parent == nullptr || tree->itemCount == 0xFFFF) return 0;
  CTreeItem *item = newItem(tree, lpis->item.pszText, lpis->item.lParam);
  if (item == nullptr) return 0;
  item->parent = parent;
  if (lpis->hInsertAfter == TVI_FIRST || parent->firstChild == nullptr) {
    item->nextSibling = parent->firstChild;
    parent->firstChild = item;
  } else {
    // Appending walks the parent's whole child list, so its cost grows with the number of
    // siblings.
    lastChild(parent)->nextSibling = item;
  }
  ++tree->itemCount;
  // Comes before the steps below, since updateScrollBar does nothing and inView answers false
  // while top is null.
  if (tree->top == nullptr) tree->top = item;
  // Under a collapsed ancestor the item is only linked; its line stays 0 until an expansion
  // renumbers it.
  if (!isHidden(tree, item)) {
    renumber(tree, item);
    updateScrollBar(tree);
    if (inView(tree, item)) {
      // The items after the new one have moved down a row, so everything from its row to the
      // bottom is repainted.
      RECT below = clientOf(tree);
      below.top = static_cast<INT16>(rowOf(tree, item) * tree->cy);
      InvalidateRect(tree->hwnd, &below, TRUE);
    }
  }
  return handleOf(item);
}

// The caller passes the item's handle in the first bytes of the rectangle that receives the
// answer, so the handle is copied out before the result is written. For an unknown item or one out
// of view the rectangle is left as it was.
BOOL getItemRect(Tree *tree, BOOL labelOnly, RECT *rect) {
  if (rect == nullptr) return FALSE;
  HTREEITEM handle;
  std::memcpy(&handle, rect, sizeof handle);
  CTreeItem *item = itemOf(tree, handle);
  if (!inView(tree, item)) return FALSE;
  int row = rowOf(tree, item);
  *rect = labelOnly ? labelRect(tree, item, row) : rowRect(tree, row);
  return TRUE;
}

// The item in a row of the view, or null past the last shown item.
CTreeItem *itemInRow(Tree *tree, int row) {
  // Walks from top, so the cost is bounded by the rows in view when the caller has checked row.
  CTreeItem *it = tree->top;
  for (int k = 0; it != nullptr && k < row; ++k) it = nextShown(tree, it);
  return it;
}

HTREEITEM hitTest(Tree *tree, TV_HITTESTINFO *info) {
  if (info == nullptr) return 0;
  RECT client = clientOf(tree);
  POINT pt = info->pt;
  info->hItem = 0;
  // Later tests replace earlier ones, so a point both left of and above the client area is
  // reported as above.
  UINT outside = 0;
  if (pt.x < 0) outside = TVHT_TOLEFT;
  if (pt.x > client.right) outside = TVHT_TORIGHT;
  if (pt.y < 0) outside = TVHT_ABOVE;
  if (pt.y > client.bottom) outside = TVHT_BELOW;
  if (outside != 0) {
    info->flags = outside;
    return 0;
  }
  info->flags = TVHT_NOWHERE;
  if (tree->top == nullptr || tree->cy == 0) return 0;
  int row = pt.y / tree->cy;
  // A point exactly on the bottom edge passes the tests above. With a height of 96 and 16-pixel
  // rows, y = 96 gives row 6 while only rows 0 to 5 are in view, so it hits nothing.
  CTreeItem *item = row < rowsInView(tree) ? itemInRow(tree, row) : nullptr;
  if (item == nullptr) return 0;
  RECT box = buttonBox(tree, item, row);
  RECT label = labelRect(tree, item, row);
  if (hasChildren(item) && PtInRect(&box, pt))
    info->flags = TVHT_ONITEMBUTTON;
  else if (pt.x < box.left)
    info->flags = TVHT_ONITEMINDENT;
  else if (PtInRect(&label, pt))
    info->flags = TVHT_ONITEMLABEL;
  else
    info->flags = TVHT_ONITEMRIGHT;
  info->hItem = handleOf(item);
  return info->hItem;
}

LRESULT selectItem(Tree *tree, WPARAM code, HTREEITEM handle) {
  CTreeItem *item = itemOf(tree, handle);
  if (code == TVGN_CARET) {
    if (item == nullptr) return FALSE;
    select(tree, item, TVC_UNKNOWN);
    // The parent may have refused, so the answer is whether the item is the selection now.
    return tree->selection == item;
  }
  if (code == TVGN_FIRSTVISIBLE) {
    // Unlike TVGN_CARET, this does not open ancestors: a hidden item is refused, as its line may
    // be stale.
    if (item == nullptr || isHidden(tree, item)) return FALSE;
    return selectFirstVisible(tree, item);
  }
  return FALSE;
}

// TVM_GETNEXTITEM: 0 when there is no such item.
HTREEITEM nextItem(Tree *tree, WPARAM code, HTREEITEM handle) {
  // These two codes ignore the handle, so they work without a valid item.
  if (code == TVGN_ROOT) return handleOf(tree->root->firstChild);
  if (code == TVGN_CARET) return handleOf(tree->selection);
  CTreeItem *item = itemOf(tree, handle);
  if (item == nullptr) return 0;
  switch (code) {
    case TVGN_NEXT: return handleOf(item->nextSibling);
    // The invisible root is reported as no parent, so its handle does not reach the caller.
    case TVGN_PARENT: return item->parent == tree->root ? 0 : handleOf(item->parent);
    case TVGN_CHILD: return handleOf(item->firstChild);
    default: return 0;
  }
}

// TVM_GETITEM: the label (cut to the caller's room) and the parameter,
// as the mask asks; FALSE for an item of no tree of this control.
BOOL getItem(Tree *tree, TV_ITEM *out) {
  if (out == nullptr) return FALSE;
  CTreeItem *item = itemOf(tree, out->hItem);
  if (item == nullptr) return FALSE;
  if ((out->mask & TVIF_PARAM) != 0) out->lParam = item->param;
  if ((out->mask & TVIF_STATE) != 0)
    out->state = (item == tree->selection ? TVIS_SELECTED : 0) | (item->expanded ? TVIS_EXPANDED : 0);
  if ((out->mask & TVIF_TEXT) != 0 && out->pszText != nullptr && out->cchTextMax > 0) {
    size_t n = std::strlen(item->text);
    // One byte of the caller's room is kept for the terminator: "Printing" with cchTextMax 5 is
    // cut to "Prin".
    if (n >= static_cast<size_t>(out->cchTextMax)) n = static_cast<size_t>(out->cchTextMax - 1);
    std::memcpy(out->pszText, item->text, n);
    out->pszText[n] = '\0';
  }
  return TRUE;
}

void setFont(Tree *tree, HFONT font, BOOL redraw) {
  // The font is only borrowed: onDestroy does not delete it, so it has to outlive its use here.
  tree->font = font;
  HDC hdc = GetDC(tree->hwnd);
  HGDIOBJ old = font != 0 ? SelectObject(hdc, font) : 0;
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  if (old != 0) SelectObject(hdc, old);
  ReleaseDC(tree->hwnd, hdc);
  tree->textHeight = tm.tmHeight;
  // The row is at least 16 pixels high and is rounded up to an even height: a text height of 13
  // gives 16, and 17 gives 18.
  INT16 cy = tm.tmHeight > kMinRow ? tm.tmHeight : kMinRow;
  tree->cy = static_cast<INT16>((cy & 1) != 0 ? cy + 1 : cy);
  if (redraw) {
    InvalidateRect(tree->hwnd, nullptr, TRUE);
    UpdateWindow(tree->hwnd);
  }
}

// Turns a scroll code into a 0-based position. Targets may fall outside the range, such as a page
// up from position 2, because scrollTo limits them. thumb matters only for the two thumb codes.
void onVScroll(Tree *tree, WPARAM code, INT16 thumb) {
  if (tree->top == nullptr) return;
  INT16 low = 0, high = 0;
  GetScrollRange(tree->hwnd, SB_VERT, &low, &high);
  int position = static_cast<int>(tree->top->line) - 1, target;
  switch (code) {
    case SB_LINEUP: target = position - 1; break;
    case SB_LINEDOWN: target = position + 1; break;
    case SB_PAGEUP: target = position - fullRows(tree); break;
    case SB_PAGEDOWN: target = position + fullRows(tree); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = thumb; break;
    case SB_TOP: target = 0; break;
    case SB_BOTTOM: target = high; break;
    default: return;
  }
  scrollTo(tree, target);
}

// ---- Painting ----

// A one-pixel line of the dotted pattern, its origin at `origin`, from
// (x0, y0) up to but not including (x1, y1); horizontal or vertical.
void dottedLine(HDC hdc, POINT origin, int x0, int y0, int x1, int y1) {
  COLORREF back = GetSysColor(COLOR_WINDOW);
  int dx = x1 > x0 ? 1 : 0, dy = y1 > y0 ? 1 : 0;
  for (int x = x0, y = y0; (dx != 0 && x < x1) || (dy != 0 && y < y1); x += dx, y += dy) {
    // The remainder of a negative number is negative in C++, so 8 is added and the remainder taken
    // again: a point 3 pixels left of the origin gives -3, then 5.
    int px = ((x - origin.x) % 8 + 8) % 8, py = ((y - origin.y) % 8 + 8) % 8;
    // The leftmost pixel is the highest bit. In an even row px = 1 gives 0xAA >> 6, whose low bit
    // is 0, so the pixel is gray; px = 0 gives a set bit and the background colour.
    bool set = ((kLinePattern[py & 1] >> (7 - px)) & 1) != 0;
    SetPixel(hdc, static_cast<INT16>(x), static_cast<INT16>(y), set ? back : kGray);
  }
}

void drawButton(const Tree *tree, HDC hdc, const CTreeItem *item, const RECT &box) {
  HGDIOBJ oldPen = SelectObject(hdc, tree->buttonPen);
  // The hollow brush makes Rectangle draw only the frame.
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  Rectangle(hdc, box.left, box.top, box.right, box.bottom);
  SelectObject(hdc, GetStockObject(BLACK_PEN));
  INT16 midX = static_cast<INT16>(box.left + kBox / 2), midY = static_cast<INT16>(box.top + kBox / 2);
  MoveToEx(hdc, static_cast<INT16>(box.left + 2), midY, nullptr);
  // LineTo leaves out its end point, so the stroke covers left + 2 to left + 6, 5 pixels centred
  // on midX. The vertical stroke below turns the minus into a plus for a collapsed item.
  LineTo(hdc, static_cast<INT16>(box.left + 2 + kBox - 4), midY);
  if (!item->expanded) {
    MoveToEx(hdc, midX, static_cast<INT16>(box.top + 2), nullptr);
    LineTo(hdc, midX, static_cast<INT16>(box.top + 2 + kBox - 4));
  }
  SelectObject(hdc, oldBrush);
  // Puts back the pen the DC came with, so that buttonPen is no longer selected when onDestroy
  // deletes it.
  SelectObject(hdc, oldPen);
}

void drawLines(const Tree *tree, HDC hdc, const CTreeItem *item, const RECT &row, const RECT &box,
               INT16 labelX) {
  POINT centre{static_cast<INT16>(box.left + kBox / 2), static_cast<INT16>(box.top + kBox / 2)};
  POINT origin{static_cast<INT16>(centre.x % 8), static_cast<INT16>(centre.y % 8)};
  bool children = hasChildren(item);
  // The first top-level item has nothing above it to join. Where an item has children the lines
  // stop at the box's edges, so they do not run through the button.
  if (item != tree->root->firstChild)
    dottedLine(hdc, origin, centre.x, row.top, centre.x, children ? box.top : centre.y);
  if (item->nextSibling != nullptr)
    dottedLine(hdc, origin, centre.x, children ? box.bottom : centre.y, centre.x, row.bottom);
  dottedLine(hdc, origin, children ? box.right : centre.x, centre.y, labelX, centre.y);
  int x = centre.x;
  bool atRoot = (tree->style & TVS_LINESATROOT) != 0;
  // Each ancestor's column lies one indent further left; a box centred at 28 has its parent's
  // column at 28 - 19 = 9. An ancestor with a next sibling needs its line carried through this row
  // to reach that sibling.
  for (const CTreeItem *a = item->parent; a != tree->root; a = a->parent) {
    x -= tree->indent;
    // Without TVS_LINESATROOT the top level has no column of its own.
    if (isTopLevel(tree, a) && !atRoot) break;
    if (a->nextSibling != nullptr) dottedLine(hdc, origin, x, row.top, x, row.bottom);
  }
}

void drawLabel(const Tree *tree, HDC hdc, const CTreeItem *item, const RECT &label) {
  bool focused = GetFocus() == tree->hwnd;
  COLORREF back = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
  bool selected = item == tree->selection;
  // A selected label is highlighted only with the focus. Without it, TVS_SHOWSELALWAYS gives it
  // the button face colour; lacking that style too, it looks like the others.
  if (selected && focused) {
    back = GetSysColor(COLOR_HIGHLIGHT);
    text = GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else if (selected && (tree->style & TVS_SHOWSELALWAYS) != 0) {
    back = GetSysColor(COLOR_BTNFACE);
  }
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(hdc, &label, brush);
  DeleteObject(brush);
  SetBkColor(hdc, back);
  SetTextColor(hdc, text);
  TextOut(hdc, static_cast<INT16>(label.left + 2),
          static_cast<INT16>(label.top + (tree->cy - tree->textHeight) / 2), item->text,
          static_cast<INT16>(std::strlen(item->text)));
  // DrawFocusRect inverts pixels, and drawing it twice would remove it. The fill above makes sure
  // it starts from a plain background.
  if (selected && focused) DrawFocusRect(hdc, &label);
}

void paint(Tree *tree) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(tree->hwnd, &ps);
  HGDIOBJ oldFont = tree->font != 0 ? SelectObject(hdc, tree->font) : 0;
  SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
  // The height is tested first because rowHeight asserts that it is set, and a paint may come
  // before the first WM_SETFONT.
  int rows = tree->cy == 0 ? 0 : rowsInView(tree);
  CTreeItem *item = tree->top;
  for (int k = 0; item != nullptr && k < rows; ++k, item = nextShown(tree, item)) {
    RECT row = rowRect(tree, k), meet;
    // Rows outside the update area are skipped but still walked over, as the next item can be
    // found only from this one.
    if (!IntersectRect(&meet, &row, &ps.rcPaint)) continue;
    RECT box = buttonBox(tree, item, k);
    RECT label = labelRect(tree, item, k);
    if (!isTopLevel(tree, item) || (tree->style & TVS_LINESATROOT) != 0) {
      if (hasChildren(item) && (tree->style & TVS_HASBUTTONS) != 0) drawButton(tree, hdc, item, box);
      if ((tree->style & TVS_HASLINES) != 0) drawLines(tree, hdc, item, row, box, label.left);
    }
    drawLabel(tree, hdc, item, label);
  }
  if (oldFont != 0) SelectObject(hdc, oldFont);
  EndPaint(tree->hwnd, &ps);
}

// ---- Keyboard and mouse ----

CTreeItem *moveShown(Tree *tree, CTreeItem *from, int n) {
  // Stops at either end, so a page key near the end lands on the last shown item, and from itself
  // comes back when no step is possible.
  for (; n > 0; --n) {
    CTreeItem *next = nextShown(tree, from);
    if (next == nullptr) break;
    from = next;
  }
  for (; n < 0; ++n) {
    CTreeItem *previous = previousShown(tree, from);
    if (previous == nullptr) break;
    from = previous;
  }
  return from;
}

// Scrolls for a key with Ctrl down; false for keys that do not scroll.
bool ctrlKey(Tree *tree, WPARAM key) {
  // Goes through the scroll bar's own code, so the view moves and the selection stays.
  switch (key) {
    case VK_PRIOR: onVScroll(tree, SB_PAGEUP, 0); return true;
    case VK_NEXT: onVScroll(tree, SB_PAGEDOWN, 0); return true;
    case VK_END: onVScroll(tree, SB_BOTTOM, 0); return true;
    case VK_HOME: onVScroll(tree, SB_TOP, 0); return true;
    case VK_UP: onVScroll(tree, SB_LINEUP, 0); return true;
    case VK_DOWN: onVScroll(tree, SB_LINEDOWN, 0); return true;
    default: return false;
  }
}

// Moves or expands from the selection; false for keys that do nothing.
bool moveKey(Tree *tree, WPARAM key) {
  CTreeItem *sel = tree->selection;
  if (sel == nullptr) return false;
  CTreeItem *target = nullptr;
  switch (key) {
    case VK_DOWN: target = moveShown(tree, sel, 1); break;
    case VK_UP: target = moveShown(tree, sel, -1); break;
    case VK_NEXT: target = moveShown(tree, sel, fullRows(tree)); break;
    case VK_PRIOR: target = moveShown(tree, sel, -fullRows(tree)); break;
    // Works from the root because it is always expanded.
    case VK_END: target = lastShownDescendant(tree->root); break;
    case VK_HOME: target = tree->root->firstChild; break;
    case VK_LEFT:
      if (sel->expanded && hasChildren(sel)) {
        expand(tree, sel, TVE_COLLAPSE, true, true);
        return true;
      }
      [[fallthrough]];
    // For a top-level item the target is the item itself, which select ignores; the key still
    // counts as handled.
    case VK_BACK: target = sel->parent == tree->root ? sel : sel->parent; break;
    case VK_RIGHT:
      // Without children there is nowhere to go, so the key is reported as not handled.
      if (!hasChildren(sel)) return false;
      if (sel->expanded) {
        target = sel->firstChild;
        break;
      }
      expand(tree, sel, TVE_EXPAND, true, true);
      return true;
    default: return false;
  }
  select(tree, target, TVC_BYKEYBOARD);
  return true;
}

LRESULT onKeyDown(Tree *tree, WPARAM key) {
  // Tab is left alone, without even a TVN_KEYDOWN.
  if (key == VK_TAB) return 0;
  bool handled;
  if (key == VK_RETURN) {
    notifyPlain(tree, NM_RETURN);
    handled = true;
  } else if (GetKeyState(VK_CONTROL) < 0) {
    handled = ctrlKey(tree, key);
  } else {
    handled = moveKey(tree, key);
  }
  TV_KEYDOWN kd{};
  kd.wVKey = key;
  // Sent after the key has taken effect, whether it was handled or not, and the parent's answer is
  // ignored.
  sendNotify(tree, TVN_KEYDOWN, &kd.hdr);
  return handled ? 1 : 0;
}

POINT pointOf(LPARAM lParam) {
  // The halves are made signed, so a point left of or above the window stays negative: 0xFFFF
  // becomes -1.
  return POINT{static_cast<INT16>(LOWORD(lParam)), static_cast<INT16>(HIWORD(lParam))};
}

void onButtonDown(Tree *tree, LPARAM lParam) {
  // The focus is taken before the hit test and the selection, so a newly selected label is drawn
  // in the focused colours.
  if (GetFocus() != tree->hwnd) SetFocus(tree->hwnd);
  TV_HITTESTINFO hit{pointOf(lParam), 0, 0};
  CTreeItem *item = itemOf(tree, hitTest(tree, &hit));
  if (item != nullptr && hit.flags == TVHT_ONITEMBUTTON)
    expand(tree, item, TVE_TOGGLE, true, true);
  else if (item != nullptr && hit.flags == TVHT_ONITEMLABEL)
    select(tree, item, TVC_BYMOUSE);
  notifyPlain(tree, NM_CLICK);
}

void onDoubleClick(Tree *tree, LPARAM lParam) {
  TV_HITTESTINFO hit{pointOf(lParam), 0, 0};
  CTreeItem *item = itemOf(tree, hitTest(tree, &hit));
  if (item == nullptr) return;
  if (hit.flags == TVHT_ONITEMLABEL) {
    // A nonzero answer from the parent means it has dealt with the double click, and the item is
    // not toggled.
    if (notifyPlain(tree, NM_DBLCLK) == 0) expand(tree, item, TVE_TOGGLE, true, true);
  } else if (hit.flags == TVHT_ONITEMBUTTON) {
    // With CS_DBLCLKS the second press arrives as this message and not as WM_LBUTTONDOWN, so
    // without this branch quick clicks on a button would lose every other toggle.
    expand(tree, item, TVE_TOGGLE, true, true);
  }
}

// ---- Creation and destruction ----

Tree *treeOf(HWND hwnd) {
  // The extra bytes are 0 before WM_CREATE and after WM_DESTROY. The null result then makes
  // treeProc pass messages to DefWindowProc.
  auto *tree = reinterpret_cast<Tree *>(static_cast<uintptr_t>(GetWindowLong(hwnd, 0)));
  return tree != nullptr && tree->tag == kTreeTag ? tree : nullptr;
}

LRESULT onCreate(HWND hwnd) {
  HLOCAL h = LocalAlloc(LPTR, sizeof(Tree));
  if (h == 0) return -1;
  auto *tree = static_cast<Tree *>(LocalLock(h));
  LocalUnlock(h);
  tree->tag = kTreeTag;
  tree->self = h;
  tree->hwnd = hwnd;
  // Read once, so a later change of the window's style has no effect on the drawing.
  tree->style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  tree->indent = kIndent;
  tree->root = newItem(tree, "", 0);
  if (tree->root == nullptr) {
    // Returning -1 makes the window's creation fail, so the record must be freed here; its address
    // has not been stored in the window yet.
    LocalFree(h);
    return -1;
  }
  tree->root->expanded = TRUE;
  tree->buttonPen = CreatePen(PS_SOLID, 0, kGray);
  SetWindowLong(hwnd, 0, static_cast<LONG>(reinterpret_cast<uintptr_t>(tree)));
  Ctl3dSubclassCtlEx(hwnd, 1);
  return 0;
}

// Frees every item, children before their parents, without recursion.
void freeItems(CTreeItem *root) {
  // Goes down to a leaf, frees it and climbs to its parent. Each child is unlinked before the walk
  // enters it, so the parent shows its next child on the way back and none is visited twice. The
  // root's null parent ends the loop.
  CTreeItem *node = root;
  while (node != nullptr) {
    if (node->firstChild != nullptr) {
      CTreeItem *child = node->firstChild;
      node->firstChild = child->nextSibling;  // unlink it; it is freed on the way back
      child->nextSibling = nullptr;
      child->parent = node;
      node = child;
      continue;
    }
    // Read before the block that holds it is freed.
    CTreeItem *parent = node->parent;
    node->tag = 0;
    LocalFree(node->self);
    node = parent;
  }
}

void onDestroy(HWND hwnd) {
  Tree *tree = treeOf(hwnd);
  if (tree == nullptr) return;
  DeleteObject(tree->buttonPen);
  freeItems(tree->root);
  tree->tag = 0;
  LocalFree(tree->self);
  // Messages such as WM_NCDESTROY still arrive after this one, and the cleared pointer keeps them
  // from reaching the freed record.
  SetWindowLong(hwnd, 0, 0);
}

LRESULT treeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled before the lookup, since no record exists yet.
  if (message == WM_CREATE) return onCreate(hwnd);
  Tree *tree = treeOf(hwnd);
  if (tree == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
  // Meaningful only for the messages that pass a structure; for the others lParam holds a handle
  // or packed numbers and record goes unused.
  void *record = reinterpret_cast<void *>(static_cast<uintptr_t>(lParam));
  switch (message) {
    case TVM_INSERTITEM: return static_cast<LRESULT>(insertItem(tree, static_cast<TV_INSERTSTRUCT *>(record)));
    case TVM_EXPAND:
      // A program's own request sends no expansion messages to the parent and does not scroll the
      // children into view.
      return expand(tree, itemOf(tree, static_cast<HTREEITEM>(lParam)), wParam, false, false);
    case TVM_GETITEMRECT: return getItemRect(tree, wParam, static_cast<RECT *>(record));
    case TVM_SELECTITEM: return selectItem(tree, wParam, static_cast<HTREEITEM>(lParam));
    case TVM_GETNEXTITEM: return static_cast<LRESULT>(nextItem(tree, wParam, static_cast<HTREEITEM>(lParam)));
    case TVM_GETITEM: return getItem(tree, static_cast<TV_ITEM *>(record));
    case TVM_GETVISIBLECOUNT: return fullRows(tree);
    case TVM_HITTEST: return static_cast<LRESULT>(hitTest(tree, static_cast<TV_HITTESTINFO *>(record)));
    case TVM_ENSUREVISIBLE: {
      CTreeItem *item = itemOf(tree, static_cast<HTREEITEM>(lParam));
      return item != nullptr && ensureVisible(tree, item, false);
    }
    case WM_SETFONT: setFont(tree, wParam, LOWORD(lParam)); return 0;
    // Asks a dialog for the arrow keys and characters but not for Tab, which goes on moving
    // between the controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: return onKeyDown(tree, wParam);
    case WM_VSCROLL: onVScroll(tree, wParam, static_cast<INT16>(LOWORD(lParam))); return 0;
    case WM_LBUTTONDOWN: onButtonDown(tree, lParam); return 0;
    case WM_LBUTTONDBLCLK: onDoubleClick(tree, lParam); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      notifyPlain(tree, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      // The selected label's colours depend on the focus, so it is repainted on both changes.
      invalidateLabel(tree, tree->selection);
      return 0;
    case WM_PAINT: paint(tree); return 0;
    case WM_DESTROY: onDestroy(hwnd); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

extern "C" ATOM CVTreeRegister(HINSTANCE instance) {
  WNDCLASS wc{};
  // Without CS_DBLCLKS the window would never get WM_LBUTTONDBLCLK.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = treeProc;
  // Room for the record's address, which onCreate stores at offset 0 and treeOf reads back.
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = CVTREE_CLASS;
  return RegisterClass(&wc);
}

extern "C" BOOL CVTreeUnregister(HINSTANCE instance) { return UnregisterClass(CVTREE_CLASS, instance); }

extern "C" LRESULT TreeViewWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return treeProc(hwnd, message, wParam, lParam);
}
