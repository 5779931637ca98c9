// fontcmd.cpp: `corvane font` (fontcmd.h) over the font broker.
#include "fontcmd.h"

#include "cmdwords.h"
#include "fontbroker.h"
#include "usage.h"

#include "win16/dosfile.h"
#include "win16/gdibits.h"
#include "win16/gdidraw.h"
#include "win16/gdiinspect.h"

#include <dirent.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Opens one font through the font broker, prints how wide a text comes out in it and, when asked,
// draws the text into a PNG. corvane_RunFont checks the command line, reads the font, sets up a
// Root as the DOS side's drive and hands over to a Run. The Run opens the font by its DOS path or
// feeds its bytes to a stream, looks up a renderable font, then measures and draws. It must end
// before the Root: its destructor releases the stream, after which the temporary files are counted
// and the folder removed.
constexpr const char *kName = "font";
constexpr long long kLargestCanvas = 4096;  // pixels either way
constexpr int kMargin = 10;

struct FontOptions {
  std::string font;
  bool stream = false;
  // readCommandLine compares this default by value to tell whether --chunk was given, so a change
  // here must be made there too. 0 makes feed() do one empty write and send none of the bytes.
  long long chunk = 4096;
  long long junk = 0;  // bytes without a signature before the font
  double points = 0;
  bool hasSize = false;
  long long dpi = 96;
  std::string encoding;  // "": none given (the default character set)
  std::string text = "The quick brown fox";
  std::string png;
  long long width = 0, height = 0;  // 0: fit the text
  bool transparent = false;
};

bool readNumber(const char *name, const char *value, long long low, long long high, long long *out, std::string *why) {
  if (corvane_WholeNumber(value, low, high, out)) return true;
  *why = std::string(name) + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  return false;
}

bool readPoints(const char *value, FontOptions *o, std::string *why) {
  char *end = nullptr;
  errno = 0;
  const double points = std::strtod(value, &end);
  // Refuses an empty value (nothing read), trailing text as in 12pt, and an overflow flagged by
  // errno. The range is a negated test so that a NaN, which fails both comparisons, is refused
  // too.
  if (end == value || *end != '\0' || errno != 0 || !(points > 0 && points <= 1000)) {
    *why = "--size takes a point size above 0 and up to 1000";
    return false;
  }
  o->points = points;
  o->hasSize = true;
  return true;
}

// -1 to go on, else the status of the help or of a bad command line.
int readCommandLine(int argc, char **argv, FontOptions *o) {
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
    const char *arg = argv[i];
    if (corvane_IsHelp(arg)) return corvane_Help(kName);
    if (std::strcmp(arg, "--stream") == 0) {
      o->stream = true;
      continue;
    }
    if (std::strcmp(arg, "--transparent") == 0) {
      o->transparent = true;
      continue;
    }
    // Checked ahead of the value, so that an unknown last word is called unknown and not short of
    // a value. A new option with a value needs a place here and a line below.
    const char *takes[] = {"--chunk", "--junk", "--size", "--dpi", "--encoding", "--text", "--png", "--width", "--height"};
    bool known = false;
    for (const char *t : takes) known = known || std::strcmp(arg, t) == 0;
    if (!known) return corvane_BadUsage(kName, 2, "unknown option %s", arg);
    if (i + 1 >= argc) return corvane_BadUsage(kName, 2, "%s needs a value", arg);
    const char *value = argv[++i];
    std::string why;
    bool ok = true;
    if (std::strcmp(arg, "--chunk") == 0) ok = readNumber(arg, value, 0, 1 << 20, &o->chunk, &why);
    if (std::strcmp(arg, "--junk") == 0) ok = readNumber(arg, value, 0, 1 << 28, &o->junk, &why);
    if (std::strcmp(arg, "--size") == 0) ok = readPoints(value, o, &why);
    if (std::strcmp(arg, "--dpi") == 0) ok = readNumber(arg, value, 1, 2400, &o->dpi, &why);
    if (std::strcmp(arg, "--width") == 0) ok = readNumber(arg, value, 1, kLargestCanvas, &o->width, &why);
    if (std::strcmp(arg, "--height") == 0) ok = readNumber(arg, value, 1, kLargestCanvas, &o->height, &why);
    if (std::strcmp(arg, "--encoding") == 0) o->encoding = value;
    if (std::strcmp(arg, "--text") == 0) o->text = value;
    if (std::strcmp(arg, "--png") == 0) o->png = value;
    if (!ok) return corvane_BadUsage(kName, 2, "%s", why.c_str());
  }
  if (i == argc) return corvane_BadUsage(kName, 2, "no FONT to open");
  if (i + 1 < argc) return corvane_BadUsage(kName, 2, "unexpected argument %s", argv[i + 1]);
  if (!o->hasSize) return corvane_BadUsage(kName, 2, "--size is needed");
  if (!o->stream && (o->junk != 0 || o->chunk != 4096)) return corvane_BadUsage(kName, 2, "--chunk and --junk need --stream");
  o->font = argv[i];
  return -1;
}

__attribute__((format(printf, 2, 3))) int report(int status, const char *format, ...) {
  va_list args;
  va_start(args, format);
  corvane_ReportV(kName, status, format, args);
  va_end(args);
  return status;
}

// A host folder (in $TMPDIR, else /tmp) made the DOS root for the run (the streams' temporary
// files land in its TEMP folder), removed at the end; the font's folder is
// mounted in it as FONTS, its names used whole.
class Root {
 public:
  Root() {
    const char *temp = std::getenv("TMPDIR");
    // mkdtemp writes the chosen name over the six X's, so folder then holds the real path. If it
    // fails path_ stays empty, which corvane_RunFont and the destructor both test.
    std::string folder = std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/corvane-fontXXXXXX";
    if (mkdtemp(folder.data()) != nullptr) path_ = folder;
    if (!path_.empty()) w16dos_SetRoot(path_.c_str());
  }
  ~Root() {
    if (path_.empty()) return;
    w16dos_Mount(nullptr, nullptr, 0);
    w16dos_SetRoot(nullptr);
    // rmdir takes empty folders alone, so TEMP goes before its parent, and a file left in TEMP
    // keeps both in place.
    rmdir((path_ + "/TEMP").c_str());
    rmdir(path_.c_str());
  }
  const std::string &path() const { return path_; }
  // The temporary files left in TEMP.
  int leftovers() const {
    int n = 0;
    if (DIR *dir = opendir((path_ + "/TEMP").c_str())) {
      while (const dirent *entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++n;
      closedir(dir);
    }
    return n;
  }

 private:
  std::string path_;
};

// The text as the font takes it: its bytes, or for "Unicode" its UTF-8
// made 16-bit codes.
std::string textFor(const FontOptions &o) {
  if (o.encoding != "Unicode") return o.text;
  // Room for the worst case: one UTF-8 byte gives at most one 2-byte code, so 19 bytes of ASCII
  // need 38 of the 40 made here.
  std::string out(o.text.size() * 2 + 2, '\0');
  iconv_t cd = iconv_open("UCS-2LE", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  char *in = const_cast<char *>(o.text.data());
  size_t inLeft = o.text.size();
  char *to = out.data();
  size_t outLeft = out.size();
  // iconv stops at input it cannot convert; one byte is skipped and the rest tried again, so bad
  // UTF-8 is dropped and not fatal. A character past 16 bits goes the same way, its four bytes
  // skipped one by one.
  while (inLeft > 0 && iconv(cd, &in, &inLeft, &to, &outLeft) == static_cast<size_t>(-1) && errno != E2BIG) {
    ++in;
    --inLeft;
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// One opening of a font, from the broker to the picture. The stream, the font handles, the
// measuring context and the font are kept in members as soon as they are made, so that an early
// return leaves their release to the destructor.
class Run {
 public:
  explicit Run(const FontOptions &o) : o_(o) {}
  ~Run() {
    // Objects go first, while the producer, the handles and the measuring context still exist;
    // broker_ itself is destroyed after this body. If Open() failed both lists are empty and the
    // producer is not asked for.
    for (DlmObject *x : objects_) dlm_Call<int32_t>(x, DLM_RELEASE, &error_);
    for (void *h : handles_) dlm_Call<int32_t>(broker_.producer(), DLM_CFP_RELEASEFONTHANDLE, h, &error_);
    if (measureContext_ != 0) DeleteDC(measureContext_);
  }

  int go(const std::string &bytes, const std::string &dosPath) {
    if (!broker_.Open()) return report(1, "%s", broker_.error().c_str());
    void *opened = o_.stream ? fromStream(bytes) : fromFile(dosPath);
    if (opened == nullptr)
      return report(1, "%s: the font displayer found no font in it (neither a PFR font nor one in the kit's container)",
                    o_.font.c_str());
    handles_.push_back(opened);
    DlmObject *font = renderable();
    if (font == nullptr) return report(1, "the font displayer made no renderable font");
    return measureAndDraw(font);
  }

 private:
  void *fromFile(const std::string &dosPath) {
    return dlm_Call<void *>(broker_.producer(), DLM_CFP_CREATEFONTFROMFILE, int32_t{0}, int32_t{0}, dosPath.c_str(),
                            static_cast<void *>(nullptr), &error_);
  }

  // Junk first when asked, then the font, each in chunks of the size given
  // or of what the stream takes now, whichever is smaller.
  void *fromStream(const std::string &bytes) {
    DlmObject *stream = dlm_Call<DlmObject *>(broker_.producer(), DLM_CFP_CREATEFONTSTREAMHANDLER, int32_t{0},
                                              static_cast<const char *>(nullptr), &error_);
    if (stream == nullptr) return nullptr;
    objects_.push_back(stream);
    // One block of at most 65536 bytes serves for all the junk: --junk 100000 feeds 65536 bytes,
    // then the 34464 left.
    const std::string junk(static_cast<size_t>(std::min<long long>(o_.junk, 65536)), 'j');
    for (long long left = o_.junk; left > 0; left -= static_cast<long long>(junk.size()))
      if (!feed(stream, junk.substr(0, static_cast<size_t>(std::min<long long>(left, junk.size()))))) return nullptr;
    if (!feed(stream, bytes)) return nullptr;
    return dlm_Call<void *>(stream, DLM_CSTRM_COMPLETE, &error_);
  }

  bool feed(DlmObject *stream, const std::string &bytes) {
    if (o_.chunk == 0) return write(stream, bytes.data(), 0);
    for (size_t at = 0; at < bytes.size();) {
      // Asked again before each write, since the amount taken may be below the chunk. Zero or less
      // is an error, as a write of no bytes would never bring the loop to its end.
      const int32_t ready = dlm_Call<int32_t>(stream, DLM_CSTRM_ISWRITEREADY, &error_);
      if (ready <= 0) {
        report(1, "the font stream can take no more bytes (its temporary file could not be written)");
        return false;
      }
      const size_t n = std::min<size_t>({static_cast<size_t>(o_.chunk), static_cast<size_t>(ready), bytes.size() - at});
      if (!write(stream, bytes.data() + at, static_cast<int32_t>(n))) return false;
      at += n;
    }
    return true;
  }

  bool write(DlmObject *stream, const char *data, int32_t count) {
    if (dlm_Call<int32_t>(stream, DLM_CSTRM_WRITE, static_cast<const void *>(data), count, &error_) == 0) return true;
    report(1, "the font stream could not write its temporary file");
    return false;
  }

  // The opened font's face, looked up with the encoding and resolution
  // asked for, at the size.
  DlmObject *renderable() {
    // The list ends with a null and each font in it must be released, though the first alone is
    // used; MatchOf reads it before that release. The array is then freed by the broker.
    DlmObject **list = dlm_Call<DlmObject **>(broker_.producer(), DLM_CFP_LISTFONTS, &error_);
    if (list == nullptr) return nullptr;
    FontMatch match;
    for (int i = 0; list[i] != nullptr; ++i) {
      if (i == 0) match = FontBroker::MatchOf(list[i]);
      dlm_Call<int32_t>(list[i], DLM_RELEASE, &error_);
    }
    broker_.Free(list);
    match.hasEncoding = !o_.encoding.empty();
    match.encoding = o_.encoding;
    match.resolutionX = match.resolutionY = static_cast<int32_t>(o_.dpi);
    DlmObject *info = broker_.NewMatchInfo(match);
    void *handle = dlm_Call<void *>(broker_.producer(), DLM_CFP_LOOKUPFONT, info, &error_);
    dlm_Call<int32_t>(info, DLM_RELEASE, &error_);
    if (handle == nullptr) return nullptr;
    handles_.push_back(handle);
    measureContext_ = CreateCompatibleDC(0);
    context_ = broker_.NewRenderContext(measureContext_);
    objects_.push_back(context_);
    DlmObject *font = dlm_Call<DlmObject *>(broker_.producer(), DLM_CFP_GETRENDERABLEFONT, context_, handle,
                                            o_.points, &error_);
    // Put in front so that the destructor releases the font before the stream and the context:
    // [stream, context] becomes [font, stream, context].
    if (font != nullptr) objects_.insert(objects_.begin(), font);
    return font;
  }

  int measureAndDraw(DlmObject *font) {
    const std::string text = textFor(o_);
    const int32_t length = static_cast<int32_t>(text.size());
    // Entries past the codes stay -1: a converted text's count is the
    // broker's.
    std::vector<int32_t> positions(text.size() + 1, -1);
    const int32_t total = dlm_Call<int32_t>(font, DLM_CRF_MEASURETEXT, int32_t{0}, int32_t{0}, text.data(), length,
                                            positions.data(), length, &error_);
    // Positions are running totals, so a width is the difference of two neighbours: 7, 12, 20
    // prints 7, 5, 8. The first -1 ends the list.
    int32_t previous = 0;
    for (size_t i = 0; i < positions.size() && positions[i] >= 0; ++i) {
      std::printf("%d\n", positions[i] - previous);
      previous = positions[i];
    }
    std::printf("total %d\n", total);
    const int32_t ascent = dlm_Call<int32_t>(font, DLM_CRF_GETFONTASCENT, &error_);
    const int32_t descent = dlm_Call<int32_t>(font, DLM_CRF_GETFONTDESCENT, &error_);
    // Without --width the canvas is the text plus both margins, 180 pixels of text giving 200; the
    // cap of 4096 keeps the value within an INT16.
    const INT16 width = static_cast<INT16>(o_.width != 0 ? o_.width : std::min<long long>(total + 2 * kMargin, kLargestCanvas));
    const INT16 height =
        static_cast<INT16>(o_.height != 0 ? o_.height : std::min<long long>(ascent + descent + 2 * kMargin, kLargestCanvas));
    std::fflush(stdout);
    return o_.png.empty() ? 0 : drawInto(font, text, width, height);
  }

  int drawInto(DlmObject *font, const std::string &text, INT16 width, INT16 height) {
    const HDC dc = CreateCompatibleDC(0);
    const HBITMAP bitmap = CreateBitmap(width, height, 1, 24, nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    // The bitmap is made without bits, so its pixels are set here; with --transparent this white
    // is what shows behind the letters.
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    SetBkMode(dc, o_.transparent ? TRANSPARENT : OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    // A context of its own, since context_ stands on the measuring DC; it is released before the
    // DC under it is deleted.
    DlmObject *context = broker_.NewRenderContext(dc);
    dlm_Call<int32_t>(font, DLM_CRF_DRAWTEXT, context, int32_t{kMargin}, int32_t{kMargin}, int32_t{0}, text.data(),
                      static_cast<int32_t>(text.size()), &error_);
    dlm_Call<int32_t>(context, DLM_RELEASE, &error_);
    const bool saved = w16_SavePNG(bitmap, nullptr, o_.png.c_str());
    // A bitmap still selected into a DC cannot be deleted, so the old one is put back first. The
    // result of the save waits in saved until the clearing up is done.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    if (!saved) return report(1, "--png: cannot write %s", o_.png.c_str());
    return 0;
  }

  const FontOptions &o_;
  FontBroker broker_;
  int32_t error_ = 0;
  std::vector<DlmObject *> objects_;  // released first to last: fonts, streams, contexts
  std::vector<void *> handles_;
  HDC measureContext_ = 0;
  DlmObject *context_ = nullptr;
};

}  // namespace

int corvane_RunFont(int argc, char **argv) {
  FontOptions o;
  if (int status = readCommandLine(argc, argv, &o); status >= 0) return status;
  std::ifstream in(o.font, std::ios::binary);
  struct stat st;
  if (!in || stat(o.font.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
    return corvane_BadUsage(kName, 2, "cannot read %s", o.font.c_str());
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Root root;
  if (root.path().empty()) return report(1, "cannot make a folder for the run: %s", std::strerror(errno));
  const size_t slash = o.font.rfind('/');
  // fonts/a.pfr splits into fonts/ and a.pfr, and a bare a.pfr into . and a.pfr.
  const std::string folder = slash == std::string::npos ? "." : o.font.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? o.font : o.font.substr(slash + 1);
  if (!w16dos_Mount("FONTS", folder.c_str(), W16DOS_MOUNT_READONLY | W16DOS_MOUNT_WHOLE_NAMES))
    return report(1, "cannot reach the folder of %s", o.font.c_str());
  int status;
  {
    // The block ends the Run here, since its destructor releases the stream; a count made earlier
    // could find temporary files still in use.
    Run run(o);
    status = run.go(bytes, "C:\\FONTS\\" + name);
  }
  if (int left = root.leftovers(); left != 0) status = report(1, "%d temporary file(s) left behind", left);
  return status;
}
