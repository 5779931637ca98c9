/*
 * tasks.h: other tasks for the task list, and what is sent to them.
 *
 * The process is one task (toolhelp.h), but a component may look for a
 * task of another program, as the movie runtime's notification task.  A
 * test adds such tasks by module (w16_AddTask): TaskFirst still answers
 * the program's task and TaskNext then walks the added ones in the order
 * they were added.  Nothing runs in them: PostAppMessage to one and
 * DirectedYield are recorded.  The in-process module "toolhelp" exports
 * TaskFirst as #63 and TaskNext as #64, by ordinal and by name.
 */
#ifndef WIN16_TASKS_H
#define WIN16_TASKS_H

#include "win16/toolhelp.h"

/* Posts a message to a task's queue; FALSE for a task that is not in the
 * list.  The program's task gets it as PostMessage to no window would. */
WIN16_API BOOL PostAppMessage(HTASK task, UINT message, WPARAM wParam, LPARAM lParam);
/* Lets the task run before the caller's: recorded; FALSE for a task that
 * is not in the list. */
WIN16_API BOOL DirectedYield(HTASK task);

/* ---- For tests ---- */

/* Adds a task of the module named (up to 8 characters) and its handle;
 * the new task's handle, 0 when the name is too long. */
WIN16_API HTASK w16_AddTask(const char *moduleName, HMODULE module);
/* Removes every added task and clears the record. */
WIN16_API void w16_ClearTasks(void);

/* What was sent to the added tasks. */
typedef struct W16TaskRecord {
  DWORD posts;         /* PostAppMessage calls that reached a task */
  HTASK lastPostTask;
  UINT lastPostMessage;
  DWORD yields;        /* DirectedYield calls that reached a task */
  HTASK lastYieldTask;
} W16TaskRecord;
WIN16_API W16TaskRecord w16_TaskRecord(void);

#endif
