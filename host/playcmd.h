/*
 * playcmd.h: `corvane play`, which plays one file in a plug-in as the
 * browser shell would, on the stand-in's driven clock.
 *
 * The plug-in is the one named, or the one that takes the type given or
 * the file's extension (plughost.h).  It gets an instance (embedded or
 * full-page, windowed or windowless) with the attributes given, the file
 * as its stream from time 0 (whole or in timed blocks), the input script's
 * events at their times, and then `--run` more virtual milliseconds once
 * the stream has ended and the script is over; then it is destroyed, shut
 * down and unloaded.  Frames of its area are saved as PNG files along the
 * way, and every call either way is a line of the log.
 *
 * Exit status: 0; 1 when an entry point answered an error (the play ends
 * there, reported on stderr, the log complete up to it); 2 for a bad
 * command line, an unreadable or empty file or script, a type or file no
 * plug-in takes.
 */
#ifndef CORVANE_PLAYCMD_H
#define CORVANE_PLAYCMD_H

/* `corvane play [OPTION]... FILE`; argv[0] is "play". */
int corvane_RunPlay(int argc, char **argv);

#endif
