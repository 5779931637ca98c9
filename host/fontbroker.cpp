// fontbroker.cpp: the font broker's objects, their tables and the loading
// of the displayer (fontbroker.h).
#include "fontbroker.h"

#include "win16/module.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <type_traits>
#include <cstring>

namespace {

using Error = int32_t *;

// A match-info object: its values in the order of the utility's
// operation 8.
struct MatchObject {
  DlmObject head;
  // Kept directly after head, as in RenderObject and FontBrokerObject: brokerOf reads self as a
  // FontBrokerObject, and unused calls it for all of them.
  FontBroker *broker;
  char name[64];
  char encoding[64];
  bool hasName;
  bool hasEncoding;
  // Indexed in step with kNumberNames and with the arrays in NewMatchInfo and MatchOf; a change of
  // order must be made in all of them. Index 1 is the weight throughout.
  int32_t numbers[9];  // charset ... pixel size
};

struct RenderObject {
  DlmObject head;
  FontBroker *broker;
  uint8_t record[DLM_DEVICE_RECORD_SIZE];
};

// The numbers' names, in the order of MatchObject::numbers.
const char *const kNumberNames[9] = {"kfFmiCharset",    "kfFmiWeight",      "kfFmiPitch",
                                     "kfFmiStyle",      "kfFmiUnderline",   "kfFmiStrikeOut",
                                     "kfFmiResolutionX", "kfFmiResolutionY", "kfFmiPixelSize"};

FontBroker *brokerOf(DlmObject *self) { return reinterpret_cast<FontBrokerObject *>(self)->broker; }

std::string quoted(const char *text) { return text == nullptr ? "null" : "\"" + std::string(text) + "\""; }

// The displayer receives texts as 32-bit values, so an address must fit in 32 bits to be turned
// back into a pointer.
int32_t textValue(const char *text) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(text)); }

// ---- what every object of the broker answers ----

int32_t addRef(DlmObject *self, int32_t, Error) { return ++self->refs; }

// Drops one reference and, at zero, lowers the broker's live count and deletes the object as the
// type it was made as. The broker must therefore outlive its match-info objects and render
// contexts.
template <class T>
int32_t release(DlmObject *self, int32_t, Error) {
  const int32_t refs = --self->refs;
  if (refs == 0) {
    auto *object = reinterpret_cast<T *>(self);
    if constexpr (std::is_same_v<T, MatchObject>)
      object->broker->CountMatchInfo(-1);
    else
      object->broker->CountRenderContext(-1);
    delete object;
  }
  return refs;
}

// A slot the displayer has no business calling: recorded, answering 0.
int32_t unused(DlmObject *self, int32_t op) {
  brokerOf(self)->Record("unexpected operation " + std::to_string(op));
  return 0;
}

template <size_t N>
struct Table {
  DlmMethod slots[N];
  // Slots start as unused, so a call to an operation not filled in later is logged and answers 0
  // instead of jumping through a null pointer.
  Table() : slots{} {
    for (auto &s : slots) s = reinterpret_cast<DlmMethod>(unused);
  }
};

// ---- the broker object ----

DlmObject *brokerInterface(DlmObject *self, int32_t, const DlmIid *iid, Error) {
  FontBroker *broker = brokerOf(self);
  // An identifier other than the utility's, null included, is answered with null. The utility
  // handed out belongs to the broker, and its count isn't raised.
  const bool utility = iid != nullptr && std::memcmp(iid, &DLM_IID_UTILITY, sizeof *iid) == 0;
  broker->Record(std::string("broker 0 ") + (utility ? "utility" : "other"));
  return utility ? broker->utility() : nullptr;
}

int32_t fontFinalized(DlmObject *self, int32_t, DlmObject *, Error) {
  brokerOf(self)->Record("broker 11 renderable font finalised");
  return 0;
}

// ---- the utility interface ----

DlmObject *makeMatchInfo(DlmObject *self, int32_t, const char *name, int32_t encoding, int32_t charset,
                         int32_t weight, int32_t pitch, int32_t style, int32_t underline, int32_t strikeOut,
                         int32_t resolutionX, int32_t resolutionY, int32_t pixelSize, Error) {
  FontBroker *broker = brokerOf(self);
  FontMatch m;
  m.hasName = name != nullptr;
  m.name = name != nullptr ? name : "";
  // The encoding arrives as a number that holds an address. Widening through uint32_t keeps
  // 0x80001000 as it is, where a 64-bit pointer would otherwise get its upper half filled with
  // sign bits.
  auto *encodingText = reinterpret_cast<const char *>(static_cast<uintptr_t>(static_cast<uint32_t>(encoding)));
  m.hasEncoding = encodingText != nullptr;
  m.encoding = encodingText != nullptr ? encodingText : "";
  m.charset = charset;
  m.weight = weight;
  m.pitch = pitch;
  m.style = style;
  m.underline = underline;
  m.strikeOut = strikeOut;
  m.resolutionX = resolutionX;
  m.resolutionY = resolutionY;
  m.pixelSize = pixelSize;
  broker->Record("utility 8 " + quoted(name) + " weight " + std::to_string(weight) + " style " +
                 std::to_string(style));
  return broker->NewMatchInfo(m);
}

void *allocate(DlmObject *self, int32_t, uint32_t size, Error) {
  FontBroker *broker = brokerOf(self);
  broker->Record("utility 11 " + std::to_string(size));
  return broker->Allocate(size);
}

// Converts `length` bytes of `text` from `encoding` to 16-bit codes (UCS-2),
// skipping bytes that are no character of it; -1 when iconv knows no such
// encoding.
std::vector<uint16_t> toCodes(const char *encoding, const char *text, int32_t length, bool &known) {
  std::vector<uint16_t> codes;
  known = encoding != nullptr;
  if (!known || text == nullptr || length <= 0) return codes;
  iconv_t cd = iconv_open("UCS-2LE", encoding);
  known = cd != reinterpret_cast<iconv_t>(-1);
  if (!known) return codes;
  // Eight codes to spare. For 5 bytes there is room for 13 codes, 26 bytes; if 5 codes are
  // written, outLeft is 16 and the last resize gives 13 - 16 / 2 = 5.
  codes.resize(static_cast<size_t>(length) + 8);
  char *in = const_cast<char *>(text);
  size_t inLeft = static_cast<size_t>(length);
  char *out = reinterpret_cast<char *>(codes.data());
  size_t outLeft = codes.size() * 2;
  // On a bad or cut-off character iconv stops there with in and inLeft updated, so one byte is
  // skipped and the conversion goes on from the next. A full output (E2BIG) ends the loop, as
  // skipping input would not help.
  while (inLeft > 0 && iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) && errno != E2BIG) {
    ++in;
    --inLeft;
  }
  iconv_close(cd);
  codes.resize(codes.size() - outLeft / 2);
  return codes;
}

int32_t convertText(DlmObject *self, int32_t, const char *encoding, const char *text, int32_t length,
                    uint16_t *codes, int32_t capacity, Error) {
  bool known;
  const std::vector<uint16_t> converted = toCodes(encoding, text, length, known);
  brokerOf(self)->Record("utility 31 " + quoted(encoding) + " " + std::to_string(length) + " bytes into " +
                         std::to_string(capacity));
  // A negative capacity counts as 0 and a longer result is cut: 5 codes into room for 3 write and
  // return 3. No terminator is added, and an unknown encoding gives 0.
  const int32_t count = std::min(static_cast<int32_t>(converted.size()), capacity < 0 ? 0 : capacity);
  if (codes != nullptr) std::copy(converted.begin(), converted.begin() + count, codes);
  return codes != nullptr ? count : 0;
}

// Runs the same conversion as convertText, so the count leaves out skipped bytes and matches what
// convertText would write given enough room.
int32_t convertedLength(DlmObject *self, int32_t, const char *encoding, const char *text, int32_t length, Error) {
  bool known;
  const std::vector<uint16_t> converted = toCodes(encoding, text, length, known);
  brokerOf(self)->Record("utility 32 " + quoted(encoding) + " " + std::to_string(length) + " bytes");
  return static_cast<int32_t>(converted.size());
}

// ---- match-info objects and render contexts ----

int32_t matchValue(DlmObject *self, int32_t, const char *name, Error) {
  auto *m = reinterpret_cast<MatchObject *>(self);
  m->broker->Record("matchinfo 8 " + quoted(name));
  if (name == nullptr) return 0;
  // The text answers are addresses inside the object, valid until its last release.
  if (std::strcmp(name, "kfFmiName") == 0) return m->hasName ? textValue(m->name) : 0;
  if (std::strcmp(name, "kfFmiEncoding") == 0) return m->hasEncoding ? textValue(m->encoding) : 0;
  for (int i = 0; i < 9; ++i)
    if (std::strcmp(name, kNumberNames[i]) == 0) return m->numbers[i];
  return 0;
}

const uint8_t *deviceRecord(DlmObject *self, int32_t, Error) {
  auto *r = reinterpret_cast<RenderObject *>(self);
  r->broker->Record("render 11");
  return r->record;
}

// Static because an object holds only a pointer to its slots. The broker object is a member of
// FontBroker, so this table gives it no release<T>, which would delete it.
const Table<12> &brokerTable() {
  static Table<12> t = [] {
    Table<12> t;
    t.slots[DLM_BROKER_GETINTERFACE] = reinterpret_cast<DlmMethod>(brokerInterface);
    t.slots[DLM_BROKER_FONTFINALIZED] = reinterpret_cast<DlmMethod>(fontFinalized);
    return t;
  }();
  return t;
}

const Table<33> &utilityTable() {
  static Table<33> t = [] {
    Table<33> t;
    t.slots[DLM_UTILITY_MATCHINFO] = reinterpret_cast<DlmMethod>(makeMatchInfo);
    t.slots[DLM_UTILITY_ALLOCATE] = reinterpret_cast<DlmMethod>(allocate);
    t.slots[DLM_UTILITY_CONVERT] = reinterpret_cast<DlmMethod>(convertText);
    t.slots[DLM_UTILITY_CONVERTED] = reinterpret_cast<DlmMethod>(convertedLength);
    return t;
  }();
  return t;
}

template <class T, int32_t Slot, class Method>
const Table<12> &counted(Method method) {
  // One table per combination of T, Slot and Method's type, filled by the first call. A second
  // function with the same signature, T and Slot would get the first one's table.
  static Table<12> t = [&] {
    Table<12> t;
    t.slots[DLM_ADDREF] = reinterpret_cast<DlmMethod>(addRef);
    t.slots[DLM_RELEASE] = reinterpret_cast<DlmMethod>(release<T>);
    t.slots[Slot] = reinterpret_cast<DlmMethod>(method);
    return t;
  }();
  return t;
}

void copyText(char (&out)[64], const std::string &text) {
  // strncpy leaves no terminator when the text is too long, so the last byte is set by hand; a
  // 70-character name keeps its first 63.
  std::strncpy(out, text.c_str(), sizeof out - 1);
  out[sizeof out - 1] = 0;
}

}  // namespace

FontBroker::FontBroker()
    : object_{{brokerTable().slots, 1}, this}, utility_{{utilityTable().slots, 1}, this} {}

// The producer and module are released while the library is still loaded, as their code lives in
// it. Match-info objects let go of here can still reach the counters, since members outlast this
// body. Blocks never passed to Free are freed last.
FontBroker::~FontBroker() {
  int32_t error = 0;
  if (producer_ != nullptr) dlm_Call<int32_t>(producer_, DLM_RELEASE, &error);
  if (module_ != nullptr) dlm_Call<int32_t>(module_, DLM_RELEASE, &error);
  if (library_ >= 32) FreeLibrary(library_);
  for (void *block : blocks_) std::free(block);
}

bool FontBroker::Open() {
  library_ = LoadLibrary("GLYPHR16");
  // Under Win16 a result below 32 is an error code, not a handle; library_ goes back to 0 once the
  // message has used it.
  if (library_ < 32) {
    error_ = "the font displayer GLYPHR16 would not load (error " + std::to_string(library_) + ")";
    library_ = 0;
    return false;
  }
  using Create = DlmObject *(*)(int32_t *);
  auto create = reinterpret_cast<Create>(GetProcAddress(library_, "DLMFACTORY_CREATE"));
  if (create == nullptr) {
    error_ = "GLYPHR16 exports no DLMFACTORY_CREATE";
    return false;
  }
  int32_t error = 0;
  // Each object is stored in its member as soon as it is made, so the destructor can release what
  // a failed Open leaves behind.
  module_ = create(&error);
  if (module_ == nullptr) {
    error_ = "GLYPHR16 made no module object";
    return false;
  }
  DlmObject *arguments[1] = {object()};
  producer_ = dlm_Call<DlmObject *>(module_, DLM_CDLM_CREATEOBJECT, &DLM_IID_CFP, arguments, int32_t{1}, &error);
  if (producer_ == nullptr) {
    error_ = "GLYPHR16 made no font producer";
    return false;
  }
  return true;
}

DlmObject *FontBroker::object() { return &object_.head; }

DlmObject *FontBroker::utility() { return &utility_.head; }

DlmObject *FontBroker::NewMatchInfo(const FontMatch &match) {
  auto *m = new MatchObject{};
  m->head = {counted<MatchObject, DLM_MATCHINFO_VALUE>(matchValue).slots, 1};
  m->broker = this;
  copyText(m->name, match.name);
  copyText(m->encoding, match.encoding);
  m->hasName = match.hasName;
  m->hasEncoding = match.hasEncoding;
  const int32_t numbers[9] = {match.charset,   match.weight,      match.pitch,       match.style,    match.underline,
                              match.strikeOut, match.resolutionX, match.resolutionY, match.pixelSize};
  std::memcpy(m->numbers, numbers, sizeof numbers);
  ++liveMatchInfos_;
  return &m->head;
}

FontMatch FontBroker::MatchOf(DlmObject *matchInfo) {
  // The cast is unchecked: matchInfo must come from NewMatchInfo.
  auto *m = reinterpret_cast<MatchObject *>(matchInfo);
  FontMatch match;
  match.hasName = m->hasName;
  match.name = m->name;
  match.hasEncoding = m->hasEncoding;
  match.encoding = m->encoding;
  int32_t *fields[9] = {&match.charset,   &match.weight,      &match.pitch,       &match.style,    &match.underline,
                        &match.strikeOut, &match.resolutionX, &match.resolutionY, &match.pixelSize};
  for (int i = 0; i < 9; ++i) *fields[i] = m->numbers[i];
  return match;
}

DlmObject *FontBroker::NewRenderContext(HDC dc) {
  auto *r = new RenderObject{};
  r->head = {counted<RenderObject, DLM_RENDERCONTEXT_DEVICE>(deviceRecord).slots, 1};
  r->broker = this;
  // Low byte first: a dc of 0x1234 is stored as 34 then 12. The rest of the record stays zero from
  // the value initialisation.
  r->record[DLM_DEVICE_RECORD_DC] = static_cast<uint8_t>(dc & 0xFF);
  r->record[DLM_DEVICE_RECORD_DC + 1] = static_cast<uint8_t>(dc >> 8);
  ++liveRenderContexts_;
  return &r->head;
}

void *FontBroker::Allocate(uint32_t size) {
  if (failAllocations_ || size == 0) return nullptr;
  void *block = std::calloc(1, size);
  if (block != nullptr) blocks_.insert(block);
  return block;
}

void FontBroker::Free(void *block) {
  // erase tells whether the block was tracked, so null or a pointer this broker doesn't hold is
  // left alone.
  if (blocks_.erase(block) != 0) std::free(block);
}
