// prefshell.cpp: the shell's objects round the preference categories, the
// interfaces they answer and the fixture they answer from.
#include "prefshellobj.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "optstore/prefapi.h"
#include "dlgbase/prefids.h"  // layers: the identifiers the shell and the servers share

// A file type as the shell keeps it: the record it hands out and the texts
// and handler the record points to.
struct PrefShell::Type {
  // The record holds bare pointers into the strings and vectors beside it, so a Type must stay
  // where it is in memory. The shell keeps each one behind a unique_ptr: when the types vector
  // grows, the pointers move and the records do not.
  FileTypeInfo record{};
  std::string description, mime, command;
  std::vector<std::string> extensions;
  std::vector<char *> extensionTexts;
  WORD code = 0;
  WORD ask = 0;

  // Must run after the last change to the texts or extensions, since assigning to a string can
  // move its buffer and leave the record pointing at freed memory. For the extensions txt and log
  // the record gets a count of 2 and an array of two pointers into those strings.
  void Link() {
    extensionTexts.clear();
    for (std::string &e : extensions) extensionTexts.push_back(e.data());
    record.extensionCount = static_cast<WORD>(extensions.size());
    record.extensions = extensionTexts.data();
    record.mimeType = mime.data();
    record.description = description.data();
    record.shellType = 1;
  }
};

namespace {

// Copies a text, closing NUL included, into memory from the COM task allocator, so that a receiver
// in another module can free it through the same allocator. Null when the allocator or the memory
// cannot be had.
char *taskCopy(const std::string &text) {
  IMalloc *malloc = nullptr;
  if (CoGetMalloc(MEMCTX_TASK, &malloc) != S_OK) return nullptr;
  auto *copy = static_cast<char *>(malloc->Alloc(static_cast<ULONG>(text.size() + 1)));
  malloc->Release();
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

std::vector<std::string> split(const std::string &text, char at) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, at)) parts.push_back(part);
  // getline reports no empty field after a final separator, so it is added here: a|b| gives three
  // parts, the last one empty. An empty text gives no parts at all, which a caller must allow for
  // before indexing.
  if (!text.empty() && text.back() == at) parts.emplace_back();
  return parts;
}

bool number(const std::string &text, long low, long high, long *value) {
  if (text.empty()) return false;
  char *end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

bool face(const std::string &text, char (&out)[32]) {
  if (text.size() >= sizeof out) return false;
  std::memset(out, 0, sizeof out);
  std::memcpy(out, text.c_str(), text.size());
  return true;
}

// The shell's object round one category: its own interfaces, and the
// category's for everything else.
class ShellCategory final : public IUnknown {
 public:
  explicit ShellCategory(PrefShell *shell) : browser_(this), fonts_(this), offline_(this), shell_(shell) {}
  // The category's own IUnknown, set by Aggregate; its one reference is given back in Release.
  IUnknown *inner = nullptr;

  HRESULT QueryInterface(const IID &iid, void **out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (IsEqualGUID(iid, IID_IUnknown)) *out = static_cast<IUnknown *>(this);
    else if (IsEqualGUID(iid, IID_IBrowserPrefs)) *out = static_cast<IBrowserPrefs *>(&browser_);
    else if (IsEqualGUID(iid, IID_IFontPrefs)) *out = static_cast<IFontPrefs *>(&fonts_);
    else if (IsEqualGUID(iid, IID_IOfflinePrefs)) *out = static_cast<IOfflinePrefs *>(&offline_);
    else return inner != nullptr ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
    // The count is taken here for the shell's own interfaces alone. An answer from the inner
    // object is counted by that object's QueryInterface, which by the rules of aggregation calls
    // back to this object's AddRef.
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    ULONG left = --references_;
    if (left == 0) {
      // With the count at 1 again, an AddRef and Release pair from the inner object runs 1, 2, 1;
      // from 0 it would reach 0 a second time and delete the object twice.
      references_ = 1;  // the inner object's last calls come back here
      if (inner != nullptr) inner->Release();
      delete this;
    }
    return left;
  }

 private:
  // Each part answers IUnknown as the whole object does.
  template <typename I>
  struct Part : I {
    explicit Part(ShellCategory *o) : outer(o) {}
    ShellCategory *outer;
    HRESULT QueryInterface(const IID &iid, void **out) override { return outer->QueryInterface(iid, out); }
    ULONG AddRef() override { return outer->AddRef(); }
    ULONG Release() override { return outer->Release(); }
  };

  struct Browser : Part<IBrowserPrefs> {
    using Part::Part;
    PrefShell *shell() const { return outer->shell_; }
    HRESULT GetCurrentPage(char **address) override {
      shell()->Note("GetCurrentPage " + shell()->currentPage);
      if (address == nullptr) return E_POINTER;
      *address = shell()->currentPage.empty() ? nullptr : taskCopy(shell()->currentPage);
      return S_OK;
    }
    HRESULT EnumFileTypes(IFileTypeEnum **out) override;
    HRESULT GetFileTypeHandler(FileTypeInfo *type, FileTypeHandler *handler) override {
      // A type is known by its record's address, so the caller must pass a pointer it got from the
      // walk or from NewFileType; a copy of the record is refused with E_INVALIDARG.
      PrefShell::Type *t = find(type);
      if (t == nullptr || handler == nullptr) return E_INVALIDARG;
      shell()->Note("GetFileTypeHandler " + t->mime);
      std::memset(handler, 0, sizeof *handler);
      handler->code = t->code;
      std::snprintf(handler->command, sizeof handler->command, "%s", t->command.c_str());
      handler->askBeforeOpening = t->ask;
      return S_OK;
    }
    HRESULT SetFileTypeHandler(FileTypeInfo *type, FileTypeHandler *handler) override {
      PrefShell::Type *t = find(type);
      if (t == nullptr || handler == nullptr) return E_INVALIDARG;
      t->code = handler->code;
      // The length is bounded by the array, so a command that fills it without a NUL is taken
      // whole and nothing past it is read.
      t->command.assign(handler->command, strnlen(handler->command, sizeof handler->command));
      t->ask = handler->askBeforeOpening;
      shell()->Note("SetFileTypeHandler " + t->mime + " " + std::to_string(t->code) + " " + t->command);
      return S_OK;
    }
    HRESULT NewFileType(const char *description, const char *extension, const char *mime, const char *command,
                        FileTypeInfo **type) override {
      if (description == nullptr || extension == nullptr || mime == nullptr || command == nullptr || type == nullptr)
        return E_POINTER;
      auto t = std::make_unique<PrefShell::Type>();
      t->description = description;
      t->mime = mime;
      t->command = command;
      t->extensions = split(extension, ',');
      t->code = 600;
      t->Link();
      *type = &t->record;
      shell()->Note(std::string("NewFileType ") + mime);
      shell()->types.push_back(std::move(t));
      return S_OK;
    }
    HRESULT RemoveFileType(FileTypeInfo *type) override {
      auto &types = shell()->types;
      for (auto it = types.begin(); it != types.end(); ++it)
        if (&(*it)->record == type) {
          // The line is written first because the erase destroys the type and the text it names.
          // The caller's record pointer is dead afterwards.
          shell()->Note("RemoveFileType " + (*it)->mime);
          types.erase(it);
          return S_OK;
        }
      return E_INVALIDARG;
    }
    PrefShell::Type *find(FileTypeInfo *record) const {
      for (auto &t : shell()->types)
        if (&t->record == record) return t.get();
      return nullptr;
    }
  };

  struct Fonts : Part<IFontPrefs> {
    using Part::Part;
    PrefShell *shell() const { return outer->shell_; }
    HRESULT GetEncodingCount(DWORD *count) override {
      if (count == nullptr) return E_POINTER;
      *count = static_cast<DWORD>(shell()->encodings.size());
      shell()->Note("GetEncodingCount " + std::to_string(*count));
      return S_OK;
    }
    HRESULT GetEncodingName(DWORD index, char **name) override {
      if (name == nullptr) return E_POINTER;
      if (index >= shell()->encodings.size()) return E_INVALIDARG;
      *name = taskCopy(shell()->encodings[index].name);
      return *name != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT GetEncodingFonts(DWORD index, FontEncodingInfo *fonts) override {
      if (fonts == nullptr) return E_POINTER;
      if (index >= shell()->encodings.size()) return E_INVALIDARG;
      *fonts = shell()->encodings[index].fonts;
      return S_OK;
    }
    HRESULT SetEncodingFonts(DWORD index, FontEncodingInfo *fonts) override {
      if (fonts == nullptr) return E_POINTER;
      if (index >= shell()->encodings.size()) return E_INVALIDARG;
      PrefShell::Encoding &e = shell()->encodings[index];
      e.fonts = *fonts;
      // The caller's arrays may come without a closing NUL, and the log line below reads the faces
      // as C strings, so the last of the 32 characters is forced to NUL.
      e.fonts.variableFace[31] = e.fonts.fixedFace[31] = '\0';
      shell()->Note("SetEncodingFonts " + e.name + " " + e.fonts.variableFace + " " +
                    std::to_string(e.fonts.variableSize) + " " + e.fonts.fixedFace + " " +
                    std::to_string(e.fonts.fixedSize));
      return S_OK;
    }
    HRESULT GetCurrentEncoding(DWORD *index) override {
      if (index == nullptr) return E_POINTER;
      *index = shell()->currentEncoding;
      return S_OK;
    }
  };

  struct Offline : Part<IOfflinePrefs> {
    using Part::Part;
    HRESULT SelectMessages(HWND) override {
      std::string names;
      for (const std::string &d : outer->shell_->discussions) names += " " + d;
      outer->shell_->Note("SelectMessages" + names);
      return S_OK;
    }
  };

  Browser browser_;
  Fonts fonts_;
  Offline offline_;
  PrefShell *shell_;
  ULONG references_ = 1;
};

// The walk over the shell's types as they are when it starts.
class TypeWalk final : public IFileTypeEnum {
 public:
  explicit TypeWalk(std::vector<FileTypeInfo *> types) : types_(std::move(types)) {}
  HRESULT QueryInterface(const IID &iid, void **out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!IsEqualGUID(iid, IID_IUnknown)) return E_NOINTERFACE;
    *out = static_cast<IUnknown *>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT Next(FileTypeInfo **type) override {
    if (type == nullptr) return E_POINTER;
    // S_FALSE counts as success to SUCCEEDED, so a loop over the walk must compare with S_OK to
    // end; *type is left as it was.
    if (next_ >= types_.size()) return S_FALSE;
    *type = types_[next_++];
    return S_OK;
  }

 private:
  std::vector<FileTypeInfo *> types_;
  size_t next_ = 0;
  ULONG references_ = 1;
};

HRESULT ShellCategory::Browser::EnumFileTypes(IFileTypeEnum **out) {
  if (out == nullptr) return E_POINTER;
  std::vector<FileTypeInfo *> records;
  for (auto &t : shell()->types) records.push_back(&t->record);
  shell()->Note("EnumFileTypes " + std::to_string(records.size()));
  *out = new TypeWalk(std::move(records));
  return S_OK;
}

}  // namespace

// Defined here, where Type is complete: the header just declares it, and the vector of unique_ptr
// needs the full type to destroy its elements.
PrefShell::PrefShell() = default;
PrefShell::~PrefShell() = default;

bool PrefShell::ReadLine(const std::string &line, std::string *why) {
  // Cuts at the first space, so the rest may hold spaces itself. A discussion or watch entry with
  // nothing after the word falls through to the unknown entry message at the end.
  size_t space = line.find(' ');
  std::string word = line.substr(0, space), rest = space == std::string::npos ? "" : line.substr(space + 1);
  long v = 0;
  if (word == "current-page") {
    currentPage = rest;
    return true;
  }
  if (word == "discussion" && !rest.empty()) {
    discussions.push_back(rest);
    return true;
  }
  if (word == "watch" && !rest.empty()) {
    watched.push_back(rest);
    return true;
  }
  if (word == "current-encoding") {
    if (!number(rest, 0, 0x7FFFFFFF, &v)) return *why = "current-encoding takes an index", false;
    currentEncoding = static_cast<DWORD>(v);
    return true;
  }
  std::vector<std::string> f = split(rest, '|');
  if (word == "type") {
    // The field count is tested first because the later tests index the fields. The entry type
    // Text|text/plain|txt,log|1|view passes with five; a | inside the command would make six and
    // be refused.
    if (f.size() != 5 || !number(f[3], 0, 0xFFFF, &v) || f[4].size() >= 292)
      return *why = "type takes DESCRIPTION|MIME|EXTENSIONS|CODE|COMMAND", false;
    auto t = std::make_unique<Type>();
    t->description = f[0];
    t->mime = f[1];
    t->extensions = split(f[2], ',');
    t->code = static_cast<WORD>(v);
    t->command = f[4];
    t->Link();
    types.push_back(std::move(t));
    return true;
  }
  if (word == "encoding") {
    Encoding e{f.empty() ? "" : f[0], {}};
    long fixed = 0;
    // The faces are written straight into e while they are tested. On a failure e is dropped, so
    // no half-read encoding reaches the list.
    if ((f.size() != 5 && !(f.size() == 6 && f[5] == "all")) || !face(f[1], e.fonts.variableFace) ||
        !number(f[2], 1, 0x7FFF, &v) || !face(f[3], e.fonts.fixedFace) || !number(f[4], 1, 0x7FFF, &fixed))
      return *why = "encoding takes NAME|FACE|SIZE|FACE|SIZE[|all], faces of at most 31 characters", false;
    e.fonts.showAllFonts = f.size() == 6 ? 1 : 0;
    e.fonts.variableSize = static_cast<WORD>(v);
    e.fonts.fixedSize = static_cast<WORD>(fixed);
    encodings.push_back(e);
    return true;
  }
  *why = "unknown entry " + word;
  return false;
}

bool PrefShell::Read(const std::string &path, std::string *error) {
  std::ifstream in(path);
  if (!in) return *error = "cannot be read", false;
  std::string line;
  for (int number = 1; std::getline(in, line); number++) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::string why;
    if (!ReadLine(line, &why)) return *error = "line " + std::to_string(number) + ": " + why, false;
  }
  // Checked after the whole file, since current-encoding may stand before the encodings it counts.
  // With two encodings 1 is the highest index; with none the index is left unchecked.
  if (currentEncoding >= encodings.size() && !encodings.empty()) return *error = "current-encoding past the last", false;
  return true;
}

HRESULT PrefShell::Aggregate(IClassFactory *factory, IPreferenceCategory **category) {
  *category = nullptr;
  auto *outer = new ShellCategory(this);
  // With an outer object COM requires that IUnknown be asked for, and the pointer that comes back
  // is the category's own, which does not pass its calls outward. Asking the outer object for
  // IPreferenceCategory then reaches the category through it and adds a reference to the outer: 1
  // goes to 2, and the Release below leaves the caller's 1. After a failure that Release goes to 0
  // and destroys the object.
  HRESULT r = factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void **>(&outer->inner));
  if (SUCCEEDED(r)) r = outer->QueryInterface(IID_IPreferenceCategory, reinterpret_cast<void **>(category));
  outer->Release();  // the category's reference keeps it
  return r;
}

namespace {

// A watched preference changed: its name and new value, as the store
// holds it (a number, true or false, or the text).
int16 notePref(const char *name, void *data) {
  std::string value;
  int32 number = 0;
  PRBool flag = 0;
  // The callback gets the name without the type, so the store is asked type by type; a preference
  // that answers none of the three is logged with an empty value.
  if (PREF_GetIntPref(name, &number) == PrefOK) {
    value = std::to_string(number);
  } else if (PREF_GetBoolPref(name, &flag) == PrefOK) {
    value = flag != 0 ? "true" : "false";
  } else {
    intn length = 0;
    // The first call, without a buffer, asks for the length, and the second fills a buffer of that
    // size. The quotes tell the text "5" from the number 5.
    if (PREF_GetCharPref(name, nullptr, &length) == PrefOK && length > 0) {
      std::string text(static_cast<size_t>(length), '\0');
      if (PREF_GetCharPref(name, text.data(), &length) == PrefOK) value = "\"" + std::string(text.c_str()) + "\"";
    }
  }
  static_cast<PrefShell *>(data)->Note(std::string("pref ") + name + " " + value);
  return 0;
}

}  // namespace

void PrefShell::WatchPrefs() {
  // The callbacks are registered with this object's address, so the shell must live until the
  // store is cleaned up.
  for (const std::string &prefix : watched) PREF_RegisterCallback(prefix.c_str(), notePref, this);
}

void PrefShell::Help(const char *topic) { Note(std::string("help ") + (topic != nullptr ? topic : "")); }
