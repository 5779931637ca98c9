/*
 * proppage.h: the preference page, a dialog template served as a COM
 * property page (IPreferencePage) to the preference frame, and
 * CPropertyPageImpl, the base of every page.
 *
 * A page's window exists only between Activate and Deactivate; its
 * members keep the values between showings, so a page not shown applies
 * them too.  A page once activated is dirty for good.  The page holds one
 * reference to its site and to its object while it has them; the frame
 * takes both back (SetPageSite(NULL), SetObjects(0)) before the last
 * Release, which frees the page with DlgFree.
 */
#ifndef DLGBASE_PROPPAGE_H
#define DLGBASE_PROPPAGE_H

#include "dlgbase/dlgbase.h"
#include "dlgbase/prefids.h"
#include "win16/compobj.h"
#include "win16/message.h"

#include <cstddef>

/* What a page is told of itself for the frame: 22 bytes as the page
 * servers lay it out; the texts come from the task allocator and are the
 * caller's to free. */
#pragma pack(push, 2)
struct PROPPAGEINFO {
  WORD cb;
  char *pszTitle;
  SIZE size;          /* the page in pixels */
  char *pszDocString; /* the description */
  char *pszHelpFile;
  DWORD dwHelpContext;
};
#pragma pack(pop)
static_assert(sizeof(PROPPAGEINFO) == 22, "the page information is 22 bytes");

/* The frame's side of a page. */
struct IPropertyPageSite : IUnknown {
  virtual HRESULT OnStatusChange(DWORD flags) = 0;
  virtual HRESULT GetLocaleID(DWORD *locale) = 0;
  virtual HRESULT GetPageContainer(IUnknown **container) = 0;
  /* A key the page leaves to the frame; S_OK when the frame took it. */
  virtual HRESULT TranslateAccelerator(MSG *message) = 0;
};

struct IPropertyPage : IUnknown {
  virtual HRESULT SetPageSite(IPropertyPageSite *site) = 0;
  virtual HRESULT Activate(HWND parent, const RECT *rect, BOOL modal) = 0;
  virtual HRESULT Deactivate() = 0;
  virtual HRESULT GetPageInfo(PROPPAGEINFO *info) = 0;
  virtual HRESULT SetObjects(ULONG count, IUnknown **objects) = 0;
  virtual HRESULT Show(UINT command) = 0;
  virtual HRESULT Move(const RECT *rect) = 0;
  virtual HRESULT IsPageDirty() = 0;
  virtual HRESULT Apply() = 0;
  virtual HRESULT Help(const char *directory) = 0;
  virtual HRESULT TranslateAccelerator(MSG *message) = 0;
};

/* A property page that may refuse to be left: ValidatePage answers
 * S_FALSE to keep the frame on it. */
struct IPreferencePage : IPropertyPage {
  virtual HRESULT ValidatePage(IPropertyPage *next) = 0;
};

/* The base of the pages: the page's table first, its dialog part after.
 * A concrete page supplies DoDataExchange and OnApply; a page with members
 * of its own to destroy replaces DeleteThis to run its destructor. */
class CPropertyPageImpl : public IPreferencePage, public CBaseDialog {
 public:
  CPropertyPageImpl(HINSTANCE module, UINT templateId, const char *helpTopic)
      : CBaseDialog(module, templateId) {
    Init(helpTopic);
  }
  /* The constructor's body past the dialog part: no site, object,
   * reference or dirt yet; the help topic is not copied. */
  void Init(const char *helpTopic);

  /* Pages live in the task allocator's blocks (new answers null when it
   * has no room). */
  static void *operator new(size_t size) noexcept { return DlgAlloc(size); }
  static void operator delete(void *block) { DlgFree(block); }

  HRESULT QueryInterface(const IID &iid, void **out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT SetPageSite(IPropertyPageSite *site) override;
  HRESULT Activate(HWND parent, const RECT *rect, BOOL modal) override;
  HRESULT Deactivate() override;
  HRESULT GetPageInfo(PROPPAGEINFO *info) override;
  HRESULT SetObjects(ULONG count, IUnknown **objects) override;
  HRESULT Show(UINT command) override;
  HRESULT Move(const RECT *rect) override;
  HRESULT IsPageDirty() override;
  HRESULT Apply() override;
  HRESULT Help(const char *directory) override;
  HRESULT TranslateAccelerator(MSG *message) override;
  HRESULT ValidatePage(IPropertyPage *next) override;
  /* The deleting destructor: flag 1 frees the page with DlgFree. */
  virtual void DeleteThis(UINT flags);
  /* Moves the members into the preferences; TRUE when they were taken. */
  virtual BOOL OnApply() = 0;
  /* The page's size in pixels, from a hidden window of its template. */
  virtual HRESULT MeasurePage(SIZE *size);

  /* Makes the page a tab stop and group of the frame, loads the
   * controls, and leaves the focus where it is (FALSE). */
  BOOL OnInitDialog() override;

  IPropertyPageSite *Site() const { return site_; }
  IUnknown *Object() const { return object_; }
  ULONG References() const { return references_; }
  SIZE PageSize() const { return size_; }

 protected:
  IPropertyPageSite *site_;
  IUnknown *object_;     // the page's category while it is shown
  ULONG references_;
  SIZE size_;            // filled when the site is set
  INT16 dirty_;
  const char *helpTopic_;

 private:
  HRESULT ToSite(MSG *message);
};

#endif
