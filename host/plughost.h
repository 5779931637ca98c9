/*
 * plughost.h: the shell's side of the plug-in programming interface, for
 * `corvane play` and the tests of the plug-ins.
 *
 * Finding: the project's plug-in libraries (every library that links the
 * glue) declare their MIME types and file extensions in their version
 * blocks, read through VER without loading them.  A type is matched
 * without regard to case against every declaration, a "*" declaration only
 * when no other matches; an extension likewise.
 *
 * A PlugHost plays one instance of one plug-in: it loads the library,
 * exchanges the tables (the plug-in table in a buffer of at least 60 bytes
 * whatever size it declares, the host table a recording one whose version
 * word and declared size are the host's knobs), makes the page (a
 * top-level window at the screen's corner) and the instance's area in it:
 * a child window, or for a windowless instance a drawable, a memory
 * context over a page-sized bitmap.  Every call either way is one line of
 * the log (PlugLog): the virtual time in milliseconds, the function, its
 * arguments (strings C-quoted; no pointer is ever printed, blocks and
 * streams go by number) and its result.
 *
 * What the host functions do: MemAlloc and MemFree keep a list of the
 * blocks out, named by number; Status, ReloadPlugins, PostURL and the
 * reserved slots are recorded; GetURL and GetURLNotify are recorded and
 * never fetched, except that a URL given to serve (with no target) is
 * answered by a new stream of its file and, for GetURLNotify, the
 * plug-in's URLNotify once that stream has ended; streams the plug-in
 * opens towards the host are recorded with their data; GetValue answers
 * the host's window and the three knobs; InvalidateRect and ForceRedraw
 * become paints of the area (WM_PAINT to the child window, or HandleEvent
 * with WM_PAINT, the drawable in wParam and the rectangle's address in
 * lParam); a function whose slot lies past the declared host-table size is
 * refused and recorded as such.
 *
 * Failures: an entry point that answers an error marks the host failed and
 * is reported through the log and failure(); callers end the play then.  A
 * WriteReady or Write that answers less than 0 is no error: it asks for the
 * end of the stream, which is broken off; whatever DestroyStream answers
 * for a stream broken off is logged, no failure.  Leaks: MemAlloc blocks still out
 * at the end, and windows, GDI objects, menus and timers live after the
 * plug-in was unloaded beyond those before it was loaded, are logged by
 * name.
 */
#ifndef CORVANE_PLUGHOST_H
#define CORVANE_PLUGHOST_H

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugglue/qxapi.h"
#include "win16/gdi.h"
#include "win16/window.h"

/* ---- Finding plug-ins -------------------------------------------------- */

/* What a plug-in library declares: parallel lists, entry i of each for MIME
 * type i. */
struct PlugInfo {
  std::string module;
  std::vector<std::string> types;
  std::vector<std::vector<std::string>> extensions;  // per type, without dots
  std::vector<std::string> openNames;
};

/* The declarations of a module's version block: false when it has none or
 * declares no MIME type. */
bool corvane_ReadPluginInfo(const std::string &module, PlugInfo *info);

/* The project's plug-in libraries that declare something, in the list's
 * order. */
std::vector<PlugInfo> corvane_PluginLibraries();

/* A plug-in for a MIME type (when not empty) or else a file extension,
 * among `plugins` or only the one named `module` (when not empty): the
 * plug-in and the type it takes the content as (for an extension, its
 * declared type; for a "*" match, the type asked for, or
 * "application/octet-stream").  Null with *why set when none takes it. */
struct PlugChoice {
  const PlugInfo *plugin = nullptr;
  std::string type;
};
PlugChoice corvane_ChoosePlugin(const std::vector<PlugInfo> &plugins, const std::string &module,
                                const std::string &type, const std::string &extension, std::string *why);

/* ---- The log ----------------------------------------------------------- */

/* One line per event, "MS WHAT", to a file (or nowhere). */
class PlugLog {
 public:
  explicit PlugLog(FILE *to) : to_(to) {}
  void line(const std::string &what);
  void setTarget(FILE *to) { to_ = to; }
  const std::vector<std::string> &lines() const { return lines_; }

 private:
  FILE *to_;
  std::vector<std::string> lines_;  // kept for the tests that read them
};

/* A string as the log writes it: C-quoted, or null. */
std::string corvane_Quoted(const char *text);
std::string corvane_QuotedBytes(const void *bytes, size_t length);

/* ---- One play ---------------------------------------------------------- */

/* The host's knobs. */
struct PlugHostOptions {
  uint16_t hostVersion = 0x000B;
  uint16_t hostSize = sizeof(QXHostFuncs);   // 88
  uint16_t funcsSize = sizeof(QXPluginFuncs); // 60
  bool offline = false;
  bool javascript = true;
  bool asd = false;
  bool java = false;  // GetJavaEnv answers an environment (of no VM: a token to test for)
  std::map<std::string, std::string> served;  // URL -> host file, read when asked
  std::string cacheFolder;  // host folder for the files StreamAsFile names (DOS C:\CVSTREAM)
  std::string printerDriver = "PSCRIPT";  // the printer's, for CreateDC
};

/* Where the instance lives on the page. */
struct PlugArea {
  uint16_t mode = QX_EMBED;
  int16_t width = 320;
  int16_t height = 240;
  bool windowless = false;
};

/* A stream the plug-in opened towards the host. */
struct HostStreamRecord {
  int number;
  std::string type, target, data;
  bool ended = false;
};

class PlugHost {
 public:
  PlugHost(PlugHostOptions options, PlugLog *log);
  ~PlugHost();
  PlugHost(const PlugHost &) = delete;
  PlugHost &operator=(const PlugHost &) = delete;

  /* Loads the plug-in and hands over both tables: false (reported) when
   * it cannot be loaded or either export answers an error. */
  bool load(const std::string &module);
  /* The page, the area and the instance: New with the attributes in order
   * (a null value where none was given), then SetWindow.  False when New
   * or SetWindow answers an error. */
  bool create(const std::string &type, const PlugArea &area,
              const std::vector<std::pair<std::string, const char *>> &attributes);

  /* The stream driver.  A stream begins with NewStream and is fed in
   * turns: each turn asks WriteReady and writes at most `chunk` bytes (0:
   * as much as the plug-in takes) until it has offered `blocks` blocks
   * (0: until the plug-in stops taking); when every byte is taken, a
   * QX_ASFILE stream's data is named to StreamAsFile and DestroyStream
   * ends it, then URLNotify for a notifying request.  Numbers name
   * streams. */
  int beginStream(const std::string &url, const std::string &type, std::vector<uint8_t> data,
                  bool notify = false, void *notifyData = nullptr);
  void feed(int stream, uint32_t chunk, uint32_t blocks);
  /* Every stream that is still open, fed one turn; streams the host began
   * for served requests are among them. */
  void feedAll(uint32_t chunk, uint32_t blocks);
  bool streaming() const;
  bool streamEnded(int stream) const;
  /* Ends the streams left open (reason QXRES_USER_BREAK). */
  void breakStreams();

  /* Paints the windowless area if the plug-in invalidated it. */
  void paintPending();
  /* Input to a windowless instance, as HandleEvent (area coordinates). */
  void sendEvent(uint16_t message, uint32_t wParam, int16_t x, int16_t y);
  /* SetWindow again with a new size, or with the window taken away. */
  bool resize(int16_t width, int16_t height);
  bool takeWindowAway();
  /* A print: embedded (the area on a printed page) or full-page; the page
   * printed, when there is one, is saved as a PNG at `pagePath` (when not
   * empty).  False when the printer's context could not be made. */
  bool print(bool fullPage, const std::string &pagePath);

  /* Destroy (saved data recorded and freed), QX_SHUTDOWN, the page's
   * windows gone, the library freed, leaks logged.  Safe to call twice. */
  void end();
  /* Destroy alone, when the play destroys the instance before its end. */
  void destroy();

  /* The area on the screen (windowed) or in the drawable, and its pixels
   * saved as a PNG. */
  bool saveFrame(const std::string &path) const;
  POINT areaScreenOrigin() const;
  HWND pluginWindow() const { return child_; }
  HWND pageWindow() const { return page_; }
  bool windowless() const { return area_.windowless; }
  bool alive() const { return instanceAlive_; }

  bool failed() const { return !failure_.empty(); }
  const std::string &failure() const { return failure_; }
  const std::vector<HostStreamRecord> &hostStreams() const { return hostStreams_; }
  size_t blocksOut() const { return blocks_.size(); }

  /* The host functions' side (called through the recording table). */
  struct Stream;
  struct Calls;

 private:
  friend struct Calls;
  // The print record's layouts (qxapi.h): which one a plug-in reads.
  enum class PrintLayout { NoType, Packed, Aligned4 };

  void fail(const std::string &what);
  void log(const std::string &what) { log_->line(what); }
  // Whether a host function's slot lies inside the declared table (logged when not).
  bool slotPresent(size_t offset, const char *name);
  // Whether the plug-in filled a slot inside the size the host declared.
  bool pluginTableHas(size_t offset) const;
  // The same for an entry point the play cannot go without: a failure when not.
  bool needEntry(size_t offset, const char *name);
  const QXPluginFuncs &funcs() const { return *reinterpret_cast<const QXPluginFuncs *>(pluginTable_.data()); }
  PrintLayout printLayout() const;
  std::string servedType(const std::string &file) const;
  void placePage();
  bool makeDrawable();
  void dropDrawable();
  QXWindow windowRecord() const;
  bool setWindow(const QXWindow &record);
  void invalidate(const QXRect &rect);
  void endStream(Stream &s, QXReason reason);
  void writeTurn(Stream &s, uint32_t chunk, uint32_t blocks);
  void endAsked(Stream &s);
  std::string cacheFile(const Stream &s);
  void logLeaks();

  PlugHostOptions options_;
  PlugLog *log_;
  std::string module_;
  HINSTANCE library_ = 0;
  std::vector<uint8_t> pluginTable_;  // at least 60 bytes, zeros where the plug-in writes nothing
  std::vector<uint8_t> hostTable_;    // at least 88 bytes
  QXP instance_{};
  bool initialized_ = false;
  bool instanceAlive_ = false;
  PlugArea area_;
  int16_t areaX_ = 0, areaY_ = 0;   // the area in the page's client coordinates
  HWND page_ = 0, child_ = 0;
  HDC drawable_ = 0;
  HBITMAP drawableBitmap_ = 0;
  HGDIOBJ drawableOld_ = 0;
  bool windowTaken_ = false;
  bool paintPending_ = false;
  QXRect pending_{};
  std::vector<std::unique_ptr<Stream>> streams_;
  std::vector<HostStreamRecord> hostStreams_;
  std::vector<std::unique_ptr<QXStream>> hostRecords_;  // the records of hostStreams_, index for index
  std::map<void *, std::pair<int, uint32_t>> blocks_;  // block -> number, size
  int nextBlock_ = 1;
  int nextStream_ = 1;
  int nextNotify_ = 1;
  int cacheFiles_ = 0;
  std::string failure_;
  UINT windowsBefore_ = 0, menusBefore_ = 0, timersBefore_ = 0, mmTimersBefore_ = 0;
  DWORD gdiBefore_ = 0;
  bool ended_ = false;
};

#endif
