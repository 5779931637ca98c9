/*
 * prefcat.h: the preference category, the COM object that hands the
 * frame the pages of one branch of its tree.
 */
#ifndef DLGBASE_PREFCAT_H
#define DLGBASE_PREFCAT_H

#include "dlgbase/proppage.h"

/* The pages of a category: the array comes from the task allocator and
 * belongs to the receiver, which frees it; each pointer carries one
 * reference for the receiver. */
struct CAPAGES {
  ULONG cElems;
  IPropertyPage **pElems;
};

struct IPreferenceCategory : IUnknown {
  virtual HRESULT GetPages(CAPAGES *pages) = 0;
};

#endif
