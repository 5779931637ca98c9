// vlruntime.h: the runtime's tests' fixture: VLIM and VLIMCMGR loaded
// through the module registry, a DOS root for movie files, a window.
#ifndef VLRUNTIME_H
#define VLRUNTIME_H

#include "vlim/vlim.h"
#include "vlwriter.h"
#include "win16/gdi.h"

#include <gtest/gtest.h>

#include <string>

class VlRuntime : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a movie to C:\<name> and answers its DOS path.
  std::string save(const std::string &name, const std::vector<uint8_t> &bytes);
  // Opens a movie file through ImOpenFile and ImMovieFromRefEx; 0 or the error.
  LONG open(const std::string &path, DWORD *movie);
  HWND window(INT16 width, INT16 height);

  VlImageEntry im = nullptr;
  VlComponentEntry cm = nullptr;
  HINSTANCE vlim = 0, cmgr = 0;
  std::string root;
};

#endif
