// The shell's side of the preference window: its fixture, the objects it
// makes round a category, and what they answer and write down.
#include "prefshellobj.h"

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "dlgbase/prefids.h"  // layers: the identifiers the shell and the servers share
#include "win16/compobj.h"

namespace {

// A category that lets itself be made inside an outer object: its
// IPreferenceCategory answers IUnknown through the outer one.
class InnerCategory final : public IUnknown {
 public:
  // The count starts at one, and that first reference goes to whoever called CreateInstance. The
  // flag behind gone must outlive the object, because the last Release writes through it.
  explicit InnerCategory(IUnknown *outer, bool *gone) : part_(outer), gone_(gone) {}
  HRESULT QueryInterface(const IID &iid, void **out) override {
    *out = nullptr;
    // Only this object's own IUnknown is answered here without the outer one. The outer object
    // needs it to hold and release the category by a count apart from its own.
    if (IsEqualGUID(iid, IID_IUnknown)) *out = static_cast<IUnknown *>(this);
    else if (IsEqualGUID(iid, IID_IPreferenceCategory)) *out = static_cast<IPreferenceCategory *>(&part_);
    else return E_NOINTERFACE;
    // The reference is taken through the pointer handed out, so it lands on the right count: this
    // object's for IUnknown, the outer one's for IPreferenceCategory, since Part forwards AddRef.
    static_cast<IUnknown *>(*out)->AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    // The count is copied first because delete this ends the life of references_, and the value
    // still has to be returned.
    ULONG left = --references_;
    if (left == 0) {
      *gone_ = true;
      delete this;
    }
    return left;
  }

 private:
  // The interface clients hold. Forwarding the three IUnknown methods makes the category and its
  // outer object look like one COM object, with one identity and one count for clients.
  struct Part : IPreferenceCategory {
    explicit Part(IUnknown *o) : outer(o) {}
    // Held without AddRef: the outer object keeps the category alive, so a counted pointer back
    // would form a cycle that neither side could end.
    IUnknown *outer;
    HRESULT QueryInterface(const IID &iid, void **out) override { return outer->QueryInterface(iid, out); }
    ULONG AddRef() override { return outer->AddRef(); }
    ULONG Release() override { return outer->Release(); }
    HRESULT GetPages(CAPAGES *pages) override {
      pages->cElems = 0;
      pages->pElems = nullptr;
      return S_OK;
    }
  };
  Part part_;
  bool *gone_;
  ULONG references_ = 1;
};

// Lives on the test's stack, so AddRef and Release return fixed numbers and delete nothing. It
// must outlive the category, whose last Release sets innerGone.
class Factory final : public IClassFactory {
 public:
  bool innerGone = false;
  // Not counted, so it serves only to tell whether an outer object was passed.
  IUnknown *lastOuter = nullptr;
  HRESULT QueryInterface(const IID &, void **) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // Follows COM's rule for aggregation: an outer object may ask only for IUnknown, because any
  // other interface would already forward to it. Being made alone is refused too, so success
  // proves that the shell passed itself as the outer object.
  HRESULT CreateInstance(IUnknown *outer, const IID &iid, void **out) override {
    lastOuter = outer;
    if (outer == nullptr || !IsEqualGUID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    *out = static_cast<IUnknown *>(new InnerCategory(outer, &innerGone));
    return S_OK;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

// Returns the path of the written file. A second call in the same test replaces the first file's
// text, so each fixture has to be read before the next is written.
std::string writeFixture(const std::string &text) {
  // A file of each test's own: the tests may run side by side.
  std::string path = ::testing::TempDir() + "shell-fixture-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  // The unnamed stream is closed at the end of this statement, so the text is on disk before the
  // path is returned. Binary mode keeps a "\r\n" in the text as it stands.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Copies a string the shell allocated and gives the block back to the task allocator, as COM asks
// of the caller. A null pointer reads as "(none)", and Free accepts null.
std::string freeText(char *text) {
  std::string copy = text != nullptr ? text : "(none)";
  IMalloc *m = nullptr;
  CoGetMalloc(MEMCTX_TASK, &m);
  m->Free(text);
  m->Release();
  return copy;
}

}  // namespace

TEST(PrefShell, TheFixtureIsReadOrRefusedWithItsLine) {
  PrefShell shell;
  std::string error;
  // The type line alone ends in "\r\n"; the rest end in "\n", so both endings are covered in one
  // fixture.
  ASSERT_TRUE(shell.Read(writeFixture("# the shell\ncurrent-page http://www.corvane.example/\n"
                                      "type Text Document|text/plain|txt,text|600|NOTEPAD.EXE\r\n"
                                      "encoding Western|Times New Roman|12|Courier New|10\n"
                                      "encoding Japanese|Mincho|14|Gothic|12\ncurrent-encoding 1\n"
                                      "discussion corvane.general\n"),
                         &error))
      << error;
  EXPECT_EQ(shell.currentPage, "http://www.corvane.example/");
  ASSERT_EQ(shell.encodings.size(), 2u);
  // Encodings are numbered from zero, so current-encoding 1 is the second one, Japanese, with
  // Mincho 14 and Gothic 12.
  EXPECT_STREQ(shell.encodings[1].fonts.fixedFace, "Gothic");
  EXPECT_EQ(shell.encodings[1].fonts.variableSize, 14);
  EXPECT_EQ(shell.currentEncoding, 1u);
  const struct {
    const char *text, *why;
  } bad[] = {
      {"colour red\n", "line 1: unknown entry colour"},
      {"\ntype A|b/c|d|x|E.EXE\n", "line 2: type takes DESCRIPTION|MIME|EXTENSIONS|CODE|COMMAND"},
      {"encoding W|Times|0|Courier|10\n", "line 1: encoding takes NAME|FACE|SIZE|FACE|SIZE[|all], faces of at most 31 characters"},
      {"encoding W|A face name longer than thirty-one|10|Courier|10\n",
       "line 1: encoding takes NAME|FACE|SIZE|FACE|SIZE[|all], faces of at most 31 characters"},
      {"encoding W|Times|10|Courier|10\ncurrent-encoding 3\n", "current-encoding past the last"},
  };
  for (const auto &b : bad) {
    // A new shell for each case, so that entries read before a failure cannot reach the next one.
    PrefShell other;
    EXPECT_FALSE(other.Read(writeFixture(b.text), &error)) << b.text;
    EXPECT_EQ(error, b.why) << b.text;
  }
  EXPECT_FALSE(shell.Read("/nonexistent/shell.txt", &error));
  EXPECT_EQ(error, "cannot be read");
}

// The category made inside the shell's object answers the shell's
// interfaces beside its own; every call is written down, and the last
// release frees the category too.
TEST(PrefShell, TheCategoryAnswersTheShellsInterfacesAndLogsThem) {
  // Taken before the shell exists, so the comparison at the end covers every COM block made in
  // between, strings and enumerators included.
  DWORD blocks = w16h_LiveComBlocks();
  PrefShell shell;
  std::string error;
  ASSERT_TRUE(shell.Read(writeFixture("current-page http://www.corvane.example/\n"
                                      "type Text Document|text/plain|txt,text|600|NOTEPAD.EXE\n"
                                      "encoding Western|Times New Roman|12|Courier New|10\n"
                                      "discussion corvane.general\ndiscussion corvane.test\n"),
                         &error));
  Factory factory;
  IPreferenceCategory *category = nullptr;
  ASSERT_EQ(shell.Aggregate(&factory, &category), S_OK);
  ASSERT_NE(factory.lastOuter, nullptr) << "made inside the shell's object";
  CAPAGES pages{};
  EXPECT_EQ(category->GetPages(&pages), S_OK);

  IBrowserPrefs *browser = nullptr;
  // InnerCategory does not know this interface. The request succeeds because Part passes it to the
  // shell's outer object.
  ASSERT_EQ(category->QueryInterface(IID_IBrowserPrefs, reinterpret_cast<void **>(&browser)), S_OK);
  char *address = nullptr;
  EXPECT_EQ(browser->GetCurrentPage(&address), S_OK);
  EXPECT_EQ(freeText(address), "http://www.corvane.example/");
  IFileTypeEnum *walk = nullptr;
  ASSERT_EQ(browser->EnumFileTypes(&walk), S_OK);
  FileTypeInfo *type = nullptr;
  ASSERT_EQ(walk->Next(&type), S_OK);
  EXPECT_STREQ(type->mimeType, "text/plain");
  EXPECT_EQ(type->extensionCount, 2);
  EXPECT_STREQ(type->extensions[1], "text");
  // The test goes on using type afterwards, so a failed Next must leave the pointer alone and the
  // entry must outlive the enumerator.
  EXPECT_NE(walk->Next(&type), S_OK) << "one type";
  walk->Release();
  FileTypeHandler handler{};
  EXPECT_EQ(browser->GetFileTypeHandler(type, &handler), S_OK);
  EXPECT_EQ(handler.code, 600);
  EXPECT_STREQ(handler.command, "NOTEPAD.EXE");
  // Only the code changes; the command is still the one just fetched, which is why the log shows
  // "300 NOTEPAD.EXE".
  handler.code = 300;
  EXPECT_EQ(browser->SetFileTypeHandler(type, &handler), S_OK);

  IFontPrefs *fonts = nullptr;
  // From here each interface is asked of the one before: fonts from browser, offline from fonts,
  // the category from offline. COM requires every interface of an object to lead to the others.
  ASSERT_EQ(browser->QueryInterface(IID_IFontPrefs, reinterpret_cast<void **>(&fonts)), S_OK);
  DWORD count = 0;
  EXPECT_EQ(fonts->GetEncodingCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  char *name = nullptr;
  EXPECT_EQ(fonts->GetEncodingName(0, &name), S_OK);
  EXPECT_EQ(freeText(name), "Western");
  EXPECT_NE(fonts->GetEncodingName(1, &name), S_OK);
  FontEncodingInfo info{};
  EXPECT_EQ(fonts->GetEncodingFonts(0, &info), S_OK);
  info.variableSize = 14;
  EXPECT_EQ(fonts->SetEncodingFonts(0, &info), S_OK);
  IOfflinePrefs *offline = nullptr;
  ASSERT_EQ(fonts->QueryInterface(IID_IOfflinePrefs, reinterpret_cast<void **>(&offline)), S_OK);
  EXPECT_EQ(offline->SelectMessages(0), S_OK);
  IPreferenceCategory *again = nullptr;
  EXPECT_EQ(offline->QueryInterface(IID_IPreferenceCategory, reinterpret_cast<void **>(&again)), S_OK)
      << "the category's own interface through the shell's";
  void *none = nullptr;
  EXPECT_EQ(offline->QueryInterface(IID_IMalloc, &none), E_NOINTERFACE);
  shell.Help("veldrane:PREFERENCES_VELDRO");
  // Gives back the four interfaces obtained by QueryInterface. The reference from Aggregate
  // remains, so the category must still be alive after the loop.
  for (IUnknown *u : {static_cast<IUnknown *>(again), static_cast<IUnknown *>(offline),
                      static_cast<IUnknown *>(fonts), static_cast<IUnknown *>(browser)})
    u->Release();
  EXPECT_FALSE(factory.innerGone);
  category->Release();
  EXPECT_TRUE(factory.innerGone) << "the last release frees the category";
  // Calls appear in the order made. GetEncodingName and GetEncodingFonts leave no line, and the
  // SetEncodingFonts line shows the changed size 14 beside the untouched fixed font.
  EXPECT_EQ(shell.Log(), (std::vector<std::string>{"shell GetCurrentPage http://www.corvane.example/",
                                                   "shell EnumFileTypes 1", "shell GetFileTypeHandler text/plain",
                                                   "shell SetFileTypeHandler text/plain 300 NOTEPAD.EXE",
                                                   "shell GetEncodingCount 1",
                                                   "shell SetEncodingFonts Western Times New Roman 14 Courier New 10",
                                                   "shell SelectMessages corvane.general corvane.test",
                                                   "shell help veldrane:PREFERENCES_VELDRO"}));
  EXPECT_EQ(w16h_LiveComBlocks(), blocks);
}

// A factory refusing to make the category inside another object: the
// failure, and nothing left.
TEST(PrefShell, AFactoryRefusingAggregationGivesItsFailure) {
  // Has no state and lives on the stack, so its counts are fixed as well.
  struct Refusing final : IClassFactory {
    HRESULT QueryInterface(const IID &, void **) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown *, const IID &, void **out) override {
      *out = nullptr;
      return CLASS_E_NOAGGREGATION;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
  } refusing;
  PrefShell shell;
  // Starts as a non-null value that is never dereferenced, so the null check below proves that
  // Aggregate cleared it.
  IPreferenceCategory *category = reinterpret_cast<IPreferenceCategory *>(1);
  EXPECT_EQ(shell.Aggregate(&refusing, &category), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(category, nullptr);
}
