// The interface's records as bytes: every field of each window and print
// form, and the event, written through the record and read at its byte
// offset, and the other way round.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugglue/qxapi.h"

namespace {

// Builds the value low byte first and zero-extends it, so bytes 41 01 read with width 2 give
// 0x0141 (321). The checks use it to see what a member assignment left in memory. Width may be at
// most 4, and nothing checks bounds: offset + width must stay inside the record.
uint32_t readAt(const void *record, size_t offset, size_t width) {
  const auto *bytes = static_cast<const uint8_t *>(record);
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

// The inverse of readAt, with the same limits. Bits of value above width bytes are dropped.
void writeAt(void *record, size_t offset, size_t width, uint32_t value) {
  auto *bytes = static_cast<uint8_t *>(record);
  for (size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// One field: its byte offset and width in the form, and the value a test
// puts there.
struct Field {
  const char *name;
  size_t offset;
  size_t width;
  uint32_t value;
};

// The fields of a window record whose first byte is at `at`.
std::vector<Field> windowFields(size_t at, bool typed) {
  // 0xFFFFFFF6 is the two's complement form of the -10 that setWindow stores in x. These nine
  // values all differ, so two swapped fields cannot pass for each other. Values and order must
  // stay in step with setWindow and windowValues.
  std::vector<Field> f = {{"window", at + 0, 4, 0x00001234},  {"x", at + 4, 4, 0xFFFFFFF6},
                          {"y", at + 8, 4, 20},               {"width", at + 12, 4, 320},
                          {"height", at + 16, 4, 240},        {"clip.left", at + 20, 2, 1},
                          {"clip.top", at + 22, 2, 2},        {"clip.right", at + 24, 2, 321},
                          {"clip.bottom", at + 26, 2, 242}};
  // The type comes last, so a typed window's fields end at at + 30 instead of at + 28.
  if (typed) f.push_back({"type", at + 28, 2, QXWindowTypeDrawable});
  return f;
}

template <class Window>
void setWindow(Window &w, bool typed) {
  w.window = 0x1234;
  w.x = -10;
  w.y = 20;
  w.width = 320;
  w.height = 240;
  w.clipRect = {1, 2, 321, 242};
  // Window is a template parameter, so for a record with no type member this branch is discarded
  // and the assignment is never compiled.
  if constexpr (requires { w.type; }) {
    if (typed) w.type = QXWindowTypeDrawable;
  }
}

// Lists the members in the order of windowFields, so the two can be compared by index. The casts
// on x and y are needed because a braced list does not allow narrowing from signed to unsigned.
template <class Window>
std::vector<uint32_t> windowValues(const Window &w) {
  std::vector<uint32_t> v = {w.window,          static_cast<uint32_t>(w.x), static_cast<uint32_t>(w.y),
                             w.width,           w.height,                   w.clipRect.left,
                             w.clipRect.top,    w.clipRect.right,           w.clipRect.bottom};
  // This depends on the record alone, not on a typed flag: a record with a type member gives ten
  // values, so its form must be checked with typed true.
  if constexpr (requires { w.type; }) v.push_back(w.type);
  return v;
}

template <class Window>
void checkWindowForm(const char *form, bool typed) {
  SCOPED_TRACE(form);
  Window w;
  std::memset(&w, 0, sizeof w);
  setWindow(w, typed);
  const std::vector<Field> fields = windowFields(0, typed);
  for (const Field &f : fields) EXPECT_EQ(readAt(&w, f.offset, f.width), f.value) << f.name;
  // The other direction starts from a fresh zeroed record, so nothing set through the members
  // above can satisfy it.
  Window back;
  std::memset(&back, 0, sizeof back);
  for (const Field &f : fields) writeAt(&back, f.offset, f.width, f.value);
  const std::vector<uint32_t> values = windowValues(back);
  // Stops here on a length mismatch, since the loop below indexes both lists.
  ASSERT_EQ(values.size(), fields.size());
  for (size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(values[i], fields[i].value) << fields[i].name;
}

TEST(QXApiLayout, EveryWindowFormHoldsItsFieldsAtTheirOffsets) {
  checkWindowForm<QXWindowNoType>("without type (versions 9 and 6)", false);
  checkWindowForm<QXWindow>("version 11, 2-byte alignment", true);
  checkWindowForm<QXWindowAligned4>("version 11, 4-byte alignment", true);
}

// An embedded print: mode, the window after it at the build's alignment,
// then the printer's context; a full print: mode, pluginPrinted, printOne
// and the host's pointer.
struct PrintForm {
  // All offsets count from the start of the whole print record, not from the alternative inside
  // it.
  const char *name;
  size_t windowAt;
  bool typed;
  size_t contextAt;
  size_t printedAt;
  size_t printOneAt;
  size_t platformAt;
};

template <class Print>
void checkPrintForm(const PrintForm &form) {
  SCOPED_TRACE(form.name);
  Print p;
  std::memset(&p, 0, sizeof p);
  p.mode = QX_EMBED;
  setWindow(p.print.embedPrint.window, form.typed);
  p.print.embedPrint.platformPrint = 0x00005678;
  EXPECT_EQ(readAt(&p, 0, 2), QX_EMBED);
  for (const Field &f : windowFields(form.windowAt, form.typed))
    EXPECT_EQ(readAt(&p, f.offset, f.width), f.value) << f.name;
  EXPECT_EQ(readAt(&p, form.contextAt, 4), 0x5678u) << "the printer's context";

  // The context gets another value here than in p, so the two directions cannot be mistaken for
  // each other.
  Print raw;
  std::memset(&raw, 0, sizeof raw);
  writeAt(&raw, 0, 2, QX_EMBED);
  for (const Field &f : windowFields(form.windowAt, form.typed)) writeAt(&raw, f.offset, f.width, f.value);
  writeAt(&raw, form.contextAt, 4, 0x9ABC);
  EXPECT_EQ(windowValues(raw.print.embedPrint.window), windowValues(p.print.embedPrint.window));
  const uint32_t context = raw.print.embedPrint.platformPrint;  // a packed field, read by value
  EXPECT_EQ(context, 0x9ABCu);

  // The full form's fields start at the same offset as the embedded window, so it needs a record
  // of its own.
  Print full;
  std::memset(&full, 0, sizeof full);
  writeAt(&full, 0, 2, QX_FULL);
  writeAt(&full, form.printedAt, 1, 1);
  writeAt(&full, form.printOneAt, 1, 1);
  writeAt(&full, form.platformAt, 4, 0x11223344);
  EXPECT_EQ(full.mode, QX_FULL);
  EXPECT_EQ(full.print.fullPrint.pluginPrinted, 1);
  EXPECT_EQ(full.print.fullPrint.printOne, 1);
  const void *hostData = full.print.fullPrint.platformPrint;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(hostData), 0x11223344u);
  full.print.fullPrint.pluginPrinted = 0;
  EXPECT_EQ(readAt(&full, form.printedAt, 1), 0u) << "pluginPrinted cleared in place";
}

TEST(QXApiLayout, EveryPrintFormHoldsItsAlternativesAtTheBuildsOffsets) {
  // The window at 2 without a type ends at 2 + 28 = 30, where the context follows. With a type it
  // ends at 32.
  checkPrintForm<QXPrintNoType>({"movie and clip plug-ins", 2, false, 30, 2, 3, 4});
  checkPrintForm<QXPrint>({"default and audio plug-ins", 2, true, 32, 2, 3, 4});
  // Here the window starts at 4 and its type ends at 34, so two bytes of padding put the context
  // at 36.
  checkPrintForm<QXPrintAligned4>({"vector player", 4, true, 36, 4, 5, 8});
}

TEST(QXApiLayout, AnEventAndARectangleReadAsBytes) {
  QXEvent e;
  // The non-zero fill exposes a member narrower than its read: a 2-byte wParam would read back as
  // 0xEEEE0001.
  std::memset(&e, 0xEE, sizeof e);
  e.event = 0x0201;
  e.wParam = 0x0001;
  e.lParam = 0x00140010;
  EXPECT_EQ(readAt(&e, 0, 2), 0x0201u);
  EXPECT_EQ(readAt(&e, 4, 4), 0x0001u);
  EXPECT_EQ(readAt(&e, 8, 4), 0x00140010u);
  QXRect r{10, 20, 30, 40};
  EXPECT_EQ(readAt(&r, 0, 2), 10u) << "left";
  EXPECT_EQ(readAt(&r, 2, 2), 20u) << "top";
  EXPECT_EQ(readAt(&r, 4, 2), 30u) << "right";
  EXPECT_EQ(readAt(&r, 6, 2), 40u) << "bottom";
}

// Each slot's value repeats the decimal digits of its offset, such as 0x44444444 at 44, so a
// misplaced slot shows in the failure message which one it is. The 4-byte steps between slots
// require 4-byte function pointers.
TEST(QXApiLayout, TheTablesSlotsReadAtTheirOffsets) {
  QXPluginFuncs plugin;
  std::memset(&plugin, 0, sizeof plugin);
  plugin.size = 60;
  plugin.version = 0x000B;
  plugin.urlnotify = reinterpret_cast<QXP_URLNotifyProc>(0x44444444);
  plugin.event = reinterpret_cast<QXP_HandleEventProc>(0x40404040);
  EXPECT_EQ(readAt(&plugin, 0, 2), 60u);
  EXPECT_EQ(readAt(&plugin, 2, 2), 0x000Bu);
  EXPECT_EQ(readAt(&plugin, 40, 4), 0x40404040u);
  EXPECT_EQ(readAt(&plugin, 44, 4), 0x44444444u);
  QXHostFuncs host;
  std::memset(&host, 0, sizeof host);
  host.forceredraw = reinterpret_cast<QXH_ForceRedrawProc>(0x84848484);
  host.getvalue = reinterpret_cast<QXH_GetValueProc>(0x68686868);
  host.memalloc = reinterpret_cast<QXH_MemAllocProc>(0x36363636);
  EXPECT_EQ(readAt(&host, 84, 4), 0x84848484u);
  EXPECT_EQ(readAt(&host, 68, 4), 0x68686868u);
  EXPECT_EQ(readAt(&host, 36, 4), 0x36363636u);
}

}  // namespace
