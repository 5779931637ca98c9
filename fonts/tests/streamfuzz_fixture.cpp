// streamfuzz_fixture.cpp: the font stream's fuzz run (streamfuzz.h).
#include "streamfuzz.h"

#include "glyphr.h"

#include "cvtest/canvas.h"
#include "win16/dosfile.h"
#include "win16/module.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A render context of the fuzz run's own: its device record alone.
struct Context {
  // Must stay the first member: deviceRecord gets this head's address and casts it back to the
  // whole Context.
  DlmObject head;
  uint8_t record[DLM_DEVICE_RECORD_SIZE];
};

const uint8_t *deviceRecord(DlmObject *self, int32_t, int32_t *) { return reinterpret_cast<Context *>(self)->record; }

// Built once by setting() and shared by later runs, so the displayer is loaded and its producer
// made a single time per process.
struct Setting {
  HINSTANCE library = 0;
  DlmObject *producer = nullptr;
  std::string root;  // the host folder of C:\, removed at exit
  std::string temp;  // the host folder of C:\TEMP
  // The constructor fills in the device slot alone; the others stay null, so the context can
  // answer no other operation, reference counting included.
  DlmMethod contextTable[12] = {};
  Setting() {
    char folder[] = "/tmp/streamfuzzXXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    w16dos_SetRoot(folder);
    root = folder;
    temp = root + "/TEMP";
    library = LoadLibrary("GLYPHR16");
    if (library < 32) std::abort();
    auto create = reinterpret_cast<DlmObject *(*)(int32_t *)>(GetProcAddress(library, "DLMFACTORY_CREATE"));
    int32_t error = 0;
    DlmObject *module = create(&error);
    // A null argument list with count 0 gives the producer no broker. It outlives the module
    // object, which is released next.
    producer = dlm_Call<DlmObject *>(module, DLM_CDLM_CREATEOBJECT, &DLM_IID_CFP, static_cast<DlmObject **>(nullptr),
                                     int32_t{0}, &error);
    dlm_Call<int32_t>(module, DLM_RELEASE, &error);
    contextTable[DLM_RENDERCONTEXT_DEVICE] = reinterpret_cast<DlmMethod>(deviceRecord);
  }
  // The producer goes before its library, whose code runs the release. rmdir takes only empty
  // folders, so TEMP goes before its parent, and a file left in it keeps both.
  ~Setting() {
    int32_t error = 0;
    dlm_Call<int32_t>(producer, DLM_RELEASE, &error);
    FreeLibrary(library);
    w16dos_SetRoot(nullptr);
    rmdir(temp.c_str());
    rmdir(root.c_str());
  }
  // Counts the names in TEMP that don't begin with a dot, which leaves out "." and ".."; a folder
  // that can't be opened counts as 0.
  int leftovers() const {
    int n = 0;
    if (DIR *dir = opendir(temp.c_str())) {
      while (const dirent *e = readdir(dir)) n += e->d_name[0] != '.';
      closedir(dir);
    }
    return n;
  }
};

Setting &setting() {
  static Setting s;
  return s;
}

void measureAndDraw(Setting &s, gl::FontHandle *handle, StreamFuzzRun &run) {
  // Set before the renderable font is asked for: 12 points at 96 dots per inch are 12 * 96 / 72 =
  // 16 pixels.
  handle->resolutionY = 96;
  CvtestCanvas canvas(48, 24);
  const HDC dc = canvas.dc;
  Context context{{s.contextTable, 1}, {}};
  context.record[DLM_DEVICE_RECORD_DC] = static_cast<uint8_t>(dc);
  context.record[DLM_DEVICE_RECORD_DC + 1] = static_cast<uint8_t>(dc >> 8);
  int32_t error = 0;
  DlmObject *font = dlm_Call<DlmObject *>(s.producer, DLM_CFP_GETRENDERABLEFONT, &context.head, handle, 12.0, &error);
  if (font != nullptr) {
    // Five bytes: the hex escape ends at '!', which is no hex digit, so 0xE9 is one byte beyond
    // ASCII.
    const char text[] = "Ag \xE9!";
    run.width = dlm_Call<int32_t>(font, DLM_CRF_MEASURETEXT, int32_t{0}, int32_t{0}, text, int32_t{5},
                                  static_cast<int32_t *>(nullptr), int32_t{0}, &error);
    SetBkMode(dc, TRANSPARENT);
    dlm_Call<int32_t>(font, DLM_CRF_DRAWTEXT, &context.head, int32_t{1}, int32_t{1}, int32_t{0}, text, int32_t{5},
                      &error);
    dlm_Call<int32_t>(font, DLM_RELEASE, &error);
  }
}

}  // namespace

StreamFuzzRun gl_FuzzStream(const uint8_t *data, size_t size) {
  StreamFuzzRun run{};
  if (size == 0) return run;
  Setting &s = setting();
  int32_t error = 0;
  DlmObject *stream = dlm_Call<DlmObject *>(s.producer, DLM_CFP_CREATEFONTSTREAMHANDLER, int32_t{0},
                                            static_cast<const char *>(nullptr), &error);
  const bool pad = data[0] & 1;
  for (size_t at = 1; at + 2 <= size; ++run.chunks) {
    // The input 01 03 00 41 42 asks for 3 bytes with 2 left, so one chunk of 2 is written and at
    // reaches 5, the size. A lone byte after the last chunk is ignored, and a length of 0 still
    // writes an empty chunk.
    size_t length = data[at] | (data[at + 1] << 8);
    at += 2;
    length = std::min(length, size - at);
    dlm_Call<int32_t>(stream, DLM_CSTRM_ISWRITEREADY, &error);
    dlm_Call<int32_t>(stream, DLM_CSTRM_WRITE, static_cast<const void *>(data + at), static_cast<int32_t>(length),
                      &error);
    at += length;
  }
  if (pad) {
    const std::string zeros(70000, '\0');
    dlm_Call<int32_t>(stream, DLM_CSTRM_WRITE, static_cast<const void *>(zeros.data()), int32_t{70000}, &error);
  }
  run.spilled = reinterpret_cast<gl::FontStream *>(stream)->file != 0;
  auto *handle = dlm_Call<gl::FontHandle *>(stream, DLM_CSTRM_COMPLETE, &error);
  run.opened = handle != nullptr;
  if (handle != nullptr) {
    measureAndDraw(s, handle, run);
    dlm_Call<int32_t>(s.producer, DLM_CFP_RELEASEFONTHANDLE, handle, &error);
  }
  dlm_Call<int32_t>(stream, DLM_RELEASE, &error);
  // Counted only after the stream's release, since until then it may still own its file.
  run.leftovers = s.leftovers();
  return run;
}
