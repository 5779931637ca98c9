// mpplay.cpp: progressive playback: the playable map, the progress updates,
// the playable selection, automatic playback and the controller filter
// (see mpview.h).
#include "mpview.h"

#include "win16/dosfile.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

enum : WORD { kActPlay = 8, kActGoToTime = 12, kActVolume = 14, kActSelectionBegin = 29, kActSelectionDuration = 30 };
// Bounds on the time map: buildMap takes four samples per whole second of movie but stays within
// these, so the divisor n - 1 there is at least 19.
constexpr DWORD kMostSamples = 100, kFewestSamples = 20;
constexpr DWORD kNewestPanorama = 4100;

// The parameter carries the address of a time record. There is no null check here, so callers test
// it for 0 first.
const MpTimeRecord &recordAt(DWORD parameter) { return *reinterpret_cast<const MpTimeRecord *>(uintptr_t(parameter)); }

// Clears the view's busy flag on every way out.
struct BusyGuard {
  INT16 &busy;
  explicit BusyGuard(INT16 &flag) : busy(flag) { busy = 1; }
  ~BusyGuard() { busy = 0; }
};

}  // namespace

// Needs a table that never decreases, which buildMap ensures. The search keeps low on an entry
// below bytes, or on 0, and ends when middle meets it. With entries 10, 20, 30, 40 and 25 bytes,
// middle goes 1, 2, 1 and the answer is one timeStep. Time is set on every path, 0 when nothing
// has arrived.
PlayableMap::Status PlayableMap::Lookup(DWORD bytes, DWORD *time) const {
  if (!table || entryCount == 0 || table[0] > bytes) {
    *time = 0;
    return nothing;
  }
  if (table[entryCount - 1] <= bytes) {
    *time = duration;
    return everything;
  }
  DWORD low = 0, high = entryCount - 1, middle = (entryCount - 1) / 2;
  do {
    if (table[middle] < bytes) low = middle;
    else high = middle;
    // Rounds down, so middle settles on low once the two are neighbours, which ends the loop.
    middle = (low + high) / 2;
  } while (middle > low);
  *time = middle != 0 ? middle * timeStep : 1;
  return partly;
}

// The map of the attached movie: the bytes each stretch of movie time
// needs, from where its samples lie in the file.
BOOL MovieView::buildMap(DWORD bytes, DWORD total) {
  const DWORD movie = Movie();
  const DWORD scale = ImTimeScale(movie), duration = ImDuration(movie);
  // Ten seconds (duration 6000, scale 600) give 40 samples, a timeStep of 5999 / 39 = 153 and 41
  // entries. A zero scale takes the minimum, which also avoids the division.
  const DWORD samples = scale == 0 || duration == 0 ? kFewestSamples : std::max(kFewestSamples, 4 * (duration / scale));
  const DWORD tracks = ImTrackCount(movie);
  map.duration = duration;
  if (CheckPanoramaMovie(movie)) {
    // A panorama shows once its first sample has arrived and plays once all of it has.
    map.entryCount = 2;
    // Entry 0 is lowered below to the earliest end of a sample; entry 1 stays at the full length.
    // Lookup then answers time 1 in between, so timeStep is not needed here.
    map.table.reset(new (std::nothrow) DWORD[2]{total, total});
    if (!map.table) return 0;
    for (DWORD track = 1; track <= tracks; ++track) {
      const DWORD media = ImTrackMedia(ImTrackAt(movie, track));
      MpTimeRecord end{duration, scale, 0};
      // Samples are located in the media's own time scale, so the movie's duration is converted
      // before it bounds the loop.
      ImRescaleTime(&end, ImMediaTimeScale(media));
      for (DWORD t = 1; t <= DWORD(end.value); ++t) {
        DWORD offset = 0, size = 0;
        if (ImSampleLocation(media, &offset, &size, t) == 0) map.table[0] = std::min(map.table[0], offset + size);
      }
    }
  } else {
    const DWORD n = std::min(samples, kMostSamples);
    map.timeStep = std::max<DWORD>(1, (duration - 1) / (n - 1));
    map.entryCount = n + 1;
    // Zeroed, because 0 marks an entry for which no sample was located until the passes below fill
    // it.
    map.table.reset(new (std::nothrow) DWORD[n + 1]());
    if (!map.table) {
      map.entryCount = 0;
      lastError = -108;
      return 0;
    }
    for (DWORD track = 1; track <= tracks; ++track) {
      const DWORD media = ImTrackMedia(ImTrackAt(movie, track));
      MpTimeRecord step{map.timeStep, scale, 0};
      ImRescaleTime(&step, ImMediaTimeScale(media));
      const DWORD mediaStep = std::max<DWORD>(1, DWORD(step.value));
      for (DWORD j = 0; j + 1 < map.entryCount; ++j) {
        DWORD offset = 0, size = 0;
        if (ImSampleLocation(media, &offset, &size, 1 + j * mediaStep) == 0)
          map.table[j] = std::max(map.table[j], offset + size);
      }
    }
    const DWORD *firstSet = std::find_if(map.table.get(), map.table.get() + map.entryCount, [](DWORD e) { return e != 0; });
    // With no sample located at all, the entries become the largest DWORD, so that Lookup answers
    // nothing rather than everything.
    const DWORD lead = firstSet != map.table.get() + map.entryCount ? *firstSet : 0xFFFFFFFF;
    for (DWORD k = 0; k < map.entryCount && map.table[k] == 0; ++k) map.table[k] = lead;
    // The running maximum fills later gaps, and the last entry that the sampling loop leaves out,
    // and gives the rising order the binary search relies on.
    for (DWORD k = 1; k < map.entryCount; ++k) map.table[k] = std::max(map.table[k], map.table[k - 1]);
  }
  map.Lookup(bytes, &playableEnd);
  return 1;
}

// Opens and attaches the movie on the first call that can, then moves the playable end on. Most
// failures answer 1, so a later call tries again; 0 is kept for a panorama the installed component
// is too old to show.
BOOL MovieView::UpdateProgress(const char *path, DWORD bytes, DWORD total) {
  // A call arriving while another is still at work returns at once, and no runtime call is made
  // before StartRuntime succeeds.
  if (busy || window == 0 || !StartRuntime()) return 1;
  BusyGuard guard(busy);
  if (ImPendingError() != 0) ImClearError();
  if (Movie() == 0) {
    if (path == nullptr) return 1;
    if (!mp_DataHandlerAvailable() && fileReference == 0) {
      if (ImOpenFile(path, &fileReference, 0) != 0) {
        fileReference = 0;
        return 1;
      }
      // The full path is kept for the size query below, which then does not depend on the current
      // directory.
      if (dos_fullpath(filePath_, path, sizeof filePath_) == nullptr) filePath_[0] = 0;
    }
    DWORD movie = 0;
    if (OpenMovie(&movie, path) != 0 || movie == 0) return 1;
    if (panoramaSubtype != 0 && PanoramaVersion() < kNewestPanorama) {
      ImSetActive(movie, 0);
      ImDisposeMovie(movie);
      return 0;
    }
    // Until AttachMovie succeeds the movie belongs to this function, which must dispose of it on
    // each failing path.
    if (!AttachMovie(movie)) {
      ImDisposeMovie(movie);
      return 1;
    }
    ImSetActive(movie, 1);
    buildMap(bytes, total);
    SetFilterInstalled(1);
  }
  // Without a byte count, the size of the file on disk stands for what has arrived.
  if (!mp_DataHandlerAvailable() && fileReference != 0 && bytes == 0) {
    W16Stat status{};
    if (dos_stat(filePath_, &status) == 0) bytes = DWORD(status.size);
  }
  if (totalLength == 0) totalLength = LONG(total);
  UpdatePlayableEnd(bytes);
  // The controller appears and the view becomes ready only after some stretch has been applied.
  if (appliedEnd != 0) {
    if (!controllerApplied) SetControllerVisible(controllerWanted);
    ready = 1;
  }
  return 1;
}

// playableEnd is what the data allows, appliedEnd what the controller was last given. When a
// reload is put off or fails, appliedEnd stays behind and the next call tries again.
BOOL MovieView::UpdatePlayableEnd(DWORD bytes) {
  DWORD time = 0;
  const PlayableMap::Status status = map.Lookup(bytes, &time);
  if (status == PlayableMap::nothing) return 0;
  BOOL result = 0;
  bool reloaded = false;
  if (status == PlayableMap::everything) {
    if (!mp_DataHandlerAvailable()) reloaded = ReloadMovie(nullptr);
    result = 1;
  }
  // Both halves matter: after buildMap, playableEnd already equals time, and only the comparison
  // with appliedEnd lets the first update through.
  if (time <= playableEnd && playableEnd <= appliedEnd) return result;
  playableEnd = time;
  if (mp_DataHandlerAvailable()) {
    result = 1;
  } else if (!reloaded) {
    const DWORD movie = Movie();
    const DWORD now = ImCurrentTime(movie, nullptr);
    // A playing movie is reloaded only within its last applied second. With scale 600, appliedEnd
    // 3000 and position 2500, 500 units remain and the reload goes ahead.
    const bool nearEnd = appliedEnd - now < ImTimeScale(movie) && playableEnd > appliedEnd;
    if (!playing() || nearEnd) result = ReloadMovie(nullptr);
  }
  if (result) {
    appliedEnd = playableEnd;
    SetPlayableSelection(playableEnd);
  }
  return result;
}

BOOL MovieView::SetPlayableSelection(DWORD time) {
  const DWORD movie = Movie();
  if (movie == 0) return 1;
  // FilterAction refuses selection changes while the lock is set, so it is lifted for this one
  // action and set again right after.
  selectionLocked = 0;
  // A length of 0 is raised to 1, so the selection is never empty.
  MpTimeRecord duration{time != 0 ? time : 1, ImTimeScale(movie), 0};
  act(kActSelectionDuration, DWORD(uintptr_t(&duration)));
  selectionLocked = 1;
  return 1;
}

// A percentage of 0 only stores the setting; any other starts play at once if there is a
// controller and the position is short of the playable end, or the movie loops.
INT16 MovieView::SetAutoplay(INT16 percentage) {
  const INT16 previous = autoplayPercent;
  autoplayPercent = percentage;
  if (controller != 0 && percentage != 0) {
    const DWORD now = ImCurrentTime(Movie(), nullptr);
    if (now < playableEnd - 1 || looping) Play();
  }
  return previous;
}

// A nonzero answer holds the action back; 0 lets it through. Parameters that are record addresses
// are tested for 0 before they are read.
DWORD MovieView::FilterAction(WORD action, DWORD parameter) {
  switch (action) {
    case kActPlay:
      if (parameter == 0) {
        // With playableEnd 1200, a stop at 700 turns autoplay off, while one at 1199 counts as
        // running out of data and leaves it on.
        if (ImCurrentTime(Movie(), nullptr) < playableEnd - 1) SetAutoplay(0);  // stopped before the end
        return 0;
      }
      return selectionLocked && playableEnd <= 1;
    case kActGoToTime:
      // Jumping exactly to playableEnd is allowed, anything past it is held back.
      return selectionLocked && Movie() != 0 && parameter != 0 && DWORD(recordAt(parameter).value) > playableEnd;
    case kActVolume: return volumeLocked != 0;
    case kActSelectionBegin: return selectionLocked != 0;
    case kActSelectionDuration: {
      if (selectionLocked) return 1;
      if (parameter == 0) return 0;
      // The position stays inside the new selection.
      const MpTimeRecord &record = recordAt(parameter);
      const DWORD end = DWORD(record.value);
      // A selection ending at 500 with the position at 600 moves the position to 499; an end of 0
      // moves it to 0.
      if (end <= ImCurrentTime(Movie(), nullptr)) goToTime(end != 0 ? end - 1 : 0, record.scale);
      return 0;
    }
    default: return 0;
  }
}

// The reference is the view's address, which turns the plain callback into a method call. With a
// reference of 0 each action passes.
extern "C" DWORD INTERNALCONTROLLERFILTERFUNC(DWORD, WORD action, DWORD parameter, DWORD reference) {
  auto *view = reinterpret_cast<MovieView *>(uintptr_t(reference));
  return view != nullptr ? view->FilterAction(action, parameter) : 0;
}
