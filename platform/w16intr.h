/*
 * w16intr.h: how the stand-in's callers of interrupt-time code mark it (not
 * exported).
 */
#ifndef WIN16_W16INTR_H
#define WIN16_W16INTR_H

/* Brackets the call of a component's interrupt-time callback: from Enter to
 * Leave the flag is set and calls into the stand-in are recorded.  Neither
 * nests: the caller makes sure no callback runs inside another. */
void w16intr_Enter(void);
void w16intr_Leave(void);

#endif
