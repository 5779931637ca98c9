/*
 * stubplay.h: the default plug-in, for content of a type no other plug-in
 * takes.  It takes no data: its instance shows a child window with the
 * plug-in icon, and a click on it (or, the first time a type is met under
 * one shell INI file, the window's first showing) opens the dialog that
 * names the missing plug-in and offers to fetch it, by the page the
 * element names or by the plug-in finder.
 *
 * Invariants: the instance record and its strings live in the plug-in's
 * own heap (fixed global blocks), each string a copy of a non-empty value
 * or null; the host's `pdata` points at the record from New to Destroy
 * (or to a SetWindow that could not make the window, which deletes it);
 * the child window's extra bytes hold the record while the window lives.
 * Whatever came from the page (type, extension) reaches a script command
 * only percent-encoded.
 */
#ifndef STUBPLAY_STUBPLAY_H
#define STUBPLAY_STUBPLAY_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "plugglue/qxglue.h"
#include "win16/window.h"

// Resources.
constexpr uint16_t kStubDialog = 301;
constexpr uint16_t kStubIcon = 302;
enum StubString : uint16_t {
  kStrRequires = 303,
  kStrCanRetrieve = 306,
  kStrCaption = 307,
  kStrWhatToDo = 308,
  kStrFinderNote = 314,
  kStrKeepwiseNote = 315,
  kStrOffline = 316,
  kStrFinderName = 317,
};
// The dialog's controls.
enum StubControl : int16_t {
  kCtlRequires = 2009,
  kCtlCanRetrieve = 2010,
  kCtlWhatToDo = 2011,
  kCtlGet = 2012,
  kCtlCancel = 2013,
  kCtlPage = 2014,
  kCtlType = 2015,
  kCtlNote = 2016,
};

// One instance.  The flags are 16-bit booleans preset to 1; the host's
// answers replace them when the dialog is shown.
struct NullPluginInstance {
  HINSTANCE module;   // the plug-in file's module, for its resources
  QXP *instance;      // the host's record
  uint16_t mode;      // QX_EMBED or QX_FULL as New was given it (kept, unused)
  HWND child;         // the icon window, 0 when none
  HWND parent;        // the host window of the last SetWindow that named a real one
  HICON icon;         // icon 302
  char *pageURL;      // what BuildPluginPageURL made, null until then
  char *mimeType;
  char *pluginPage;   // the element's pluginspage or codebase
  char *pluginURL;    // the element's pluginurl or classid
  char *extension;    // of the element's SRC, after its last dot
  uint16_t online;
  uint16_t javaAvailable;
  uint16_t javascriptEnabled;
  uint16_t autoInstallEnabled;
};

// The plug-in's module (LibMain's) and heap.
HINSTANCE stub_Module();
void *stub_Alloc(size_t size);
void stub_Free(void *block);
// A copy of a non-empty text in the heap; null for null, "" or no memory.
char *stub_CopyText(const char *text);

// What the dialog and the links do (stuboffer.cpp).
//
// Notes the type as offered in the shell INI file: true when it was not
// there before (the dialog is then shown by itself).  A write the profile
// refuses shows the INI error box and still answers true.
bool stub_RecordMimeTypeOffered(const char *mimeType);
// Asks the host for its state, runs dialog 301 owned by the child window
// and follows "Get the Plug-in".
void stub_ShowGetPluginDialog(NullPluginInstance *data);
// The note page written into the finder's window, through the host.
void stub_WriteFinderNotePage(QXP *instance);

// The text with every byte outside letters, digits and "-._~" as %XX
// (upper-case hexadecimal), "/" kept when `keepSlash`.
std::string stub_PercentEncoded(const char *text, bool keepSlash);
// The finder page's address, on the host WIN.INI's [corvane] "finderhost"
// names (a built-in host when none).
std::string stub_FinderPage();

#endif
