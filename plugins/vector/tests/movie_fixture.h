/*
 * movie_fixture.h: a movie on a stage: loaded, played to a frame and drawn
 * by the display list into a surface, saved as PNG.
 *
 * A MovieStage is the player's drawing path without its window: one
 * display list with the movie's hooks, the movie as level 0, a surface of
 * the depth asked for with the view fitted by the scale mode.  Frames are
 * reached as the player reaches them (a jump, or frame by frame), and each
 * Render redraws what the display list found dirty.
 */
#ifndef VECPLAY_TESTS_MOVIE_FIXTURE_H
#define VECPLAY_TESTS_MOVIE_FIXTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "vpdisplay.h"

namespace vprender {

class MovieStage {
 public:
  MovieStage();
  ~MovieStage();
  MovieStage(const MovieStage &) = delete;
  MovieStage &operator=(const MovieStage &) = delete;

  // The movie's bytes, in pieces of at most piece bytes (0: at once); the
  // movie's error (0, kMovieBadHeader or kMovieNoMemory).
  int Load(const std::vector<uint8_t> &bytes, size_t piece = 0);
  // A surface of the bits per pixel (and depth code, for 16 bits), the
  // movie's frame fitted into it by the scale mode; false when the surface
  // cannot be made.
  bool Show(uint16_t bitsPerPixel, uint16_t width, uint16_t height, bool antialias,
            uint16_t mode = vp::kScaleShowAll, uint16_t depthCode = 0xFFFF);
  // Jumps to frame n (SeekFrame with a jump); the dispatcher's answer.
  int GotoFrame(int16_t n);
  // One frame tick of every timeline on the stage, sprites included.
  void Tick();
  // Redraws the dirty area.
  void Render();
  bool SavePNG(const std::string &path);

  vp::DisplayList &list() { return list_; }
  vp::MoviePlayer &movie() { return movie_; }
  vp::Surface &surface() { return surface_; }
  // The level's root object, or null before the first frame.
  vp::DisplayObject *level() { return static_cast<vp::DisplayObject *>(movie_.object); }

 private:
  vp::MovieHooks hooks_{};
  vp::DisplayList list_;
  vp::MoviePlayer movie_;
  vp::Surface surface_{};
  bool haveSurface_ = false;
};

// Loads the movie, shows it at the size and depth, goes to the frame,
// renders and saves the PNG; the movie's error, or 1 when the surface or
// the PNG could not be made.
int RenderMovieFrame(const std::vector<uint8_t> &movie, int16_t frame, uint16_t bitsPerPixel,
                     uint16_t width, uint16_t height, bool antialias, const std::string &png,
                     uint16_t depthCode = 0xFFFF);

}  // namespace vprender

#endif
