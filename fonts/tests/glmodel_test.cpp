// GLYPHR16's object model as the broker meets it: the exports, the tables,
// the methods every class shares, the module object and the factories.
#include "glyphr.h"

#include "cvtest/fontfile.h"
#include "cvtest/needs.h"
#include "win16/dosfile.h"
#include "win16/memory.h"
#include "win16/module.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// One row ties a class and a method to the table index it must occupy. The export name is built
// from cls and name, so {"CFP", n, "NAME"} stands for _CFP_NAME in slot n.
struct Method {
  const char *cls;
  int slot;
  const char *name;
};

// Every slot of the four classes, from the slot list.
const std::vector<Method> &methods() {
  // Built on the first call and kept, so later calls return the same list. The table is included
  // twice: inside the loop for the rows all classes share, then once for the rows that name their
  // own class.
  static const std::vector<Method> list = [] {
    std::vector<Method> all;
    for (const char *cls : {"CDLM", "CFP", "CRF", "CSTRM"}) {
#define DLMCOMMON(slot, method) all.push_back({cls, slot, #method});
#include "fontdlm/dlmslots.tbl"
#undef DLMCOMMON
    }
// Here the class comes from the row itself and is turned into text by #cls, while the pass above
// takes it from the loop variable and so adds each shared row four times.
#define DLMSLOT(cls, slot, method) all.push_back({#cls, slot, #method});
#include "fontdlm/dlmslots.tbl"
#undef DLMSLOT
    return all;
  }();
  return list;
}

// Loads the library for each test and frees it afterwards. The helpers hand back objects that
// belong to the calling test, which must RELEASE them before TearDown, because their method tables
// point at routines inside the library.
class Glyphr : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = LoadLibrary("GLYPHR16");
    // Win16's LoadLibrary reports failure as a value below 32, so a test for nonzero would let
    // error codes through.
    ASSERT_GE(library_, 32);
    create_ = reinterpret_cast<Factory>(GetProcAddress(library_, "DLMFACTORY_CREATE"));
    ASSERT_NE(create_, nullptr);
  }
  void TearDown() override { FreeLibrary(library_); }

  FARPROC proc(const std::string &name) { return GetProcAddress(library_, name.c_str()); }

  // A factory error is recorded here but the pointer is still returned, so a test that depends on
  // it asserts for itself that it is not null.
  DlmObject *module() {
    int32_t error = 0;
    DlmObject *m = create_(&error);
    EXPECT_EQ(error, 0);
    return m;
  }

  // A producer without a broker.
  DlmObject *producer() {
    int32_t error = 0;
    DlmObject *m = module();
    DlmObject *p = dlm_Call<DlmObject *>(m, DLM_CDLM_CREATEOBJECT, &DLM_IID_CFP, static_cast<DlmObject **>(nullptr),
                                         int32_t{0}, &error);
    // The module is needed only to make the producer, which stays usable after the module's
    // reference is given up.
    dlm_Call<int32_t>(m, DLM_RELEASE, &error);
    return p;
  }

  DlmObject *renderable() {
    int32_t error = 0;
    return reinterpret_cast<Factory>(proc("CRFFACTORY_CREATE"))(&error);
  }

  DlmObject *stream() {
    int32_t error = 0;
    using Stream = DlmObject *(*)(int32_t *, int32_t, int32_t, int32_t);
    return reinterpret_cast<Stream>(proc("CSTRMFACTORY_CREATE"))(&error, 0, 0, 0);
  }

  using Factory = DlmObject *(*)(int32_t *);
  HINSTANCE library_ = 0;
  Factory create_ = nullptr;
};

// Checks three things against each other for each row of the list: the export exists, the object's
// table has an entry at that slot, and both are the same address.
TEST_F(Glyphr, EveryMethodIsItsTablesSlotAndItsExportedName) {
  DlmObject *objects[] = {module(), producer(), renderable(), stream()};
  const std::string classes[] = {"CDLM", "CFP", "CRF", "CSTRM"};
  for (DlmObject *o : objects) ASSERT_NE(o, nullptr);
  for (const Method &m : methods()) {
    const std::string name = std::string("_") + m.cls + "_" + m.name;
    SCOPED_TRACE(name);
    const FARPROC exported = proc(name);
    ASSERT_NE(exported, nullptr);
    // The class's position in classes picks the object, so both arrays must keep the same order:
    // "CRF" is found at index 2, which is renderable(). A class missing from classes would give
    // index 4, past the end of objects.
    DlmObject *object = objects[std::find(classes, classes + 4, m.cls) - classes];
    EXPECT_EQ(reinterpret_cast<FARPROC>(object->table[m.slot]), exported);
  }
  // These names are checked only for being exported; no table slot is compared with them.
  for (const char *name : {"_CDLM_INIT", "_CFP_INIT", "_CRF_INIT", "_CSTRM_INIT", "_CRF_DONE",
                           "_CDLM_GETBACKWARDCOMPATIBLEINTERFACE", "_CFP_GETBACKWARDCOMPATIBLEINTERFACE",
                           "_CRF_GETBACKWARDCOMPATIBLEINTERFACE", "_CSTRM_GETBACKWARDCOMPATIBLEINTERFACE",
                           "CDLMFACTORY_CREATE", "CFPFACTORY_CREATE",
                           "CRFFACTORY_CREATE", "CSTRMFACTORY_CREATE", "LIBMAIN", "WEP"})
    EXPECT_NE(proc(name), nullptr) << name;
  EXPECT_EQ(proc("_DLMFACTORY_CREATE"), proc("DLMFACTORY_CREATE")) << "one routine under both names";
  using Entry = INT16 (*)(HINSTANCE, WORD, WORD, char *);
  // The entry routine is called directly, with the module's handle, no data segment or heap size
  // and no command line; 1 means success.
  EXPECT_EQ(reinterpret_cast<Entry>(proc("LIBMAIN"))(library_, 0, 0, nullptr), 1);
  EXPECT_EQ(reinterpret_cast<INT16 (*)(INT16)>(proc("WEP"))(0), 1);
  int32_t error = 0;
  for (DlmObject *o : objects) dlm_Call<int32_t>(o, DLM_RELEASE, &error);
}

// The shared methods, alike for the module and the producer.
TEST_F(Glyphr, SharedMethodsCountCloneCompareAndFinalise) {
  // Pairs each object with the one interface id it must answer to.
  struct Class {
    DlmObject *object;
    const DlmIid *own;
  } classes[] = {{module(), &DLM_IID_CDLM},
                 {producer(), &DLM_IID_CFP},
                 {renderable(), &DLM_IID_CRF},
                 {stream(), &DLM_IID_CSTRM}};
  const DlmIid *all[] = {&DLM_IID_CDLM, &DLM_IID_CFP, &DLM_IID_CRF, &DLM_IID_CSTRM, &DLM_IID_UTILITY};
  for (const Class &c : classes) {
    DlmObject *o = c.object;
    int32_t error = 0;
    // Counted afresh for each object, because the passes before have already freed theirs. The
    // count includes the object itself, and for a stream its buffer too.
    const DWORD blocks = w16_GlobalBlockCount();
    for (const DlmIid *iid : all)
      EXPECT_EQ(dlm_Call<DlmObject *>(o, DLM_GETINTERFACE, iid, &error), iid == c.own ? o : nullptr);
    EXPECT_EQ(o->refs, 1) << "GETINTERFACE adds no reference";
    // A copy of the object's own id with the lowest bit of byte 15 flipped. A comparison that
    // stopped short of that byte would still take it for a match.
    DlmIid near = *c.own;
    near.bytes[15] ^= 1;
    EXPECT_EQ(dlm_Call<DlmObject *>(o, DLM_GETINTERFACE, static_cast<const DlmIid *>(&near), &error), nullptr);

    // ADDREF returns the new count. Raising it to 3 before cloning shows that the clone starts at
    // 1 and does not copy the count.
    EXPECT_EQ(dlm_Call<int32_t>(o, DLM_ADDREF, &error), 2);
    EXPECT_EQ(dlm_Call<int32_t>(o, DLM_ADDREF, &error), 3);
    DlmObject *clone = dlm_Call<DlmObject *>(o, DLM_CLONE, &error);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->refs, 1) << "whatever the count of the object it came from";
    EXPECT_EQ(clone->table, o->table);
    EXPECT_EQ(w16_GlobalBlockCount(), blocks + (c.own == &DLM_IID_CSTRM ? 2 : 1)) << "a stream's clone has its own buffer";
    EXPECT_EQ(dlm_Call<int32_t>(o, DLM_EQUALS, o, &error), 1);
    EXPECT_EQ(dlm_Call<int32_t>(o, DLM_EQUALS, clone, &error), 0);
    // The hash is the object's address cut to 32 bits, so on a 64-bit host the upper half is
    // dropped from the expected value as well.
    EXPECT_EQ(dlm_Call<int32_t>(o, DLM_HASHCODE, &error), static_cast<int32_t>(reinterpret_cast<uintptr_t>(o)));
    EXPECT_EQ(dlm_Call<const char *>(o, DLM_TOSTRING, &error), nullptr);
    EXPECT_EQ(dlm_Call<int32_t>(clone, DLM_RELEASE, &error), 0);
    EXPECT_EQ(w16_GlobalBlockCount(), blocks) << "the clone's last RELEASE frees it";

    // The two ADDREFs are undone first, taking the count from 3 to 1 with no block freed; only the
    // step from 1 to 0 frees the object.
    EXPECT_EQ(dlm_Call<int32_t>(o, DLM_RELEASE, &error), 2);
    EXPECT_EQ(dlm_Call<int32_t>(o, DLM_RELEASE, &error), 1);
    EXPECT_EQ(w16_GlobalBlockCount(), blocks) << "alive while counted";
    EXPECT_EQ(dlm_Call<int32_t>(o, DLM_RELEASE, &error), 0);
    EXPECT_EQ(w16_GlobalBlockCount(), blocks - (c.own == &DLM_IID_CSTRM ? 2 : 1));
    EXPECT_EQ(error, 0);
  }
  // FINALIZE ignores a null object.
  using Finalize = int32_t (*)(DlmObject *, int32_t, int32_t *);
  // Called through the export, since dlm_Call finds the method in the object's table and a null
  // object has none. The slot number is therefore passed by hand as the second argument.
  EXPECT_EQ(reinterpret_cast<Finalize>(proc("_CFP_FINALIZE"))(nullptr, DLM_FINALIZE, nullptr), 0);
}

TEST_F(Glyphr, ModuleMakesProducersOnly) {
  DlmObject *m = module();
  ASSERT_NE(m, nullptr);
  int32_t error = 0;
  for (const DlmIid *iid : {&DLM_IID_CDLM, &DLM_IID_CRF, &DLM_IID_CSTRM, &DLM_IID_UTILITY}) {
    EXPECT_EQ(dlm_Call<int32_t>(m, DLM_CDLM_SUPPORTSINTERFACE, iid, &error), 0);
    // A marker other than 0, since a slot already holding 0 could not show that CREATEOBJECT had
    // stored 0 in it.
    error = 1234;
    EXPECT_EQ(dlm_Call<DlmObject *>(m, DLM_CDLM_CREATEOBJECT, iid, static_cast<DlmObject **>(nullptr), int32_t{0},
                                    &error),
              nullptr);
    EXPECT_EQ(error, 1234) << "the error slot is left as it was";
    error = 0;
  }
  EXPECT_EQ(dlm_Call<int32_t>(m, DLM_CDLM_SUPPORTSINTERFACE, &DLM_IID_CFP, &error), 1);
  EXPECT_EQ(dlm_Call<int32_t>(m, DLM_CDLM_ONUNLOAD, &error), 0);

  // Only the address of this object matters: the producer must hold the same pointer.
  DlmObject brokerStandIn{};
  DlmObject *arguments[] = {&brokerStandIn};
  // The same array is passed both times, so the count alone decides. With 0 the producer's broker
  // must stay null although the array holds a pointer; with 1 it must be the first element.
  for (int32_t count : {0, 1}) {
    DlmObject *p =
        dlm_Call<DlmObject *>(m, DLM_CDLM_CREATEOBJECT, &DLM_IID_CFP, static_cast<DlmObject **>(arguments), count, &error);
    ASSERT_NE(p, nullptr);
    auto *producer = reinterpret_cast<gl::Producer *>(p);
    EXPECT_EQ(producer->broker, count == 0 ? nullptr : &brokerStandIn);
    EXPECT_NE(producer->renderer, 0);
    EXPECT_EQ(dlm_Call<DlmObject *>(p, DLM_GETINTERFACE, &DLM_IID_CFP, &error), p);
    using Configuration = INT16 (*)(WORD, double *, INT16 *);
    double value = 0;
    INT16 values[FK_OUTPUT_VALUES] = {};
    auto configuration = reinterpret_cast<Configuration>(proc("fk_GetConfiguration"));
    // Reads the settings back through the producer's own renderer, which shows that the handle is
    // live in the kit and not merely nonzero. Only the first eight of the FK_OUTPUT_VALUES entries
    // are compared.
    ASSERT_EQ(configuration(producer->renderer, &value, values), FK_OK);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(std::vector<INT16>(values, values + 8), (std::vector<INT16>{1, 4, -1, -1, 1, 1, 2, 1}));
    dlm_Call<int32_t>(p, DLM_RELEASE, &error);
  }
  dlm_Call<int32_t>(m, DLM_RELEASE, &error);
  EXPECT_EQ(error, 0);
}

// A failed allocation stores -1 in the error slot (when there is one) and
// makes nothing; the classes the library does not make yet fail alike.
TEST_F(Glyphr, FactoriesReportFailedAllocations) {
  using Producer = DlmObject *(*)(int32_t *, DlmObject *);
  using Stream = DlmObject *(*)(int32_t *, int32_t, int32_t, int32_t);
  auto cdlm = reinterpret_cast<Factory>(proc("CDLMFACTORY_CREATE"));
  auto cfp = reinterpret_cast<Producer>(proc("CFPFACTORY_CREATE"));
  auto crf = reinterpret_cast<Factory>(proc("CRFFACTORY_CREATE"));
  auto cstrm = reinterpret_cast<Stream>(proc("CSTRMFACTORY_CREATE"));
  const DWORD blocks = w16_GlobalBlockCount();
  // With a budget of 0 every global allocation fails until the budget is set again; -1 further
  // down lifts the limit.
  w16_SetGlobalAllocBudget(0);
  int32_t error = 0;
  EXPECT_EQ(create_(&error), nullptr);
  EXPECT_EQ(error, -1);
  error = 0;
  EXPECT_EQ(cdlm(&error), nullptr);
  EXPECT_EQ(error, -1);
  error = 0;
  EXPECT_EQ(cfp(&error, nullptr), nullptr);
  EXPECT_EQ(error, -1);
  EXPECT_EQ(cdlm(nullptr), nullptr) << "no slot to store in";
  error = 0;
  EXPECT_EQ(crf(&error), nullptr);
  EXPECT_EQ(error, -1);
  error = 0;
  EXPECT_EQ(cstrm(&error, 7, 0, 0), nullptr);
  EXPECT_EQ(error, -1);
  // A stream whose buffer cannot be had is freed, slot or none.
  w16_SetGlobalAllocBudget(1);
  error = 0;
  // The budget of 1 covers the stream object, so it is the buffer's allocation that fails. The
  // object must then be given back, or the block count at the end would be one too high.
  EXPECT_EQ(cstrm(&error, 7, 0, 0), nullptr);
  EXPECT_EQ(error, -1);
  // The call before used up the single allocation, so the budget is set again for the run without
  // an error slot.
  w16_SetGlobalAllocBudget(1);
  EXPECT_EQ(cstrm(nullptr, 7, 0, 0), nullptr);
  w16_SetGlobalAllocBudget(-1);
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
  error = 0;
  DlmObject *made = cfp(&error, nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->refs, 1);
  dlm_Call<int32_t>(made, DLM_RELEASE, &error);
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
}

// What a producer does without a broker: static texts, fonts opened from
// files and released; nothing that needs the broker's memory.
TEST_F(Glyphr, ProducerOpensFontsFromFilesAndReleasesThem) {
  const std::string sans = cvtest_DejaVu("DejaVuSans.ttf");
  CVTEST_NEEDS(!sans.empty(), "fonts-dejavu-core");
  // A writable array, because mkdtemp replaces the X's in place.
  char folder[] = "/tmp/glyphrXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  auto write = [&](const char *name, const std::string &bytes) {
    FILE *f = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  // Three inputs: a font in the kit's container, the same font without it, and a file of no bytes.
  // Only the first may open.
  write("SANS.PFR", cvtest_Container(sans));
  write("BARE.TTF", sans);
  write("EMPTY.PFR", "");
  // Makes the folder the root of the DOS paths, so C:\SANS.PFR below means SANS.PFR in it.
  ASSERT_TRUE(w16dos_SetRoot(folder));
  auto faces = reinterpret_cast<LONG (*)()>(proc("fk_OpenFaceCount"));
  ASSERT_NE(faces, nullptr);

  DlmObject *p = producer();
  int32_t error = 0;
  EXPECT_STREQ(dlm_Call<const char *>(p, DLM_CFP_NAME, &error), "Glyphra");
  EXPECT_STREQ(dlm_Call<const char *>(p, DLM_CFP_DESCRIPTION, &error), "Glyphra Portable Font Displayer");
  EXPECT_STREQ(dlm_Call<const char *>(p, DLM_CFP_ENUMERATEMIMETYPES, &error),
               "application/font-tdpfr:pfr:Glyphra producer testing font streaming;");
  EXPECT_EQ(dlm_Call<int32_t>(p, DLM_CFP_CACHEFONTINFO, &error), 0);
  EXPECT_EQ(dlm_Call<DlmObject **>(p, DLM_CFP_LISTFONTS, &error), nullptr) << "no broker to allocate from";
  EXPECT_EQ(dlm_Call<double *>(p, DLM_CFP_LISTSIZES, &error), nullptr);
  DlmObject *s = dlm_Call<DlmObject *>(p, DLM_CFP_CREATEFONTSTREAMHANDLER, int32_t{5},
                                       static_cast<const char *>(nullptr), &error);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->refs, 1);
  // A stream made through the producer works on the producer's renderer, not on one of its own.
  EXPECT_EQ(reinterpret_cast<gl::FontStream *>(s)->renderer, reinterpret_cast<gl::Producer *>(p)->renderer);
  dlm_Call<int32_t>(s, DLM_RELEASE, &error);

  // Taken with the producer alive and the stream gone, so any difference from here on comes from
  // font handles.
  const DWORD blocks = w16_GlobalBlockCount();
  auto fromFile = [&](const char *path) {
    return dlm_Call<gl::FontHandle *>(p, DLM_CFP_CREATEFONTFROMFILE, int32_t{0}, int32_t{0}, path,
                                      static_cast<void *>(nullptr), &error);
  };
  // The same file is opened twice, in different letter case. Nothing is shared between the two:
  // each gets its own handle and its own kit font, and the kit counts two open faces.
  gl::FontHandle *a = fromFile("C:\\SANS.PFR");
  gl::FontHandle *b = fromFile("c:\\sans.pfr");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a->kitFont, 0);
  EXPECT_NE(b->kitFont, a->kitFont);
  EXPECT_EQ(a->attributes.faceName[0], 0) << "an opened font's handle carries its kit font alone";
  EXPECT_EQ(faces(), 2);
  // Refused in turn for lacking the container, for being empty, for not existing and for naming no
  // file.
  for (const char *bad : {"C:\\BARE.TTF", "C:\\EMPTY.PFR", "C:\\NONE.PFR", "C:\\"}) {
    EXPECT_EQ(fromFile(bad), nullptr) << bad;
  }
  EXPECT_EQ(fromFile(nullptr), nullptr);
  EXPECT_EQ(faces(), 2);
  EXPECT_EQ(w16_GlobalBlockCount(), blocks + 2) << "refused files leave no handle";
  // Releasing one handle closes its face and leaves the other open, so the count goes from 2 to 1
  // and then to 0.
  EXPECT_EQ(dlm_Call<int32_t>(p, DLM_CFP_RELEASEFONTHANDLE, a, &error), 0);
  EXPECT_EQ(faces(), 1);
  EXPECT_EQ(dlm_Call<int32_t>(p, DLM_CFP_RELEASEFONTHANDLE, b, &error), 0);
  EXPECT_EQ(faces(), 0);
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
  EXPECT_EQ(error, 0) << "the producer never writes the error slot";
  dlm_Call<int32_t>(p, DLM_RELEASE, &error);
  w16dos_SetRoot(nullptr);
  for (const char *name : {"SANS.PFR", "BARE.TTF", "EMPTY.PFR"}) std::remove((std::string(folder) + "/" + name).c_str());
  rmdir(folder);
}

}  // namespace
