// plughost.cpp: the plug-in host: finding plug-ins by their version
// blocks, the recording host table, the page and the instance's area, the
// stream driver, URL requests, printing, frames and the leak count.
#include "plughost.h"
#include "cmdwords.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "plugglue/qxexports.h"
#include "win16/clock.h"
#include "win16/dosfile.h"
#include "win16/gdibits.h"
#include "win16/gdiinspect.h"
#include "win16/harness.h"
#include "win16/input.h"
#include "win16/keyboard.h"
#include "win16/module.h"
#include "win16/paint.h"
#include "win16/ver.h"

namespace {

// The libraries that link the glue, from the component list.
const char *const kPluginLibraries[] = {
#include "cv_plugins.inc"
    nullptr};

constexpr char kUserAgent[] = "Corvane/1.0 (Win16; I)";
constexpr char kPageClass[] = "CorvanePage";
constexpr char kAreaClass[] = "CorvanePluginArea";
// This name does double duty: the cache folder is mounted under it, and cacheFile() builds the
// paths a plug-in is given as C:\CVSTREAM\name from it. Both uses must stay in step.
constexpr char kCacheDrive[] = "CVSTREAM";
constexpr char kOctetStream[] = "application/octet-stream";
// Version strings are looked up in this one language block only, so a module that keeps its
// strings under another block reads as having none.
constexpr char kStringBlock[] = "\\StringFileInfo\\040904E4\\";
// An embedded page's margin around the area; a full page is the area.
constexpr int16_t kMargin = 8;
// A stream the plug-in takes nothing of for this long is broken off.
constexpr DWORD kStallMillis = 60000;
// The most bytes of a Write towards the host the log shows.
constexpr size_t kLoggedBytes = 256;

PlugHost *g_host = nullptr;  // the one play the host functions serve

// Returns the empty string both for a missing key and for an empty value, so callers cannot tell
// the two apart. The reported length may count a terminator, which is why the copy stops at the
// first zero byte or at that length, whichever comes first.
std::string versionString(const std::vector<BYTE> &block, const char *key) {
  void *value = nullptr;
  UINT length = 0;
  const std::string path = std::string(kStringBlock) + key;
  if (!VerQueryValue(block.data(), path.c_str(), &value, &length) || length == 0) return "";
  return std::string(static_cast<const char *>(value), strnlen(static_cast<const char *>(value), length));
}

// Module names, MIME types and extensions all compare through here, so upper and lower case do not
// matter in any of them.
bool sameText(const std::string &a, const std::string &b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The result is cut at 511 characters by the fixed buffer. Text of open length, such as the
// attribute list of New or the bytes of saved data, is therefore joined on as std::string outside
// the call.
__attribute__((format(printf, 1, 2))) std::string format(const char *f, ...) {
  char buffer[512];
  va_list args;
  va_start(args, f);
  std::vsnprintf(buffer, sizeof buffer, f, args);
  va_end(args);
  return buffer;
}

const char *modeName(uint16_t mode) { return mode == QX_FULL ? "full" : "embed"; }

std::string stypeName(uint16_t stype) {
  return stype == QX_NORMAL ? "normal" : stype == QX_ASFILE ? "asfile" : std::to_string(stype);
}

const char *reasonName(QXReason r) {
  return r == QXRES_DONE ? "done" : r == QXRES_NETWORK_ERR ? "network-error" : r == QXRES_USER_BREAK ? "break" : "other";
}

// Messages without a name here still log readably as four hex digits, so an input script may send
// others without a change to this table.
std::string messageName(uint16_t message) {
  switch (message) {
    case WM_PAINT: return "WM_PAINT";
    case WM_MOUSEMOVE: return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP: return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK: return "WM_LBUTTONDBLCLK";
    case WM_RBUTTONDOWN: return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP: return "WM_RBUTTONUP";
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_CHAR: return "WM_CHAR";
    default: return format("0x%04X", message);
  }
}

std::string rectText(const QXRect &r) { return format("%u,%u,%u,%u", r.left, r.top, r.right, r.bottom); }

void registerClasses() {
  // Window classes outlive a single host, so a second PlugHost in the same process must not
  // register them again. The flag is set only when both registrations succeeded.
  static bool registered = false;
  if (registered) return;
  WNDCLASS page{};
  page.lpfnWndProc = DefWindowProc;
  page.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  page.lpszClassName = kPageClass;
  WNDCLASS area = page;
  // Without this style Windows sends a second quick press as another WM_LBUTTONDOWN and not as
  // WM_LBUTTONDBLCLK. The page class is copied before the style is added, so the page itself does
  // not get it.
  area.style = CS_DBLCLKS;
  area.lpszClassName = kAreaClass;
  registered = RegisterClass(&page) != 0 && RegisterClass(&area) != 0;
}

}  // namespace

// ---- Finding plug-ins ---------------------------------------------------

bool corvane_ReadPluginInfo(const std::string &module, PlugInfo *info) {
  // A module counts as a plug-in only when it has a version block with a non-empty MIMEType
  // string. Every check that can fail comes before the first write to info, so a false answer
  // leaves the caller's record as it was.
  DWORD handle;
  const DWORD size = GetFileVersionInfoSize(module.c_str(), &handle);
  if (size == 0) return false;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfo(module.c_str(), handle, size, block.data())) return false;
  const std::string types = versionString(block, "MIMEType");
  if (types.empty()) return false;
  info->module = module;
  info->types = corvane_Split(types, '|');
  const std::vector<std::string> extents = corvane_Split(versionString(block, "FileExtents"), '|');
  info->openNames = corvane_Split(versionString(block, "FileOpenName"), '|');
  // Extensions run parallel to types, one list per type, and are padded with empty lists. Types
  // "a/b|c/d" with extents "x,y" give {x,y} for a/b and an empty list for c/d, so code may index
  // extensions by a type's index. The open names get no such padding.
  info->extensions.clear();
  for (size_t i = 0; i < info->types.size(); ++i)
    info->extensions.push_back(i < extents.size() ? corvane_Split(extents[i], ',') : std::vector<std::string>{});
  return true;
}

std::vector<PlugInfo> corvane_PluginLibraries() {
  std::vector<PlugInfo> found;
  // The list ends at its null entry, and a library without usable version strings is left out
  // silently. The order of the list is kept, which decides between plug-ins that take the same
  // type.
  for (const char *const *name = kPluginLibraries; *name != nullptr; ++name) {
    PlugInfo info;
    if (corvane_ReadPluginInfo(*name, &info)) found.push_back(std::move(info));
  }
  return found;
}

PlugChoice corvane_ChoosePlugin(const std::vector<PlugInfo> &plugins, const std::string &module,
                                const std::string &type, const std::string &extension, std::string *why) {
  // Two passes: the declarations of that type or extension, then "*".
  for (const bool wildcard : {false, true}) {
    // The first match in list order wins within a pass. A given type decides alone and the
    // extension is then ignored. The choice points into the caller's vector, so that vector must
    // outlive it and must not be changed meanwhile.
    for (const PlugInfo &p : plugins) {
      if (!module.empty() && !sameText(p.module, module)) continue;
      for (size_t i = 0; i < p.types.size(); ++i) {
        // A "*" declaration is passed over in the first pass, so a plug-in that names the type
        // wins even when a catch-all plug-in stands before it in the list. With no type given, a
        // catch-all match answers application/octet-stream, since "*" is no type to hand to New.
        const bool star = p.types[i] == "*";
        if (star != wildcard) continue;
        if (!type.empty()) {
          if (star || sameText(p.types[i], type)) return {&p, type};
          continue;
        }
        for (const std::string &e : p.extensions[i])
          if (e == "*" || (!extension.empty() && sameText(e, extension)))
            return {&p, star ? std::string(kOctetStream) : p.types[i]};
      }
    }
  }
  // The reason is written only on failure. It names what was searched by: the type if there was
  // one, else the extension, else the lack of both.
  const std::string who = module.empty() ? "no plug-in" : "plug-in " + module;
  *why = !type.empty() ? who + " takes the type " + type
         : !extension.empty() ? who + " takes files ending ." + extension
                              : who + " takes a file without an extension: give its type with --type";
  return {};
}

// ---- The log ------------------------------------------------------------

void PlugLog::line(const std::string &what) {
  // Each line starts with the tick count at the moment it is logged. Entry point calls are logged
  // after they return, since the line holds the answer, so host functions called from inside them
  // appear earlier in the log.
  std::string text = std::to_string(GetTickCount()) + " " + what;
  if (to_ != nullptr) {
    std::fputs(text.c_str(), to_);
    std::fputc('\n', to_);
    // Flushing after every line keeps the log complete up to the last event should a plug-in bring
    // the process down.
    std::fflush(to_);
  }
  lines_.push_back(std::move(text));
}

std::string corvane_QuotedBytes(const void *bytes, size_t length) {
  std::string out = "\"";
  const auto *p = static_cast<const unsigned char *>(bytes);
  // Octal escapes have three digits each, so a digit that follows cannot be read as part of them:
  // byte 7 followed by the character 1 comes out as \0071. Bytes from 0x7F up are escaped too,
  // which keeps the log plain ASCII.
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = p[i];
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c >= 0x7F) out += format("\\%03o", c);
        else out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// A null pointer logs as the bare word null, while a string with that text has quotes around it,
// so the two stay distinct.
std::string corvane_Quoted(const char *text) {
  return text != nullptr ? corvane_QuotedBytes(text, std::strlen(text)) : "null";
}

// ---- Streams --------------------------------------------------------------

struct PlugHost::Stream {
  // A stream goes from Pending to Open when the plug-in accepts NewStream, and from there to
  // Ended. It may also go straight from Pending to Ended, when it is refused or broken off first.
  // endStream() relies on the difference to decide whether DestroyStream is due.
  enum State { Pending, Open, Ended };
  int number = 0;
  State state = Pending;
  // The plug-in is given the address of this record and the record's url points into the string
  // below. A Stream therefore has to stay at one address for its whole life, which is why the host
  // keeps each on the heap.
  QXStream record{};
  std::string url, type;
  std::vector<uint8_t> data;
  uint32_t offset = 0;       // the bytes the plug-in took
  uint16_t stype = QX_NORMAL;
  bool notify = false;       // a notifying request: URLNotify follows the end
  void *notifyData = nullptr;
  int notifyNumber = 0;
  DWORD lastProgress = 0;    // when the plug-in last took data
};

// ---- The host functions ---------------------------------------------------

// Each is the host's slot of the table; none is called without a play.
struct PlugHost::Calls {
  static PlugHost *host() { return g_host; }

  // Adds nothing for the play's own instance and a remark for another pointer, null included. The
  // call is still carried out; the mark only shows in the log.
  static std::string who(QXP *instance) {
    return instance == &g_host->instance_ ? "" : " instance=unknown";
  }

  // A request for a URL: recorded; served when the host has its file and
  // no target window was named.
  static QXError request(const char *what, QXP *instance, const char *url, const char *target,
                         const std::string &extra, bool notify, void *notifyData) {
    PlugHost *h = host();
    std::string line = std::string(what) + " " + corvane_Quoted(url) + " target=" + corvane_Quoted(target) + extra +
                       who(instance);
    int number = 0;
    // The number ties this request to the URLNotify line that ends its stream. Numbers start with
    // the request, in the order of asking, whether or not a file is served.
    if (notify) line += " notify=" + std::to_string(number = h->nextNotify_++);
    // A null URL is sorted out before the lookup, since building a string key from a null pointer
    // is undefined. It then takes the same path as a URL the host has no file for.
    const auto served = url != nullptr ? h->options_.served.find(url) : h->options_.served.end();
    if (served == h->options_.served.end() || target != nullptr) {
      h->log(line + " -> 0 (recorded, not fetched)");
      return QXERR_NO_ERROR;
    }
    std::ifstream in(served->second, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened sets the fail bit without the end-of-file bit and is answered
    // with an error. An empty file that opens passes this test and becomes a stream of no bytes.
    if (!in && !in.eof()) {
      h->log(line + " -> 1 (cannot read " + corvane_Quoted(served->second.c_str()) + ")");
      return QXERR_GENERIC_ERROR;
    }
    // The stream is only queued here. Its NewStream call comes in a later feed turn, so the
    // plug-in is not entered with its own stream from inside its GetURL call.
    const int stream = h->beginStream(url, h->servedType(served->second), std::move(data), notify, notifyData);
    // beginStream() appends, so the last entry is the stream just begun. The number is set here
    // because beginStream() is not given it.
    h->streams_.back()->notifyNumber = number;
    h->log(line + " -> 0 (served as stream " + std::to_string(stream) + ")");
    return QXERR_NO_ERROR;
  }

  static QXError getURL(QXP *instance, const char *url, const char *target) {
    // The slot check comes first in each host function. A call through a slot past the announced
    // table size is logged and refused before anything else happens.
    if (!host()->slotPresent(offsetof(QXHostFuncs, geturl), "GetURL")) return QXERR_INCOMPATIBLE_VERSION_ERROR;
    return request("GetURL", instance, url, target, "", false, nullptr);
  }

  static std::string postData(uint32_t length, const char *data, uint16_t isFile) {
    // When the data is a file's name it is quoted as a string up to its terminator and the length
    // is only reported. Otherwise it is a counted buffer that may hold zero bytes, shown up to the
    // logging limit.
    const std::string shown = data == nullptr ? "null"
                              : isFile        ? corvane_Quoted(data)
                                              : corvane_QuotedBytes(data, std::min<size_t>(length, kLoggedBytes));
    return " length=" + std::to_string(length) + " data=" + shown + " file=" + std::to_string(isFile);
  }

  static QXError postURL(QXP *instance, const char *url, const char *target, uint32_t length, const char *data,
                         uint16_t isFile) {
    if (!host()->slotPresent(offsetof(QXHostFuncs, posturl), "PostURL")) return QXERR_INCOMPATIBLE_VERSION_ERROR;
    return request("PostURL", instance, url, target, postData(length, data, isFile), false, nullptr);
  }

  static QXError requestRead(QXStream *stream, QXByteRange *ranges) {
    PlugHost *h = host();
    if (!h->slotPresent(offsetof(QXHostFuncs, requestread), "RequestRead")) return QXERR_INCOMPATIBLE_VERSION_ERROR;
    int number = 0;
    // Streams are recognised by the address of their record. A pointer that matches none of them
    // is logged as stream 0.
    for (const auto &s : h->streams_)
      if (&s->record == stream) number = s->number;
    int ranged = 0;
    // The cap ends the count on a list that loops back on itself or is endless; such a list logs
    // as 1000 ranges.
    for (const QXByteRange *r = ranges; r != nullptr && ranged < 1000; r = r->next) ++ranged;
    h->log("RequestRead stream=" + std::to_string(number) + " ranges=" + std::to_string(ranged) +
           " -> 1 (streams are not seekable)");
    return QXERR_GENERIC_ERROR;
  }

  static QXError newStream(QXP *instance, const char *type, const char *target, QXStream **stream) {
    PlugHost *h = host();
    if (!h->slotPresent(offsetof(QXHostFuncs, newstream), "NewStream")) return QXERR_INCOMPATIBLE_VERSION_ERROR;
    auto record = std::make_unique<QXStream>();
    // Streams from the plug-in draw from the same counter as those sent to it, so a stream number
    // in the log is unique across both directions.
    const int number = h->nextStream_++;
    // hostStreams_ and hostRecords_ are parallel: entry i of one describes entry i of the other,
    // and hostStream() depends on it. Both grow in this function, and nothing may be removed from
    // one alone.
    h->hostStreams_.push_back({number, type != nullptr ? type : "", target != nullptr ? target : "", "", false});
    record->ndata = reinterpret_cast<void *>(static_cast<uintptr_t>(number));
    record->url = "";
    // The plug-in gets the plain pointer while the host keeps ownership. Moving the unique_ptr
    // into the vector below does not move the record, so the pointer stays good.
    if (stream != nullptr) *stream = record.get();
    h->hostRecords_.push_back(std::move(record));
    h->log("host NewStream " + corvane_Quoted(type) + " target=" + corvane_Quoted(target) + who(instance) +
           " -> 0 stream=" + std::to_string(number));
    return QXERR_NO_ERROR;
  }

  // Finds the host's notes for a stream by its address and answers null for a pointer newStream()
  // did not give out. Ended streams are still found, so callers must check the ended mark
  // themselves.
  static HostStreamRecord *hostStream(QXStream *stream) {
    PlugHost *h = host();
    for (size_t i = 0; i < h->hostRecords_.size(); ++i)
      if (h->hostRecords_[i].get() == stream) return &h->hostStreams_[i];
    return nullptr;
  }

  static int32_t write(QXP *instance, QXStream *stream, int32_t length, void *buffer) {
    PlugHost *h = host();
    if (!h->slotPresent(offsetof(QXHostFuncs, write), "Write")) return -1;
    HostStreamRecord *r = hostStream(stream);
    // A null buffer is accepted only with length 0. The negative length has to be refused before
    // the casts to size_t below, where it would turn into a huge count.
    if (r == nullptr || r->ended || length < 0 || (buffer == nullptr && length > 0)) {
      h->log("host Write length=" + std::to_string(length) + who(instance) + " -> -1 (no open stream of the host's)");
      return -1;
    }
    // The whole buffer is kept whatever its size; the limit applies only to what the log shows. A
    // write of 300 bytes is stored in full and logged as its first 256 with dots after them.
    r->data.append(static_cast<const char *>(buffer), static_cast<size_t>(length));
    const size_t shown = std::min<size_t>(static_cast<size_t>(length), kLoggedBytes);
    h->log("host Write stream=" + std::to_string(r->number) + " length=" + std::to_string(length) + " data=" +
           corvane_QuotedBytes(buffer, shown) + (shown < static_cast<size_t>(length) ? "..." : "") + who(instance) +
           " -> " + std::to_string(length));
    return length;
  }

  static QXError destroyStream(QXP *instance, QXStream *stream, QXReason reason) {
    PlugHost *h = host();
    if (!h->slotPresent(offsetof(QXHostFuncs, destroystream), "DestroyStream"))
      return QXERR_INCOMPATIBLE_VERSION_ERROR;
    HostStreamRecord *r = hostStream(stream);
    if (r == nullptr || r->ended) {
      h->log(std::string("host DestroyStream reason=") + reasonName(reason) + who(instance) +
             " -> 1 (no open stream of the host's)");
      return QXERR_GENERIC_ERROR;
    }
    // The entry stays in both vectors with its data, so a later Write or a second DestroyStream on
    // the same pointer is recognised and refused.
    r->ended = true;
    h->log("host DestroyStream stream=" + std::to_string(r->number) + " reason=" + reasonName(reason) + who(instance) +
           " -> 0 (" + std::to_string(r->data.size()) + " bytes)");
    return QXERR_NO_ERROR;
  }

  static void status(QXP *instance, const char *text) {
    if (host()->slotPresent(offsetof(QXHostFuncs, status), "Status"))
      host()->log("Status " + corvane_Quoted(text) + who(instance));
  }

  static const char *userAgent(QXP *instance) {
    if (!host()->slotPresent(offsetof(QXHostFuncs, uagent), "UserAgent")) return nullptr;
    host()->log("UserAgent" + who(instance) + " -> " + corvane_Quoted(kUserAgent));
    return kUserAgent;
  }

  static void *memAlloc(uint32_t size) {
    PlugHost *h = host();
    if (!h->slotPresent(offsetof(QXHostFuncs, memalloc), "MemAlloc")) return nullptr;
    // A request for 0 bytes still gets a real block, because malloc(0) may answer null and would
    // look like a failure. The recorded size stays 0, which is what the log and the leak list
    // show.
    void *block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) {
      h->log("MemAlloc size=" + std::to_string(size) + " -> null");
      return nullptr;
    }
    const int number = h->nextBlock_++;
    // This table is the host's proof of ownership. memFree() and the saved data of destroy()
    // accept only blocks found in it, and what is left in it after unloading is reported as
    // leaked.
    h->blocks_[block] = {number, size};
    h->log("MemAlloc size=" + std::to_string(size) + " -> block " + std::to_string(number));
    return block;
  }

  static void memFree(void *block) {
    PlugHost *h = host();
    if (!h->slotPresent(offsetof(QXHostFuncs, memfree), "MemFree")) return;
    auto found = h->blocks_.find(block);
    // A pointer that is not in the table is not passed to free(), which would corrupt the heap. A
    // second MemFree of the same block ends up here as well, since the first one erased it.
    if (found == h->blocks_.end()) {
      h->log(block == nullptr ? "MemFree null" : "MemFree a block the host never gave (left alone)");
      return;
    }
    h->log("MemFree block " + std::to_string(found->second.first));
    h->blocks_.erase(found);
    std::free(block);
  }

  static void reloadPlugins(uint16_t reloadPages) {
    if (host()->slotPresent(offsetof(QXHostFuncs, reloadplugins), "ReloadPlugins"))
      host()->log("ReloadPlugins pages=" + std::to_string(reloadPages) + " (recorded)");
  }

  // With the java knob the environment is a token of no VM: the plug-ins
  // played here only ask whether Java is there.
  static void *getJavaEnv() {
    // Only the address of this variable matters. Being static, it stays valid and is the same in
    // every call.
    static char token;
    PlugHost *h = host();
    if (!h->slotPresent(offsetof(QXHostFuncs, getJavaEnv), "GetJavaEnv")) return nullptr;
    h->log(h->options_.java ? "GetJavaEnv -> an environment" : "GetJavaEnv -> null");
    return h->options_.java ? &token : nullptr;
  }

  static uint32_t getJavaPeer(QXP *instance) {
    if (host()->slotPresent(offsetof(QXHostFuncs, getJavaPeer), "GetJavaPeer"))
      host()->log("GetJavaPeer" + who(instance) + " -> 0");
    return 0;
  }

  static QXError getURLNotify(QXP *instance, const char *url, const char *target, void *notifyData) {
    if (!host()->slotPresent(offsetof(QXHostFuncs, geturlnotify), "GetURLNotify"))
      return QXERR_INCOMPATIBLE_VERSION_ERROR;
    return request("GetURLNotify", instance, url, target, "", true, notifyData);
  }

  static QXError postURLNotify(QXP *instance, const char *url, const char *target, uint32_t length,
                               const char *data, uint16_t isFile, void *notifyData) {
    if (!host()->slotPresent(offsetof(QXHostFuncs, posturlnotify), "PostURLNotify"))
      return QXERR_INCOMPATIBLE_VERSION_ERROR;
    return request("PostURLNotify", instance, url, target, postData(length, data, isFile), true, notifyData);
  }

  static QXError getValue(QXP *instance, QXHostVariable variable, void *value) {
    PlugHost *h = host();
    if (!h->slotPresent(offsetof(QXHostFuncs, getvalue), "GetValue")) return QXERR_INCOMPATIBLE_VERSION_ERROR;
    const std::string asked = "GetValue variable=" + std::to_string(variable) + who(instance);
    // Every variable is answered as a 16-bit value, the booleans included, so exactly two bytes
    // are stored at the caller's address. A plug-in that reads a wider value must clear the rest
    // itself.
    uint16_t answer;
    std::string shown;
    switch (variable) {
      case QXHVcorvaneWindow: answer = h->page_, shown = "the page window"; break;
      case QXHVjavascriptEnabledBool: answer = h->options_.javascript, shown = std::to_string(answer); break;
      case QXHVasdEnabledBool: answer = h->options_.asd, shown = std::to_string(answer); break;
      case QXHVisOfflineBool: answer = h->options_.offline, shown = std::to_string(answer); break;
      default: h->log(asked + " -> 1 (no such variable)"); return QXERR_GENERIC_ERROR;
    }
    if (value == nullptr) {
      h->log(asked + " -> 1 (nowhere to store it)");
      return QXERR_GENERIC_ERROR;
    }
    std::memcpy(value, &answer, sizeof answer);
    // The window is shown in words and not as a handle value, which would tie the log to handle
    // numbering.
    h->log(asked + " -> 0 value=" + shown);
    return QXERR_NO_ERROR;
  }

  static void invalidateRect(QXP *instance, QXRect *rect) {
    PlugHost *h = host();
    if (!h->slotPresent(offsetof(QXHostFuncs, invalidaterect), "InvalidateRect")) return;
    if (rect == nullptr) {
      h->log("InvalidateRect null" + who(instance));
      return;
    }
    h->log("InvalidateRect " + rectText(*rect) + who(instance));
    h->invalidate(*rect);
  }

  static void forceRedraw(QXP *instance) {
    PlugHost *h = host();
    if (!h->slotPresent(offsetof(QXHostFuncs, forceredraw), "ForceRedraw")) return;
    h->log("ForceRedraw" + who(instance));
    // Both branches paint before they return, so the plug-in is entered again from inside its own
    // ForceRedraw call. A windowless instance with no invalid area pending gets no event.
    if (h->area_.windowless) h->paintPending();
    else if (h->child_ != 0) UpdateWindow(h->child_);
  }
};

// ---- The play --------------------------------------------------------------

PlugHost::PlugHost(PlugHostOptions options, PlugLog *log) : options_(std::move(options)), log_(log) {
  // The table's functions are plain static functions with no context argument, so they reach the
  // play through this pointer. It must be set before load() hands the table out, and only one
  // PlugHost can be played at a time.
  g_host = this;
  registerClasses();
  // cacheFile() writes into this folder by its host path, while the plug-in sees the same files
  // through the mount, which it cannot write to.
  if (!options_.cacheFolder.empty()) w16dos_MountReadOnly(kCacheDrive, options_.cacheFolder.c_str());
}

PlugHost::~PlugHost() {
  // The instance is destroyed and the library unloaded while g_host and the cache mount still
  // stand, because the plug-in may call host functions or hold a cached file open until then.
  end();
  if (!options_.cacheFolder.empty()) w16dos_MountReadOnly(kCacheDrive, nullptr);
  if (g_host == this) g_host = nullptr;
}

void PlugHost::fail(const std::string &what) {
  // The first failure is kept as the reason for the play's end; later ones often follow from it
  // and appear in the log only.
  if (failure_.empty()) failure_ = what;
  log("error: " + what);
}

bool PlugHost::slotPresent(size_t offset, const char *name) {
  // Table slots are 4 bytes, and the whole slot must lie inside the announced size. With a host
  // size of 40, the slot at 36 passes (36 + 4 = 40) and the slot at 40 is refused.
  if (offset + 4 <= options_.hostSize) return true;
  log(std::string(name) + " refused: its slot at " + std::to_string(offset) + " lies past the host table's " +
      std::to_string(options_.hostSize) + " bytes");
  return false;
}

// For entries the play cannot go on without: a missing one is recorded as the play's failure, with
// a message that tells a table too short from an empty slot. Optional entries are tested with
// pluginTableHas(), which reports nothing.
bool PlugHost::needEntry(size_t offset, const char *name) {
  if (pluginTableHas(offset)) return true;
  if (offset + 4 > options_.funcsSize)
    fail(format("%s: its slot at %zu lies past the plug-in table's %u bytes", name, offset, options_.funcsSize));
  else
    fail(std::string("the plug-in has no ") + name);
  return false;
}

// An entry counts only when its slot lies wholly inside the size given to the plug-in and is not
// zero. load() makes the buffer at least as large as QXPluginFuncs, so a slot past a smaller
// announced size can still be read.
bool PlugHost::pluginTableHas(size_t offset) const {
  uint32_t slot;
  std::memcpy(&slot, pluginTable_.data() + offset, 4);
  return offset + 4 <= options_.funcsSize && slot != 0;
}

std::string PlugHost::servedType(const std::string &file) const {
  const size_t dot = file.rfind('.');
  // A dot before the last slash belongs to a folder: "clips.old/intro" has no extension, while
  // "clips.old/intro.mid" has "mid".
  const std::string extension = dot == std::string::npos || file.find('/', dot) != std::string::npos
                                    ? ""
                                    : file.substr(dot + 1);
  // Only named types count here. A file that just a "*" declaration would take falls through to
  // application/octet-stream.
  for (const PlugInfo &p : corvane_PluginLibraries())
    for (size_t i = 0; i < p.types.size(); ++i)
      for (const std::string &e : p.extensions[i])
        if (p.types[i] != "*" && !extension.empty() && sameText(e, extension)) return p.types[i];
  return kOctetStream;
}

bool PlugHost::load(const std::string &module) {
  // The counts are taken before LoadLibrary, so anything the module makes even while loading is in
  // the difference that logLeaks() reports after unloading.
  windowsBefore_ = w16h_LiveWindows();
  menusBefore_ = w16h_LiveMenus();
  timersBefore_ = w16h_LiveTimers();
  mmTimersBefore_ = w16h_LiveMmTimers();
  gdiBefore_ = w16h_LiveGdiObjects();
  module_ = module;
  library_ = LoadLibrary(module.c_str());
  // In Win16, LoadLibrary answers an error code below 32 in place of a handle. The field is set
  // back to 0 so that end() does not try to free that code as a library.
  if (library_ < 32) {
    fail("cannot load " + module + " (LoadLibrary answered " + std::to_string(library_) + ")");
    library_ = 0;
    return false;
  }
  log("load " + module);
  const QXPluginExports exports = QX_FindPluginExports(library_);
  auto getEntryPoints = exports.getEntryPoints;
  auto initialize = exports.initialize;
  if (!exports.complete()) {
    fail(module + " lacks the plug-in exports");
    return false;
  }
  // The buffer holds the full structure even when a smaller size is announced, and is zeroed.
  // Bytes past the announced size that are not zero afterwards show that the plug-in ignored the
  // limit.
  pluginTable_.assign(std::max<size_t>(options_.funcsSize, sizeof(QXPluginFuncs)), 0);
  // The table opens with its own size in two bytes, which the plug-in can read to learn how many
  // slots it may fill.
  std::memcpy(pluginTable_.data(), &options_.funcsSize, 2);
  const QXError got = getEntryPoints(reinterpret_cast<QXPluginFuncs *>(pluginTable_.data()));
  log(format("QX_GETENTRYPOINTS size=%u -> %u version=0x%04X", options_.funcsSize, got, funcs().version));
  if (got != QXERR_NO_ERROR) return fail(format("QX_GETENTRYPOINTS answered %u", got)), false;

  hostTable_.assign(std::max<size_t>(options_.hostSize, sizeof(QXHostFuncs)), 0);
  QXHostFuncs t{};
  t.size = options_.hostSize;
  t.version = options_.hostVersion;
  t.geturl = Calls::getURL;
  t.posturl = Calls::postURL;
  t.requestread = Calls::requestRead;
  t.newstream = Calls::newStream;
  t.write = Calls::write;
  t.destroystream = Calls::destroyStream;
  t.status = Calls::status;
  t.uagent = Calls::userAgent;
  t.memalloc = Calls::memAlloc;
  t.memfree = Calls::memFree;
  t.reloadplugins = Calls::reloadPlugins;
  t.getJavaEnv = Calls::getJavaEnv;
  t.getJavaPeer = Calls::getJavaPeer;
  t.geturlnotify = Calls::getURLNotify;
  t.posturlnotify = Calls::postURLNotify;
  t.getvalue = Calls::getValue;
  t.invalidaterect = Calls::invalidateRect;
  t.forceredraw = Calls::forceRedraw;
  // All functions are copied in, also those past the announced size. A plug-in that ignores the
  // size then reaches a host function that logs the refusal, where an empty slot would crash it.
  std::memcpy(hostTable_.data(), &t, sizeof t);
  // A copy from before QX_INITIALIZE, compared slot by slot afterwards, shows which entries the
  // plug-in changes during that call. Such a change is logged and the new entry is used; it is not
  // a failure.
  const std::vector<uint8_t> before = pluginTable_;
  const QXError started = initialize(reinterpret_cast<QXHostFuncs *>(hostTable_.data()));
  log(format("QX_INITIALIZE version=0x%04X size=%u -> %u", options_.hostVersion, options_.hostSize, started));
  initialized_ = true;  // the table is the plug-in's until QX_SHUTDOWN, whatever it answered
  for (size_t offset = 0; offset + 4 <= pluginTable_.size(); offset += 4)
    if (std::memcmp(&before[offset], &pluginTable_[offset], 4) != 0)
      log(format("QX_INITIALIZE wrote the plug-in table's slot at %zu", offset));
  // Only the first stray byte is logged, as one offset is enough to show the overrun.
  for (size_t offset = options_.funcsSize; offset < pluginTable_.size(); ++offset)
    if (pluginTable_[offset] != 0) {
      log(format("the plug-in wrote past the %u bytes of its table (at %zu)", options_.funcsSize, offset));
      break;
    }
  if (started != QXERR_NO_ERROR) return fail(format("QX_INITIALIZE answered %u", started)), false;
  return true;
}

// Position and clip are in page coordinates for both kinds of area. An embedded area of 100 by 50
// has x and y at 8 and a clip from 8,8 to 108,58. A windowless instance gets the device context
// where a windowed one gets the child window.
QXWindow PlugHost::windowRecord() const {
  QXWindow w{};
  w.window = area_.windowless ? drawable_ : child_;
  w.x = areaX_;
  w.y = areaY_;
  w.width = static_cast<uint32_t>(area_.width);
  w.height = static_cast<uint32_t>(area_.height);
  w.clipRect = {static_cast<uint16_t>(areaX_), static_cast<uint16_t>(areaY_),
                static_cast<uint16_t>(areaX_ + area_.width), static_cast<uint16_t>(areaY_ + area_.height)};
  w.type = area_.windowless ? QXWindowTypeDrawable : QXWindowTypeWindow;
  return w;
}

bool PlugHost::setWindow(const QXWindow &record) {
  if (!needEntry(offsetof(QXPluginFuncs, setwindow), "SetWindow")) return false;
  // A 32-byte record serves every build's form (qxapi.h).
  QXWindowAligned4 given{};
  std::memcpy(&given, &record, sizeof record);
  const QXError r = funcs().setwindow(&instance_, reinterpret_cast<QXWindow *>(&given));
  // The log tells the handle's kind and not its value. A record without a window logs as none
  // whichever kind the area is.
  const char *kind = record.window == 0 ? "none" : area_.windowless ? "drawable" : "window";
  log(format("SetWindow window=%s x=%d y=%d width=%u height=%u clip=%s type=%s -> %u", kind, record.x, record.y,
             record.width, record.height, rectText(record.clipRect).c_str(),
             record.type == QXWindowTypeDrawable ? "drawable" : "window", r));
  if (r != QXERR_NO_ERROR) return fail(format("SetWindow answered %u", r)), false;
  return true;
}

bool PlugHost::makeDrawable() {
  RECT client;
  GetClientRect(page_, &client);
  drawable_ = CreateCompatibleDC(0);
  // The bitmap covers the whole page and not just the area, because the plug-in draws at the page
  // coordinates of windowRecord(). saveFrame() cuts the area out again.
  drawableBitmap_ = CreateBitmap(client.right, client.bottom, 1, 24, nullptr);
  if (drawable_ == 0 || drawableBitmap_ == 0) return false;
  drawableOld_ = SelectObject(drawable_, drawableBitmap_);
  PatBlt(drawable_, 0, 0, client.right, client.bottom, WHITENESS);
  return true;
}

void PlugHost::dropDrawable() {
  if (drawable_ != 0) {
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back in first. The handles are zeroed afterwards, which makes a second call harmless.
    SelectObject(drawable_, drawableOld_);
    DeleteDC(drawable_);
  }
  if (drawableBitmap_ != 0) DeleteObject(drawableBitmap_);
  drawable_ = 0;
  drawableBitmap_ = 0;
}

// The page around the area: the area and a margin for an embedded
// instance, the area alone for a full page.
void PlugHost::placePage() {
  // For an embedded area of 100 by 50 the page becomes 116 by 66 with the area at 8,8; a full page
  // of the same size is 100 by 50 with the area at 0,0.
  const int16_t margin = area_.mode == QX_FULL ? 0 : kMargin;
  areaX_ = areaY_ = margin;
  const int16_t width = static_cast<int16_t>(area_.width + 2 * margin);
  const int16_t height = static_cast<int16_t>(area_.height + 2 * margin);
  // The first call creates the windows and later calls move them, so a resize keeps the same
  // window handles for the plug-in.
  if (page_ == 0) {
    page_ = CreateWindow(kPageClass, "corvane play", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height, 0,
                         0, 0, nullptr);
  } else {
    MoveWindow(page_, 0, 0, width, height, TRUE);
  }
  // A windowless instance has no child window; child_ stays 0, and other methods use that to skip
  // window calls.
  if (area_.windowless) return;
  if (child_ == 0) {
    child_ = CreateWindow(kAreaClass, "", WS_CHILD | WS_VISIBLE, areaX_, areaY_, area_.width, area_.height, page_, 0,
                          0, nullptr);
  } else {
    MoveWindow(child_, areaX_, areaY_, area_.width, area_.height, TRUE);
  }
}

bool PlugHost::create(const std::string &type, const PlugArea &area,
                      const std::vector<std::pair<std::string, const char *>> &attributes) {
  // The windows or the drawable must exist before New, since the plug-in may ask for the page
  // window from inside it. SetWindow follows New, and streams are fed only to an instance that New
  // accepted.
  area_ = area;
  placePage();
  if (page_ == 0 || (!area_.windowless && child_ == 0) || (area_.windowless && !makeDrawable()))
    return fail("cannot make the page's windows"), false;
  if (!needEntry(offsetof(QXPluginFuncs, newp), "New")) return false;
  std::vector<std::string> names, values;
  std::vector<char *> argn, argv;
  names.reserve(attributes.size());
  values.reserve(attributes.size());
  std::string shown;
  for (const auto &[name, value] : attributes) {
    names.push_back(name);
    values.push_back(value != nullptr ? value : "");
    shown += " " + corvane_Quoted(name.c_str()) + "=" + corvane_Quoted(value);
  }
  // The pointers are taken in a second loop, once both vectors are filled. A string that moved
  // while its vector grew would leave a dangling pointer. An attribute without a value passes null
  // here, although its placeholder in values is an empty string.
  for (size_t i = 0; i < attributes.size(); ++i) {
    argn.push_back(names[i].data());
    argv.push_back(attributes[i].second != nullptr ? values[i].data() : nullptr);
  }
  instance_ = {};
  // The entry takes a writable string, so it works on a copy and the caller's type stays as it was
  // for the log line.
  std::string typeCopy = type;
  const QXError r = funcs().newp(typeCopy.data(), &instance_, area_.mode, static_cast<int16_t>(attributes.size()),
                                 argn.data(), argv.data(), nullptr);
  log(format("New %s mode=%s attributes=%zu", corvane_Quoted(type.c_str()).c_str(), modeName(area_.mode),
             attributes.size()) +
      shown + format(" saved=null -> %u", r));
  if (r != QXERR_NO_ERROR) return fail(format("New answered %u", r)), false;
  // Set only after New succeeded: destroy() then skips the Destroy call for an instance that was
  // refused. If SetWindow fails below, the instance is alive and is still destroyed at the end.
  instanceAlive_ = true;
  if (!setWindow(windowRecord())) return false;
  if (child_ != 0) SetFocus(child_);
  return true;
}

bool PlugHost::resize(int16_t width, int16_t height) {
  area_.width = width;
  area_.height = height;
  placePage();
  if (area_.windowless) {
    // The drawable has the page's size, so a new size needs a new bitmap. It starts out white, and
    // what the plug-in had drawn is gone until it paints again.
    dropDrawable();
    if (!makeDrawable()) return fail("cannot make the drawable"), false;
  } else if (windowTaken_) {
    ShowWindow(child_, SW_SHOW);
  }
  windowTaken_ = false;
  return setWindow(windowRecord());
}

bool PlugHost::takeWindowAway() {
  // Hides the child and sends a SetWindow record with no window but with position and size
  // unchanged. The state lasts until resize(), which shows the child again and hands the window
  // back.
  windowTaken_ = true;
  if (child_ != 0) ShowWindow(child_, SW_HIDE);
  QXWindow none = windowRecord();
  none.window = 0;
  return setWindow(none);
}

int PlugHost::beginStream(const std::string &url, const std::string &type, std::vector<uint8_t> data, bool notify,
                          void *notifyData) {
  auto s = std::make_unique<Stream>();
  // Takes the data over and leaves the stream Pending; the plug-in hears of it only when a feed
  // turn reaches it. The returned number is the one feed() and streamEnded() take.
  s->number = nextStream_++;
  s->url = url;
  s->type = type;
  s->data = std::move(data);
  s->notify = notify;
  s->notifyData = notifyData;
  s->lastProgress = GetTickCount();
  const int number = s->number;
  streams_.push_back(std::move(s));
  return number;
}

std::string PlugHost::cacheFile(const Stream &s) {
  std::string extension;
  // The folder part is cut off first, so a dot in a folder name is not taken for the start of an
  // extension.
  const size_t slash = s.url.find_last_of("/\\:");
  const std::string leaf = slash == std::string::npos ? s.url : s.url.substr(slash + 1);
  const size_t dot = leaf.rfind('.');
  // Only three characters are kept, for an 8.3 name: with the counter at 1, "a/clip.html" becomes
  // S0000001.HTM. If one of them is not a letter or digit, as in "clip.a?b", the extension is DAT.
  if (dot != std::string::npos) extension = leaf.substr(dot + 1, 3);
  bool plain = !extension.empty();
  for (char &c : extension) {
    plain = plain && std::isalnum(static_cast<unsigned char>(c));
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  const std::string name = format("S%07d.%s", ++cacheFiles_, plain ? extension.c_str() : "DAT");
  std::ofstream out(options_.cacheFolder + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char *>(s.data.data()), static_cast<std::streamsize>(s.data.size()));
  if (!out) return "";
  return std::string("C:\\") + kCacheDrive + "\\" + name;
}

void PlugHost::endStream(Stream &s, QXReason reason) {
  // Only a stream the plug-in accepted gets DestroyStream. One still Pending, or refused by
  // NewStream, goes straight to its notification.
  if (s.state == Stream::Open && pluginTableHas(offsetof(QXPluginFuncs, destroystream))) {
    const QXError r = funcs().destroystream(&instance_, &s.record, reason);
    log(format("DestroyStream stream=%d reason=%s -> %u", s.number, reasonName(reason), r));
    // A stream that was broken off is over whatever the plug-in answers
    // (a plug-in may hand the reason back); only a finished one can fail.
    if (r != QXERR_NO_ERROR && reason == QXRES_DONE) fail(format("DestroyStream answered %u", r));
  }
  // Read before the state changes, because the reason told below depends on it.
  const bool opened = s.state == Stream::Open;
  s.state = Stream::Ended;
  if (!s.notify) return;
  if (!pluginTableHas(offsetof(QXPluginFuncs, urlnotify))) {
    log(format("URLNotify %s notify=%d: the plug-in has none", corvane_Quoted(s.url.c_str()).c_str(), s.notifyNumber));
    return;
  }
  // A stream that never opened is reported as a network error whatever reason was passed in, as
  // none of its data reached the plug-in.
  const QXReason told = opened ? reason : QXRES_NETWORK_ERR;
  funcs().urlnotify(&instance_, s.url.c_str(), told, s.notifyData);
  log(format("URLNotify %s reason=%s notify=%d", corvane_Quoted(s.url.c_str()).c_str(), reasonName(told),
             s.notifyNumber));
}

// A negative WriteReady or Write asks the host to end the stream: it ends
// as broken off, and the play goes on.
void PlugHost::endAsked(Stream &s) {
  log(format("the plug-in ended stream %d", s.number));
  endStream(s, QXRES_USER_BREAK);
}

// One turn for one stream: open it if it is still Pending, offer data, and finish it once all is
// taken. A chunk of 0 sets no limit on a single Write, and blocks of 0 no limit on the number of
// writes in the turn.
void PlugHost::writeTurn(Stream &s, uint32_t chunk, uint32_t blocks) {
  if (!instanceAlive_) return;
  if (!needEntry(offsetof(QXPluginFuncs, newstream), "NewStream") ||
      !needEntry(offsetof(QXPluginFuncs, writeready), "WriteReady") ||
      !needEntry(offsetof(QXPluginFuncs, write), "Write"))
    return endStream(s, QXRES_NETWORK_ERR);
  if (s.state == Stream::Pending) {
    s.record = {};
    // This points into the Stream's own string and so stays valid as long as the Stream does. The
    // type, in contrast, is passed as a temporary copy that is gone after the turn.
    s.record.url = s.url.c_str();
    s.record.end = static_cast<uint32_t>(s.data.size());
    s.record.notifyData = s.notifyData;
    s.record.ndata = reinterpret_cast<void *>(static_cast<uintptr_t>(s.number));
    uint16_t stype = QX_NORMAL;
    std::string type = s.type;
    const QXError r = funcs().newstream(&instance_, type.data(), &s.record, 0, &stype);
    log(format("NewStream stream=%d %s url=%s end=%u seekable=0 -> %u stype=%s", s.number,
               corvane_Quoted(s.type.c_str()).c_str(), corvane_Quoted(s.url.c_str()).c_str(), s.record.end, r,
               stypeName(stype).c_str()));
    if (r != QXERR_NO_ERROR) {
      fail(format("NewStream answered %u", r));
      endStream(s, QXRES_NETWORK_ERR);
      return;
    }
    s.state = Stream::Open;
    s.stype = stype;
    s.lastProgress = GetTickCount();
  }
  // With 10000 bytes and WriteReady answering 4096, a turn without limits writes 4096, 4096 and
  // 1808. With chunk 1000 and blocks 2 it writes 1000 twice and leaves the rest for the next turn.
  // An empty stream skips the loop and goes straight to its end.
  for (uint32_t offered = 0; s.offset < s.data.size() && (blocks == 0 || offered < blocks); ++offered) {
    const int32_t ready = funcs().writeready(&instance_, &s.record);
    log(format("WriteReady stream=%d -> %d", s.number, ready));
    if (ready < 0) return endAsked(s);
    // Zero means the plug-in has no room now. The turn ends without an error and the same offset
    // is offered again next time.
    if (ready == 0) break;
    const uint32_t left = static_cast<uint32_t>(s.data.size()) - s.offset;
    uint32_t length = std::min<uint32_t>(static_cast<uint32_t>(ready), left);
    if (chunk != 0) length = std::min(length, chunk);
    const int32_t taken = funcs().write(&instance_, &s.record, static_cast<int32_t>(s.offset),
                                        static_cast<int32_t>(length), s.data.data() + s.offset);
    log(format("Write stream=%d offset=%u length=%u -> %d", s.number, s.offset, length, taken));
    if (taken < 0) return endAsked(s);
    if (taken == 0) break;
    // A plug-in may take less than offered, and the rest is offered again; it may also answer more
    // than it was given, and the cap keeps the offset from passing the end of the data.
    s.offset += std::min(static_cast<uint32_t>(taken), length);
    s.lastProgress = GetTickCount();
  }
  if (s.offset < s.data.size()) {
    // Reached when the turn's blocks are used up or the plug-in took nothing. The unsigned
    // subtraction gives the right span even when the tick count wraps around between the two
    // readings.
    if (GetTickCount() - s.lastProgress >= kStallMillis) {
      fail(format("stream %d: the plug-in took nothing for %lu ms", s.number, static_cast<unsigned long>(kStallMillis)));
      endStream(s, QXRES_USER_BREAK);
    }
    return;
  }
  // The file is named after the last Write and before DestroyStream, while the stream is still
  // open to the plug-in. Without a cache folder, or when writing the file fails, the step is
  // logged and the stream still ends as done.
  if (s.stype == QX_ASFILE && pluginTableHas(offsetof(QXPluginFuncs, asfile))) {
    const std::string name = options_.cacheFolder.empty() ? "" : cacheFile(s);
    if (name.empty()) {
      log(format("StreamAsFile stream=%d: the host has no file for it", s.number));
    } else {
      funcs().asfile(&instance_, &s.record, name.c_str());
      log(format("StreamAsFile stream=%d %s", s.number, corvane_Quoted(name.c_str()).c_str()));
    }
  }
  endStream(s, QXRES_DONE);
}

void PlugHost::feed(int stream, uint32_t chunk, uint32_t blocks) {
  for (const auto &s : streams_)
    if (s->number == stream && s->state != Stream::Ended) writeTurn(*s, chunk, blocks);
}

void PlugHost::feedAll(uint32_t chunk, uint32_t blocks) {
  // Streams begun during a turn wait for the next.
  const size_t count = streams_.size();
  // An index is used because a GetURL during a turn can append to streams_ and reallocate it; the
  // Stream itself stays put on the heap. A failure in one stream stops the round before the next.
  for (size_t i = 0; i < count && !failed(); ++i)
    if (streams_[i]->state != Stream::Ended) writeTurn(*streams_[i], chunk, blocks);
}

bool PlugHost::streaming() const {
  for (const auto &s : streams_)
    if (s->state != Stream::Ended) return true;
  return false;
}

// An unknown number answers false, the same as a stream still running.
bool PlugHost::streamEnded(int stream) const {
  for (const auto &s : streams_)
    if (s->number == stream) return s->state == Stream::Ended;
  return false;
}

void PlugHost::breakStreams() {
  for (const auto &s : streams_)
    if (s->state != Stream::Ended) endStream(*s, QXRES_USER_BREAK);
}

void PlugHost::invalidate(const QXRect &r) {
  if (!area_.windowless) {
    if (child_ == 0) return;
    // The rectangle comes in page coordinates while the child counts from its own corner: with a
    // margin of 8, left 20 becomes 12. The update waits in the window until it is next painted.
    RECT inChild{static_cast<INT16>(r.left - areaX_), static_cast<INT16>(r.top - areaY_),
                 static_cast<INT16>(r.right - areaX_), static_cast<INT16>(r.bottom - areaY_)};
    InvalidateRect(child_, &inChild, FALSE);
    return;
  }
  if (!paintPending_) {
    // Later rectangles widen the pending one to a box around both: 10,10,20,20 and 30,5,40,15 give
    // 10,5,40,20. The event may thus cover ground that neither named.
    pending_ = r;
  } else {
    pending_.left = std::min(pending_.left, r.left);
    pending_.top = std::min(pending_.top, r.top);
    pending_.right = std::max(pending_.right, r.right);
    pending_.bottom = std::max(pending_.bottom, r.bottom);
  }
  paintPending_ = true;
}

void PlugHost::paintPending() {
  if (!paintPending_ || !instanceAlive_ || drawable_ == 0) return;
  // Cleared before the event goes out, so that an InvalidateRect made by the plug-in while
  // painting is kept for the next round and not lost.
  paintPending_ = false;
  if (!pluginTableHas(offsetof(QXPluginFuncs, event))) return;
  // The event carries the address of this copy, which holds still while pending_ may change, and
  // which is valid only during the call. The address travels as 32 bits, so pointers must fit in
  // that.
  QXRect rect = pending_;
  QXEvent e{WM_PAINT, drawable_, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&rect))};
  const int16_t handled = funcs().event(&instance_, &e);
  log(format("HandleEvent WM_PAINT rect=%s -> %d", rectText(rect).c_str(), handled));
}

void PlugHost::sendEvent(uint16_t message, uint32_t wParam, int16_t x, int16_t y) {
  if (!instanceAlive_) return;
  const bool mouse = message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK;
  const std::string what = messageName(message) + (mouse ? format(" %d,%d", x, y) : format(" wParam=%u", wParam));
  if (!pluginTableHas(offsetof(QXPluginFuncs, event))) {
    log("HandleEvent " + what + ": the plug-in takes no events");
    return;
  }
  // Mouse positions arrive relative to the area and go out in page coordinates, matching
  // windowRecord(): with a margin of 8, a click at 5,6 is sent as 13,14. Other messages carry 0
  // there.
  QXEvent e{message, wParam, mouse ? static_cast<uint32_t>(MAKELONG(areaX_ + x, areaY_ + y)) : 0};
  const int16_t handled = funcs().event(&instance_, &e);
  log("HandleEvent " + what + format(" -> %d", handled));
}


// ---- Printing -------------------------------------------------------------

namespace {

// The print record in the layout a plug-in reads, as bytes.
template <class Print>
std::vector<uint8_t> bytesOf(const Print &p) {
  // The buffer is sized by the aligned form plus 8 zero bytes whichever form is stored, so a
  // plug-in that reads a little past a shorter form still meets zeroed memory of the host's.
  std::vector<uint8_t> bytes(sizeof(QXPrintAligned4) + 8, 0);
  std::memcpy(bytes.data(), &p, sizeof p);
  return bytes;
}

template <class Print>
std::vector<uint8_t> embedRecord(const QXWindow &w, HDC dc) {
  Print p{};
  p.mode = QX_EMBED;
  auto &window = p.print.embedPrint.window;
  window.window = 0;  // not used in a print
  window.x = w.x;
  window.y = w.y;
  window.width = w.width;
  window.height = w.height;
  window.clipRect = w.clipRect;
  // One of the record forms has a window without a type member. The test is made at compile time,
  // so the same template serves the forms with it and without it.
  if constexpr (requires { window.type; }) window.type = QXWindowTypeDrawable;
  p.print.embedPrint.platformPrint = dc;
  return bytesOf(p);
}

template <class Print>
std::vector<uint8_t> fullRecord() {
  Print p{};
  p.mode = QX_FULL;
  // Preset to 1, so a plug-in must clear it to have the host print the page. One that leaves the
  // record alone counts as having printed.
  p.print.fullPrint.pluginPrinted = 1;
  p.print.fullPrint.printOne = 1;
  p.print.fullPrint.platformPrint = nullptr;
  return bytesOf(p);
}

// The record must be read back in the form it was written in, since the member's offset may differ
// between the forms.
template <class Print>
bool pluginPrinted(const std::vector<uint8_t> &bytes) {
  Print p;
  std::memcpy(&p, bytes.data(), sizeof p);
  return p.print.fullPrint.pluginPrinted != 0;
}

}  // namespace

PlugHost::PrintLayout PlugHost::printLayout() const {
  // A plug-in does not say which form it was built with, so it is told from its table: a version
  // below the windowless one means no type member, and an event entry decides between the other
  // two.
  if (QX_VERSION_MINOR(funcs().version) < QX_MINOR_WINDOWLESS) return PrintLayout::NoType;
  // The one build that takes events is built with 4-byte alignment.
  return pluginTableHas(offsetof(QXPluginFuncs, event)) ? PrintLayout::Aligned4 : PrintLayout::Packed;
}

// False means there is no instance or no printer. A plug-in without a print entry answers true, as
// there is nothing to do for it.
bool PlugHost::print(bool fullPage, const std::string &pagePath) {
  if (!instanceAlive_) return false;
  if (!pluginTableHas(offsetof(QXPluginFuncs, print))) {
    log("Print: the plug-in has none");
    return true;
  }
  const PrintLayout layout = printLayout();
  if (fullPage) {
    std::vector<uint8_t> record = layout == PrintLayout::NoType   ? fullRecord<QXPrintNoType>()
                                  : layout == PrintLayout::Packed ? fullRecord<QXPrint>()
                                                                  : fullRecord<QXPrintAligned4>();
    funcs().print(&instance_, reinterpret_cast<QXPrint *>(record.data()));
    const bool printed = layout == PrintLayout::NoType   ? pluginPrinted<QXPrintNoType>(record)
                         : layout == PrintLayout::Packed ? pluginPrinted<QXPrint>(record)
                                                         : pluginPrinted<QXPrintAligned4>(record);
    log(format("Print mode=full -> pluginPrinted=%d", printed ? 1 : 0));
    // A full-page plug-in that printed for itself is finished here. Otherwise control falls
    // through to the embedded path, where the host opens the printer and the plug-in draws into
    // its page.
    if (printed) return true;
    log("the host prints the page");
  }
  HDC dc = CreateDC(options_.printerDriver.c_str(), nullptr, nullptr, nullptr);
  if (dc == 0) {
    log("Print: there is no printer " + options_.printerDriver);
    return false;
  }
  const INT16 dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  QXWindow onPage{};
  // Half the dots per inch puts the area half an inch from the left and top edges: at 300 dpi it
  // starts at 150,150.
  onPage.x = dpiX / 2;
  onPage.y = dpiY / 2;
  // Screen pixels count as 96 to the inch and are scaled to the printer, each axis by its own
  // resolution: 320 pixels at 300 dpi become 320 * 300 / 96 = 1000 dots.
  onPage.width = static_cast<uint32_t>(area_.width * dpiX / 96);
  onPage.height = static_cast<uint32_t>(area_.height * dpiY / 96);
  onPage.clipRect = {static_cast<uint16_t>(onPage.x), static_cast<uint16_t>(onPage.y),
                     static_cast<uint16_t>(onPage.x + static_cast<int32_t>(onPage.width)),
                     static_cast<uint16_t>(onPage.y + static_cast<int32_t>(onPage.height))};
  DOCINFO info{sizeof(DOCINFO), "corvane play", nullptr};
  StartDoc(dc, &info);
  StartPage(dc);
  std::vector<uint8_t> record = layout == PrintLayout::NoType   ? embedRecord<QXPrintNoType>(onPage, dc)
                                : layout == PrintLayout::Packed ? embedRecord<QXPrint>(onPage, dc)
                                                                : embedRecord<QXPrintAligned4>(onPage, dc);
  funcs().print(&instance_, reinterpret_cast<QXPrint *>(record.data()));
  EndPage(dc);
  EndDoc(dc);
  std::string saved;
  if (!pagePath.empty()) {
    const size_t slash = pagePath.rfind('/');
    // The page is fetched through the printer's device context, so it must be saved before
    // DeleteDC. Only the file's name is logged, which keeps the log the same whatever folder it
    // goes to.
    saved = w16_SavePNG(w16_PrinterPage(dc), nullptr, pagePath.c_str())
                ? " page " + pagePath.substr(slash == std::string::npos ? 0 : slash + 1)
                : " (the page could not be saved)";
  }
  log(format("Print mode=embed window=%d,%d %ux%u dpi=%dx%d", onPage.x, onPage.y, onPage.width, onPage.height, dpiX,
             dpiY) +
      saved);
  DeleteDC(dc);
  return true;
}

// ---- The end --------------------------------------------------------------

void PlugHost::destroy() {
  if (!instanceAlive_) return;
  // Streams end first, while the instance still counts as alive, so their DestroyStream and
  // URLNotify calls come before Destroy.
  breakStreams();
  // Cleared before the plug-in's Destroy runs: a ForceRedraw from inside it then sends no paint
  // event to an instance that is going away.
  instanceAlive_ = false;
  if (!pluginTableHas(offsetof(QXPluginFuncs, destroy))) {
    log("Destroy: the plug-in has none");
    return;
  }
  QXSavedData *saved = nullptr;
  const QXError r = funcs().destroy(&instance_, &saved);
  std::string what = "null";
  // Saved data is the host's now: both blocks must be its own, and go back.
  if (saved != nullptr) {
    const auto record = blocks_.find(saved);
    // A buffer pointer equal to the record itself is not looked up and so is refused below.
    // Accepting it would free one block twice.
    const auto buffer = saved->buf != nullptr && saved->buf != saved ? blocks_.find(saved->buf) : blocks_.end();
    if (record == blocks_.end() || (saved->buf != nullptr && buffer == blocks_.end())) {
      what = "not from MemAlloc (left alone)";
    } else {
      size_t length = 0;
      // The length shown is bounded by the block's real size: a claimed 500 in a block of 100
      // bytes shows 100, and a negative length shows none.
      if (buffer != blocks_.end()) length = std::min<size_t>(saved->len > 0 ? saved->len : 0, buffer->second.second);
      what = format("len=%d data=", saved->len) + corvane_QuotedBytes(saved->buf, length);
      if (buffer != blocks_.end()) {
        // The pointer is copied out because erasing the entry invalidates the iterator that holds
        // it.
        void *block = buffer->first;
        blocks_.erase(buffer);
        std::free(block);
      }
      blocks_.erase(record);
      std::free(saved);
    }
  }
  log(format("Destroy -> %u saved=", r) + what);
  if (r != QXERR_NO_ERROR) fail(format("Destroy answered %u", r));
}

void PlugHost::logLeaks() {
  std::vector<std::pair<int, uint32_t>> left;  // by number, as they were given
  for (const auto &[block, numbered] : blocks_) left.push_back(numbered);
  // The table is keyed by address, whose order can change from run to run. Sorting by block number
  // gives a stable log.
  std::sort(left.begin(), left.end());
  for (const auto &[number, size] : left)
    log(format("leak: %s left MemAlloc block %d (%u bytes)", module_.c_str(), number, size));
  struct Count {
    const char *what;  // one of them
    long before, after;
  };
  // The host's own windows and drawable were made after the first counts were taken, so end() must
  // remove them before this runs or they would be charged to the plug-in. Only a rise is reported.
  const Count counts[] = {
      {"window", windowsBefore_, w16h_LiveWindows()},
      {"GDI object", static_cast<long>(gdiBefore_), static_cast<long>(w16h_LiveGdiObjects())},
      {"menu", menusBefore_, w16h_LiveMenus()},
      {"timer", timersBefore_, w16h_LiveTimers()},
      {"multimedia timer", mmTimersBefore_, w16h_LiveMmTimers()},
  };
  for (const Count &c : counts)
    if (c.after > c.before)
      log(format("leak: %s left %ld %s%s", module_.c_str(), c.after - c.before, c.what, c.after - c.before > 1 ? "s" : ""));
}

void PlugHost::end() {
  // The destructor calls this too, so a caller may end the play early to see its last log lines,
  // and the second call does nothing.
  if (ended_) return;
  ended_ = true;
  destroy();
  if (initialized_) {
    const QXError r = QX_FindPluginExports(library_).shutdown();
    log(format("QX_SHUTDOWN -> %u", r));
    initialized_ = false;
  }
  // The windows go while the library is still loaded, because a plug-in may have put its own
  // window procedure on the child. Destroying the page destroys the child with it, so both handles
  // are simply zeroed.
  if (page_ != 0) DestroyWindow(page_);
  page_ = child_ = 0;
  dropDrawable();
  if (library_ != 0) {
    FreeLibrary(library_);
    library_ = 0;
    log("unload " + module_);
    logLeaks();
  }
  // Leaked blocks are freed only after logLeaks() has listed them and the library that might still
  // use them is unloaded.
  for (const auto &[block, numbered] : blocks_) std::free(block);
  blocks_.clear();
}

// ---- Frames ---------------------------------------------------------------

POINT PlugHost::areaScreenOrigin() const {
  // Page coordinates become screen coordinates here. Without a page the offset inside it is
  // returned unchanged.
  POINT p{areaX_, areaY_};
  if (page_ != 0) ClientToScreen(page_, &p);
  return p;
}

bool PlugHost::saveFrame(const std::string &path) const {
  if (area_.windowless) {
    // A windowless area exists only in the page-sized bitmap, so the frame is cut from there and
    // shows what the plug-in last painted, without forcing a paint.
    RECT r{areaX_, areaY_, static_cast<INT16>(areaX_ + area_.width), static_cast<INT16>(areaY_ + area_.height)};
    return drawableBitmap_ != 0 && w16_SavePNG(drawableBitmap_, &r, path.c_str());
  }
  const POINT o = areaScreenOrigin();
  RECT r{o.x, o.y, static_cast<INT16>(o.x + area_.width), static_cast<INT16>(o.y + area_.height)};
  // With no bitmap given the rectangle is taken from the screen, which is why its origin was
  // converted to screen coordinates.
  return w16_SavePNG(0, &r, path.c_str());
}
