/*
 * dialogfuzz.h: one run of the dialog manager over an input (the libFuzzer
 * target `dialog` and the replay of its corpus).
 *
 * The first byte of an input chooses the form: bit 0 a modal dialog
 * (DialogBoxIndirect), else a modeless one (CreateDialogIndirect) that
 * gets a few keys through IsDialogMessage and is destroyed; bit 1 leaves a
 * modal dialog to the default button rather than to driver steps (Tab,
 * Down, a letter, Enter, then End).  The rest is the template, in a global
 * block of exactly its size, under a shown owner window.  Afterwards
 * every window, menu, GDI object, global block and icon made is gone; a
 * broken rule ends the program with a message.
 */
#ifndef PLATFORM_TESTS_DIALOGFUZZ_H
#define PLATFORM_TESTS_DIALOGFUZZ_H

#include <cstddef>
#include <cstdint>

/* Runs one input; answers whether a dialog was made. */
bool dialog_FuzzOne(const uint8_t *data, size_t size);
/* Destroys the owner window and its class, so that a program running
 * other tests after the inputs starts from no window. */
void dialog_FuzzDone(void);

#endif
