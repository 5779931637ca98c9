/*
 * runtime.h: starting the runtime inside the host and pumping its messages.
 *
 * The host starts the runtime once, from a frame that stays on the stack for
 * the rest of the run (the runtime's threads share the stack below it), and
 * then plays the shell's part: it pumps the task's messages so that the
 * clock ticks and posted events run.
 */
#ifndef CORVANE_RUNTIME_H
#define CORVANE_RUNTIME_H

/* Starts the runtime as thread `name`, then runs body(arg) as the
 * primordial thread and returns what it returns. */
int corvane_RunInRuntime(const char *name, int (*body)(void *arg), void *arg);

/* Dispatches the task's messages (waiting for them) until done(arg) is
 * true, yielding to the runtime's threads after each message. */
void corvane_PumpMessages(bool (*done)(void *arg), void *arg);

#endif
