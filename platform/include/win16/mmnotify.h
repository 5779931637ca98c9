/*
 * mmnotify.h: the multimedia system's notice that a device finished what
 * it was asked with MCI_NOTIFY, posted to the window that asked.
 *
 * wParam says how it ended (MCI_NOTIFY_*), lParam names the device.
 * Players that drive wave output themselves post the same notice, so that
 * the window treats them like an MCI device.
 */
#ifndef WIN16_MMNOTIFY_H
#define WIN16_MMNOTIFY_H

#define MM_MCINOTIFY 0x03B9

#define MCI_NOTIFY_SUCCESSFUL 0x0001
#define MCI_NOTIFY_SUPERSEDED 0x0002
#define MCI_NOTIFY_ABORTED 0x0004
#define MCI_NOTIFY_FAILURE 0x0008

#endif
