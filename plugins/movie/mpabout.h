/*
 * mpabout.h: the about box (command 1007): the versions of the plug-in, of
 * the movie runtime and of the panorama controller, and the waiting
 * picture stretched over its frame.
 *
 * The texts are filled before the dialog runs and set into its controls
 * when it starts; a version that cannot be read reads "" (the plug-in's) or
 * "Unknown" (the runtime's and the panorama controller's, which are read
 * only from a view that started the runtime).
 */
#ifndef MPABOUT_H
#define MPABOUT_H

#include "appfw/afstr.h"
#include "mpview.h"

// Dialog template 101 and its controls.
enum : WORD {
  kAboutTemplate = 101,
  kAboutPluginVersion = 1002,
  kAboutRuntimeVersion = 1003,
  kAboutPanoramaVersion = 1004,
  kAboutPicture = 1006,
};

class MovieAboutDialog {
 public:
  explicit MovieAboutDialog(HWND parent) : parent(parent) {}
  virtual ~MovieAboutDialog() = default;
  MovieAboutDialog(const MovieAboutDialog &) = delete;
  MovieAboutDialog &operator=(const MovieAboutDialog &) = delete;

  // Reads the three versions: the plug-in's from `module`'s version block,
  // the others from `view` (may be null).
  void Fill(HINSTANCE module, MovieView *view);
  // Runs the dialog modally from `module`'s template 101 over the parent;
  // DialogBoxParam's answer (-1 when it cannot be made).
  INT16 DoModal(HINSTANCE module);

  virtual void OnPaint();
  virtual BOOL OnInitDialog();

  HWND m_hWnd = 0;              // the dialog, once it started
  WORD templateId = kAboutTemplate;
  HWND parent;                  // the movie window
  CString pluginVersion;        // "%d.%d.%d.%d" of the product version, "" without one
  CString runtimeVersion;       // "%d.%d.%d.%d" of the runtime's version word, or "Unknown"
  CString panoramaVersion;      // "%d.%d.%d" of the panorama controller's version, or "Unknown"

  HINSTANCE module = 0;         // where the picture is loaded from
};

// The texts, for the dialog and its tests.
CString mp_PluginVersionText(HINSTANCE module);
CString mp_RuntimeVersionText(DWORD versionWord);     // 0: "Unknown"
CString mp_PanoramaVersionText(DWORD version);        // 0: "Unknown"

#endif
