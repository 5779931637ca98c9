/*
 * desktop.h: a desktop shared by the processes of one user over one DOS
 * root, so that the launcher and the shell, separate programs, meet.
 *
 * A process that joins keeps a Unix-domain socket in a private folder
 * inside the DOS root (".cvdesk", the user's own, mode 0700; a folder of
 * another owner or with wider rights refuses the join), and a peer is
 * answered only when the kernel vouches that it runs as the same user.
 * What crosses is what the launcher needs and no more: the top-level
 * windows of the other processes that serve, with their texts, shown here
 * as hidden stand-in windows that EnumWindows, GetWindowText and
 * FindWindow see after the process's own; a registered message with
 * integer parameters sent to one of them (carried by its name, so the
 * numbers of both sides need not agree) and its 32-bit answer, 0 when the
 * peer has gone or does not answer within 5 seconds; and DDE
 * conversations with the peers' servers, a DdeConnect that no server of
 * the process takes being offered to each peer, and the executes of such a
 * conversation bound by their time-out in real time (plus a second).
 *
 * A peer that serves answers while it waits for messages (GetMessage and
 * PeekMessage: the desktop is its message source, before any it had).  A
 * process leaves at exit: its socket goes, and the folder with the last
 * one; a socket a crashed process left is removed by the first peer that
 * finds nobody behind it.  Without a join nothing of this exists.
 */
#ifndef WIN16_DESKTOP_H
#define WIN16_DESKTOP_H

#include "win16/win16.h"

/* Joins (a second join changes nothing); `serve` makes the process's
 * windows and DDE servers reachable by the others.  FALSE, with a reason
 * on standard error, when the folder or the socket cannot be had safely. */
WIN16_API BOOL w16_JoinDesktop(BOOL serve);

/* Leaves: the process's socket and proxies go. */
WIN16_API void w16_LeaveDesktop(void);

#endif
