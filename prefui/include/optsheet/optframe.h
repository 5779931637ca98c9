/*
 * optframe.h: OPTSHEET's preference frame, the window the shell opens
 * over its preference categories.
 *
 * CV_CREATEPROPERTYFRAME asks every category for its pages, lists them in
 * the category tree, shows one page at a time beside it under a title
 * band and runs its own modal loop, the owner disabled, until OK or
 * Cancel; at OK every page that was shown applies itself.  The records of
 * one call live in OPTSHEET's local heap and are all gone when it
 * returns; the caller's references on its categories stay the caller's.
 */
#ifndef OPTSHEET_OPTFRAME_H
#define OPTSHEET_OPTFRAME_H

#include "dlgbase/prefcat.h"

/* The shell's help: called with the shown page's help topic. */
typedef void (*OPTHELPPROC)(const char *topic);

/* Runs the preference window: S_OK once it has run (OK or Cancel), or the
 * failure of setting up the categories and pages, before any window is
 * shown.  `x`, `y` and `caption` are kept but not used: the window's
 * template places and names it. */
extern "C" HRESULT CV_CREATEPROPERTYFRAME(HWND owner, INT16 x, INT16 y, const char *caption, DWORD nCategories,
                                          IPreferenceCategory **categories, DWORD nInitialCategory,
                                          OPTHELPPROC help);
typedef HRESULT (*CV_CREATEPROPERTYFRAMEPROC)(HWND owner, INT16 x, INT16 y, const char *caption,
                                              DWORD nCategories, IPreferenceCategory **categories,
                                              DWORD nInitialCategory, OPTHELPPROC help);

/* The ordinal of CV_CREATEPROPERTYFRAME in OPTSHEET's export list. */
#define OPTSHEET_ORD_CREATEPROPERTYFRAME 1

/* The frame's template and the ids of its controls. */
#define OPTSHEET_FRAME_TEMPLATE 101
#define OPTSHEET_HELP_ID 9
#define OPTSHEET_TREE_ID 1000
#define OPTSHEET_BAND_ID 1003

/* The module OPTSHEET finds its template in (LibMain sets it). */
extern "C" void OptSheetSetInstance(HINSTANCE instance);

#endif
