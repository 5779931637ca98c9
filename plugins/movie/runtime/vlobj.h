/*
 * vlobj.h: the runtime's objects and their numbers.
 *
 * Every object the plug-in holds (movie, controller, track, media, handle,
 * picture, file reference) is a number of one table; tracks and media are
 * the movie's number with the track's index in the high byte, so they go
 * when their movie does.  The latest error is kept here for ImLastError.
 */
#ifndef VLOBJ_H
#define VLOBJ_H

#include "vlmovie.h"
#include "win16/gdi.h"

#include <map>
#include <memory>

struct VlController;

// An open movie: its description, where its samples are read, its box and
// the time its controller (if any) stands at.
struct VlMovie {
  VlMovieFile file;
  VlReadFn read;               // reads samples, for as long as the movie lives
  std::function<void()> done;  // gives the source back (a data handler's instance)
  bool throughHandler = false; // read through the data handler
  RECT box{};                  // where it is drawn, from the frame size at first
  DWORD time = 0;              // in the movie's time scale
  bool active = true;
  VlController *controller = nullptr;
  ~VlMovie() { if (done) done(); }
};

// The last error (ImLastError); pending until ImClearError.
LONG vl_Fail(LONG error);
LONG vl_LastError();
LONG vl_PendingError();
void vl_ClearError();

VlMovie *vl_Movie(DWORD number);
DWORD vl_AddMovie(std::unique_ptr<VlMovie> movie);
// Forgets the movie (vl_DisposeMovie, vlctl.h, also detaches its controller).
void vl_EraseMovie(DWORD number);

// Gives back the data handler's instances of every movie read through
// it, before the handler goes; their reads fail from then on.
void vl_DetachHandlerMovies();

// Track and media numbers: movie number | index << 24 (index from 1).
DWORD vl_TrackNumber(DWORD movie, DWORD index);
const VlTrack *vl_Track(DWORD number, VlMovie **movie = nullptr);

// Reads a frame of `track` as a bottom-up-free 24-bit DIB (top-down, rows
// of B, G, R padded to 32 bits); false when it cannot be read.
bool vl_ReadFrame(VlMovie *movie, const VlTrack &track, long sample, std::vector<BYTE> *dib);

#endif
