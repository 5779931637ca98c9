/*
 * apppage.h: the Applications page of the Veldro category: the file types
 * the shell knows and the telnet and tn3270 protocols, each with its MIME
 * type, extensions, icon and handler; the Edit Type and New Type dialogs
 * and Remove.
 *
 * Nothing here touches the preference store: a change goes at once to the
 * shell (IBrowserPrefs) or, for the two protocols, to the registration
 * database.  Without the shell's interface the list holds the protocols
 * alone; a failing shell call leaves the list and the details as they
 * were.
 */
#ifndef WEBOPTS_APPPAGE_H
#define WEBOPTS_APPPAGE_H

#include "prefpage.h"

CPrefPage *NewApplicationsPage();

#endif
