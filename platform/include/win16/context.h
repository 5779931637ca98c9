/*
 * context.h: Catch and Throw, the kernel's non-local jump.
 *
 * Catch records the caller's execution context in a CATCHBUF and returns 0;
 * a later Throw(buf, value) resumes it, so that Catch appears to return
 * `value` a second time.  Unlike the C library's longjmp the saved stack
 * pointer is stored plainly and Throw checks nothing, so a thread kernel may
 * rewrite the buffer (a new stack position, a start address) and may resume
 * a context whose stack it has just copied back into place, deeper or
 * shallower than the thrower's.
 *
 * The buffer holds the callee-saved registers, the stack and frame pointers,
 * the resume address and the floating-point control words: everything a C
 * function expects to survive a call.  Nothing else (no signal mask).
 */
#ifndef WIN16_CONTEXT_H
#define WIN16_CONTEXT_H

#include "win16/win16.h"

/* Slots of a CATCHBUF, each a 32-bit word. */
enum {
  CATCHBUF_EBX = 0,
  CATCHBUF_ESI = 1,
  CATCHBUF_EDI = 2,
  CATCHBUF_EBP = 3,   /* frame pointer */
  CATCHBUF_ESP = 4,   /* stack pointer as it is when Catch has returned */
  CATCHBUF_EIP = 5,   /* where Catch returns to */
  CATCHBUF_FPUCW = 6, /* x87 control word (low 16 bits) */
  CATCHBUF_MXCSR = 7, /* SSE control and status word */
  CATCHBUF_SPARE = 8,
  CATCHBUF_WORDS = 9
};

typedef DWORD CATCHBUF[CATCHBUF_WORDS];
typedef DWORD *LPCATCHBUF;

/* Saves the context; 0 on the direct return, Throw's value on a resume. */
WIN16_API int Catch(LPCATCHBUF buf) __attribute__((returns_twice));

/* Resumes the context saved in `buf`; its Catch returns `value`. */
WIN16_API void Throw(const DWORD *buf, int value) __attribute__((noreturn));

#endif
