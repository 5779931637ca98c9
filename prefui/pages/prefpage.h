/*
 * prefpage.h: CPrefPage, the base of every page of the page servers: a
 * property page of the server's instance that keeps the server object
 * alive while it lives, reads and guards preferences of the store, and
 * reports one size for all the server's pages, that of the first page
 * measured.
 *
 * A page with members of its own replaces DeleteThis: it destroys them
 * and then calls CPrefPage::DeleteThis, which lets the server go.
 */
#ifndef PAGESRV_PREFPAGE_H
#define PAGESRV_PREFPAGE_H

#include "dlgbase/proppage.h"
#include "pagesrv.h"

class CPrefPage : public CPropertyPageImpl {
 public:
  /* A page of the server's template `templateId`; takes a reference on the
   * task's server object (none when it cannot be had). */
  CPrefPage(UINT templateId, const char *helpTopic);

  /* Releases the server object, then the base's deleting destructor. */
  void DeleteThis(UINT flags) override;
  /* Reads the page's preferences (ReadPrefs) before it first shows, then
   * shows it as every property page does. */
  HRESULT Activate(HWND parent, const RECT *rect, BOOL modal) override;
  /* The size cached for the server, measured from this page the first
   * time; a failed measurement is answered and nothing is cached. */
  HRESULT MeasurePage(SIZE *size) override;

  /* The text of a preference into `text`: the store's answer, -1 leaving
   * the string as it was; an empty value (or no room for the text) leaves
   * it empty. */
  INT16 ReadCharPref(const char *name, CDlgString &text);
  /* An integer preference, 0 when the store has none (cut to 16 bits). */
  static INT16 ReadIntPref(const char *name);
  /* A boolean preference as 1 for any nonzero value, else 0. */
  static INT16 ReadBoolPref(const char *name);
  /* Disables the control when the preference is locked; TRUE then. */
  BOOL DisableIfLocked(const char *name, INT16 id);
  /* Disables the radio buttons of the group that starts at `firstId`. */
  void DisableRadioGroup(INT16 firstId);

  /* Whether the page could take its reference on the server object (a
   * page without one is not handed out). */
  bool HoldsServer() const { return server_ != nullptr; }

 protected:
  /* The page's preferences into its members: once, at the first Activate
   * (a page shown again keeps its members as they are). */
  virtual void ReadPrefs() {}

 private:
  CComDll *server_;  // keeps the server loaded while the page lives
  bool prefsRead_ = false;
};

/* The size every page of this server reports (0 x 0 until one is
 * measured); for the tests of a server. */
SIZE PageSrvCachedPageSize();

#endif
