/*
 * prefshell.h: a page that is its template alone, for a server's page
 * whose controls and preferences are not built yet: it shows, measures
 * and applies like any page, moving nothing.
 */
#ifndef PAGESRV_PREFSHELL_H
#define PAGESRV_PREFSHELL_H

#include "prefpage.h"

class CShellPage : public CPrefPage {
 public:
  CShellPage(UINT templateId, const char *helpTopic) : CPrefPage(templateId, helpTopic) {}
  BOOL DoDataExchange(BOOL) override { return TRUE; }
  BOOL OnApply() override { return TRUE; }
};

/* A new page of the template alone (null when there is no room). */
template <UINT templateId>
CPrefPage *ShellPage(const char *helpTopic) {
  return new CShellPage(templateId, helpTopic);
}

#endif
