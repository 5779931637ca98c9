/*
 * gallery_fixture.h: the gallery movie, a small scene of what the player
 * draws, for the depth gallery, the comparison with cairo, the movie fuzz
 * target's seeds and the frame-rate benchmark.
 *
 * Its plain pieces (solid and translucent fills, curves, strokes, placed by
 * translation, one scaled inside a sprite) are also written as a scene for
 * tests/rasteroracle.py, in pixels, so cairo can draw the same picture.
 * The full gallery adds what cairo is not asked to draw: gradients, a
 * morph, a text, a mask and a bitmap fill without bits.  Each frame after
 * the first moves the pieces a little.
 */
#ifndef VECPLAY_TESTS_GALLERY_FIXTURE_H
#define VECPLAY_TESTS_GALLERY_FIXTURE_H

#include <string>

#include "zrvwriter.h"

namespace vpgallery {

struct Options {
  int width = 160;   // pixels of the movie's frame
  int height = 120;
  bool full = true;  // with the pieces cairo does not draw
  int frames = 1;    // each after the first moves the pieces
};

zrv::Movie GalleryMovie(const Options &options);
// The plain pieces at frame 0 as a scene of tests/rasteroracle.py over
// white; anti-aliased unless aliased is set.
std::string GalleryScene(const Options &options, bool aliased);

}  // namespace vpgallery

#endif
