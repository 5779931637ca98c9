// dlgtemplate.cpp: reading Win16 dialog templates (RT_DIALOG, resource.h)
// into the dialog manager's records, within the bytes the template has.
#include "w16dlg.h"
#include "w16kernel.h"

#include <iterator>

namespace {

using w16kernel::TemplateReader;

// The standard classes a control's class byte names (0x80 up).
constexpr const char *kStandardClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};

bool coordinates(TemplateReader &r, INT16 *x, INT16 *y, INT16 *cx, INT16 *cy) {
  WORD v[4];
  for (WORD &w : v)
    if (!r.word(&w)) return false;
  *x = static_cast<INT16>(v[0]);
  *y = static_cast<INT16>(v[1]);
  *cx = static_cast<INT16>(v[2]);
  *cy = static_cast<INT16>(v[3]);
  return true;
}

// The dialog's menu: a byte 0 for none, 0xFF and a word for an id, else a name.
bool menuName(TemplateReader &r, std::string *out) {
  if (!r.room(1)) return false;
  if (*r.p == 0xFF) {
    WORD id = 0;
    ++r.p;
    if (!r.word(&id)) return false;
    *out = "#" + std::to_string(id);
    return true;
  }
  return r.text(out);
}

// A control's class: a byte from 0x80 for a standard class, else a name.
bool controlClass(TemplateReader &r, std::string *out) {
  if (!r.room(1)) return false;
  if (*r.p >= 0x80) {
    size_t code = *r.p++ - 0x80u;
    if (code >= std::size(kStandardClasses)) return false;
    *out = kStandardClasses[code];
    return true;
  }
  return r.text(out);
}

bool control(TemplateReader &r, w16dlg::ControlTemplate *c) {
  BYTE extra = 0;
  if (!coordinates(r, &c->x, &c->y, &c->cx, &c->cy) || !r.word(&c->id) || !r.dword(&c->style) ||
      !controlClass(r, &c->className) || !r.text(&c->text) || !r.byte(&extra) || !r.room(extra))
    return false;
  c->data.assign(r.p, r.p + extra);
  r.p += extra;
  return true;
}

}  // namespace

bool w16dlg::readTemplate(const BYTE *p, const BYTE *end, Template *out) {
  if (p == nullptr) return false;
  TemplateReader r{p, end};
  Template t;
  BYTE count = 0;
  if (!r.dword(&t.style) || !r.byte(&count) || !coordinates(r, &t.x, &t.y, &t.cx, &t.cy) ||
      !menuName(r, &t.menu) || !r.text(&t.className) || !r.text(&t.caption))
    return false;
  if ((t.style & DS_SETFONT) != 0 && (!r.word(&t.points) || !r.text(&t.face))) return false;
  t.controls.resize(count);
  for (ControlTemplate &c : t.controls)
    if (!control(r, &c)) return false;
  *out = std::move(t);
  return true;
}
