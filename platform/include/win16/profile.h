/*
 * profile.h: initialisation files: WIN.INI and private profiles.
 *
 * A profile is a text file of sections ("[name]" lines) holding entries
 * ("key=value" lines).  The plain calls use WIN.INI in the Windows folder
 * (C:\WINDOWS, made when first written); the Private calls take any DOS
 * path, and a bare file name ("SYSTEM.INI") means that file of the Windows
 * folder.  Every path goes through the DOS file layer, so nothing outside
 * drive C:'s root is read or written.
 *
 * Reading: section and key names are compared without regard to (ASCII)
 * case and without the blanks (spaces, tabs) around them; the first
 * matching section and, in it, the first matching key count.  A value is
 * the text after the first "=", without the blanks around it and without
 * one pair of matching quotes (' or ") around the whole.  Lines whose first
 * character (after blanks) is ";" are comments; other lines without "="
 * hold nothing.  Lines end at LF, CR LF or a lone CR; a missing last line
 * end, long lines and any bytes are read as they are (a value ends at a NUL
 * byte).  The file is read again at every call, so changes made outside
 * are seen at once.
 *
 * Writing rewrites the file in place, keeping every other line byte for
 * byte and in order; written lines end in CR LF.  A new key goes after the
 * last line of its section that is not blank, a new section at the end of
 * the file after a blank line.  A write is refused (FALSE, nothing changed)
 * when the key holds "=" or a line break or begins with "[", the value
 * holds a line break, or the section holds "]" or a line break, so that
 * whatever a caller passes becomes one line of one section.
 */
#ifndef WIN16_PROFILE_H
#define WIN16_PROFILE_H

#include "win16/win16.h"

/* Copies the value of a key, or the default (null: "") without its
 * trailing blanks when the file, section or key is missing, into the
 * buffer, cut to size - 1 characters and always ended by a zero; answers
 * the characters copied.  With a null key the buffer receives the keys of
 * the section, each ended by a zero, and one more zero after the last (an
 * empty list is two zeros); a list that does not fit ends with its last key
 * cut and two zeros, and the answer is size - 2.  A null section (there is
 * no list of sections) leaves the buffer empty and answers 0; a null
 * buffer or a size below 1 is left alone. */
WIN16_API INT16 GetPrivateProfileString(const char *section, const char *key, const char *defaultValue,
                                        char *buffer, INT16 size, const char *file);
WIN16_API INT16 GetProfileString(const char *section, const char *key, const char *defaultValue,
                                 char *buffer, INT16 size);

/* The decimal number at the start of a key's value (16-bit, wrapping), 0
 * when the value does not begin with a digit, the default when the key is
 * missing. */
WIN16_API UINT GetPrivateProfileInt(const char *section, const char *key, INT16 defaultValue, const char *file);
WIN16_API UINT GetProfileInt(const char *section, const char *key, INT16 defaultValue);

/* Sets a key's value, adding the key and its section when missing; a null
 * value removes the key (every line of it in the section), a null key the
 * whole section (from its "[" line to the next section's, and every other
 * section of that name); removing what is not there changes nothing.  A null
 * section asks for a flush, which has nothing to do: TRUE when key and
 * value are null too, else FALSE.  FALSE also for the refusals above and
 * when the file can't be read whole or written (a read-only file, a folder
 * that is missing, other than the Windows folder, a file another handle
 * denies). */
WIN16_API BOOL WritePrivateProfileString(const char *section, const char *key, const char *value, const char *file);
WIN16_API BOOL WriteProfileString(const char *section, const char *key, const char *value);

#endif
