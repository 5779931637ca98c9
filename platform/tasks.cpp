// tasks.cpp: tasks a test adds to the task list, the messages and yields
// they receive, and the in-process module "toolhelp".
#include "win16/tasks.h"

#include "w16kernel.h"
#include "win16/message.h"
#include "win16/module.h"

#include <cstring>
#include <string>
#include <vector>

namespace w16tasks {

// Extends a task-list walk past the program's own task into tasks a test has added, and records
// the messages and yields aimed at them. The walk keeps no cursor: nextAddedTask resumes from the
// handle in the caller's entry. PostAppMessage and DirectedYield look the handle up in the same
// list before they touch the shared record.
struct Task {
  HTASK handle;
  HMODULE module;
  std::string name;
};

std::vector<Task> g_tasks;
W16TaskRecord g_record{};
constexpr HTASK kFirstAdded = 0x0F10;

const Task *find(HTASK handle) {
  for (const Task &t : g_tasks)
    if (t.handle == handle) return &t;
  return nullptr;
}

}  // namespace w16tasks

bool w16kernel::nextAddedTask(TASKENTRY *entry) {
  using namespace w16tasks;
  // The program's own handle leaves next at 0, the first added task. With 0x0F10 and 0x0F11
  // listed, 0x0F10 gives index 1, and 0x0F11 gives 2, which is past the end.
  size_t next = 0;
  if (entry->hTask != W16_PROGRAM_TASK) {
    while (next < g_tasks.size() && g_tasks[next].handle != entry->hTask) ++next;
    if (next == g_tasks.size()) return false;
    ++next;
  }
  if (next >= g_tasks.size()) return false;
  const Task &t = g_tasks[next];
  // dwSize stays as the caller set it.
  std::memset(reinterpret_cast<char *>(entry) + sizeof entry->dwSize, 0, sizeof(TASKENTRY) - sizeof entry->dwSize);
  entry->hTask = t.handle;
  entry->hModule = t.module;
  entry->hInst = t.module;
  std::strcpy(entry->szModule, t.name.c_str());
  return true;
}

HTASK w16_AddTask(const char *moduleName, HMODULE module) {
  using namespace w16tasks;
  // The strcpy in nextAddedTask has no bound of its own, so the length is limited here.
  if (moduleName == nullptr || std::strlen(moduleName) > MAX_MODULE_NAME - 1) return 0;
  // Unique because tasks are only appended or cleared together.
  const HTASK handle = HTASK(kFirstAdded + g_tasks.size());
  g_tasks.push_back({handle, module, moduleName});
  return handle;
}

void w16_ClearTasks(void) {
  w16tasks::g_tasks.clear();
  w16tasks::g_record = W16TaskRecord{};
}

W16TaskRecord w16_TaskRecord(void) { return w16tasks::g_record; }

BOOL PostAppMessage(HTASK task, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace w16tasks;
  if (task == W16_PROGRAM_TASK) return PostMessage(0, message, wParam, lParam);
  if (find(task) == nullptr) return FALSE;
  g_record.posts++;
  g_record.lastPostTask = task;
  g_record.lastPostMessage = message;
  return TRUE;
}

BOOL DirectedYield(HTASK task) {
  using namespace w16tasks;
  if (find(task) == nullptr) return FALSE;
  g_record.yields++;
  g_record.lastYieldTask = task;
  return TRUE;
}

const W16Export w16kernel::toolhelpExports[] = {
    {"TaskFirst", reinterpret_cast<FARPROC>(TaskFirst), 63},
    {"TaskNext", reinterpret_cast<FARPROC>(TaskNext), 64},
    {"TaskFindHandle", reinterpret_cast<FARPROC>(TaskFindHandle), 65},
    {nullptr, nullptr, 0}};
