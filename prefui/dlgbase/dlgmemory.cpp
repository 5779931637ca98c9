// dlgmemory.cpp: blocks of the COM task allocator, and the assertion box.
#include "dlgbase/dlgbase.h"

#include "win16/compobj.h"
#include "win16/msgbox.h"
#include "win16/toolhelp.h"
#include "win16/wsprintf.h"

// Hands out and takes back task allocator blocks, fetching the allocator anew for each call and
// releasing it afterwards, so no interface pointer is held between calls. A failed assertion is
// formatted on the stack, shown, and then ends the task.
void *DlgAlloc(DWORD size) {
  IMalloc *allocator = nullptr;
  if (FAILED(CoGetMalloc(MEMCTX_TASK, &allocator))) return nullptr;
  void *block = allocator->Alloc(size);
  allocator->Release();
  return block;
}

void DlgFree(void *block) {
  IMalloc *allocator = nullptr;
  if (FAILED(CoGetMalloc(MEMCTX_TASK, &allocator))) return;
  allocator->Free(block);
  allocator->Release();
}

void DlgAssertFailed(const char *expression, const char *file, INT16 line) {
  char text[W16_WSPRINTF_MAX];
  wsprintf(text, "Expression %s, File %s, Line %d\n", expression, file, line);
  MessageBox(0, text, "ASSERTION FAILED", MB_TASKMODAL | MB_ICONHAND | MB_OK);
  // Task 0 means the calling task, so the box has to come first.
  TerminateApp(0, NO_UAE_BOX);
}
