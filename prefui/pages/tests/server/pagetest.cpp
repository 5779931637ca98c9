// pagetest.cpp: PAGETEST, the page server the servers' tests load: a
// category of two pages of different sizes, the first reading its text
// from the store and guarding its controls, and a category of no pages.
// Its export PAGETEST_READCHARPREF reads a preference as a page does.
#include "pagesrv.h"
#include "prefshell.h"

#include "optstore/prefapi.h"
#include "win16/module.h"

#include <cstring>

namespace {

constexpr UINT kTextPage = 200, kWidePage = 201, kNoTemplate = 299;
constexpr INT16 kText = 210, kFirstChoice = 211;

// Reads "pagetest.text" on its first showing; disables the text while it
// is locked and the choices while "pagetest.choice" is.
class CTextPage : public CPrefPage {
 public:
  CTextPage() : CPrefPage(kTextPage, "pagetest:TEXT"), choice_(1) {}

  HRESULT Activate(HWND parent, const RECT *rect, BOOL modal) override {
    if (!dirty_) ReadCharPref("pagetest.text", text_);
    return CPrefPage::Activate(parent, rect, modal);
  }
  BOOL OnInitDialog() override {
    DisableIfLocked("pagetest.text", kText);
    if (PREF_PrefIsLocked("pagetest.choice")) DisableRadioGroup(kFirstChoice);
    return CPrefPage::OnInitDialog();
  }
  BOOL DoDataExchange(BOOL save) override {
    ExchangeText(kText, &text_, save);
    ExchangeRadio(kFirstChoice, &choice_, save);
    return TRUE;
  }
  BOOL OnApply() override {
    PREF_SetCharPref("pagetest.text", text_);
    PREF_SetIntPref("pagetest.choice", choice_);
    return TRUE;
  }
  void DeleteThis(UINT flags) override {
    text_.~CDlgString();
    CPrefPage::DeleteThis(flags);
  }

  CDlgString text_;
  INT16 choice_;
};

constexpr PrefPageMaker kTestPages[] = {
    []() -> CPrefPage * { return new CTextPage; },
    [] { return ShellPage<kWidePage>("pagetest:WIDE"); },
};
constexpr PrefPageMaker kUnmeasurablePages[] = {
    [] { return ShellPage<kNoTemplate>("pagetest:NONE"); },
    [] { return ShellPage<kWidePage>("pagetest:WIDE"); },
};

constexpr CLSID kTestCategory = prefids::guidOf("{7E57CA70-0001-11D0-B099-00805F8A1DB7}");
constexpr CLSID kUnmeasurableCategory = prefids::guidOf("{7E57CA70-0002-11D0-B099-00805F8A1DB7}");

// The text of the preference as a page reads it into a string that held
// `before`: the store's answer, the text copied to `out`.
INT16 readCharPref(const char *name, const char *before, char *out, INT16 size) {
  auto *page = new CTextPage;
  if (page == nullptr) return -99;
  page->AddRef();
  page->text_ = before;
  INT16 result = page->ReadCharPref(name, page->text_);
  std::strncpy(out, page->text_, static_cast<size_t>(size));
  out[size - 1] = '\0';
  page->Release();
  return result;
}

}  // namespace

const PrefCategoryKind kServerCategories[] = {
    PrefCategoryOf(kTestCategory, kTestPages),
    PrefCategoryOf(kUnmeasurableCategory, kUnmeasurablePages),
};
const size_t kServerCategoryCount = sizeof kServerCategories / sizeof kServerCategories[0];

extern "C" __attribute__((visibility("default"))) INT16 PAGETEST_READCHARPREF(const char *name, const char *before,
                                                                             char *out, INT16 size) {
  return readCharPref(name, before, out, size);
}
