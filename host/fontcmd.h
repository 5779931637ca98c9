/*
 * fontcmd.h: `corvane font`, which has the font displayer open a font, from
 * its file or fed through a font stream in chunks, make a renderable font
 * of it at a size and resolution on a memory context, and then prints the
 * widths of a text (one line a code, then the total) and draws it into a
 * PNG file.
 *
 * Exit status: 0; 1 when the displayer opens no font, makes no renderable
 * font, or a file cannot be written (reported on stderr); 2 for a bad
 * command line or a FONT that cannot be read.  Every temporary file a
 * stream made is gone when the command ends.
 */
#ifndef CORVANE_FONTCMD_H
#define CORVANE_FONTCMD_H

/* `corvane font [OPTION]... FONT`; argv[0] is "font". */
int corvane_RunFont(int argc, char **argv);

#endif
