/*
 * prclist.h: circular doubly linked lists.
 *
 * A list head and every member are PRCList records; an empty head and a
 * record on no list point at themselves, so unlinking twice is harmless.
 * Members embed their links and find their record from the link's address.
 */
#ifndef BASERT16_PRCLIST_H
#define BASERT16_PRCLIST_H

#include "basert16/prtypes.h"

typedef struct PRCList {
  struct PRCList *next;
  struct PRCList *prev;
} PRCList;

static inline void PR_INIT_CLIST(PRCList *l) { l->next = l->prev = l; }
static inline PRBool PR_CLIST_IS_EMPTY(const PRCList *l) { return l->next == l; }

/* Appends `e` before `head`, that is at the list's tail. */
static inline void PR_APPEND_LINK(PRCList *e, PRCList *head) {
  e->next = head;
  e->prev = head->prev;
  head->prev->next = e;
  head->prev = e;
}

/* Inserts `e` just before `before`. */
static inline void PR_INSERT_BEFORE(PRCList *e, PRCList *before) { PR_APPEND_LINK(e, before); }

/* Takes `e` off its list and self-links it. */
static inline void PR_REMOVE_AND_INIT_LINK(PRCList *e) {
  e->prev->next = e->next;
  e->next->prev = e->prev;
  PR_INIT_CLIST(e);
}

#endif
