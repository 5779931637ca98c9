/*
 * mixcmd.h: `corvane mix`, a client of the sound channel mixer: each WAV's
 * PCM registered and queued on its channel, the channels started, the
 * driven clock run, and what the recording device played written out.
 *
 * The mixer is loaded by name and called by ordinal, as a client would.
 * Its settings file is the one given (in a drive C: of the command's own),
 * its device the stand-in's, named and limited as asked.
 *
 * Exit status: 0; 1 when a sound was refused (not PCM, a format the mixer
 * does not play, a refused queue) or nothing could be played or written,
 * each reason on stderr, what was mixed still written; 2 for a bad command
 * line or a file that cannot be read.
 */
#ifndef CORVANE_MIXCMD_H
#define CORVANE_MIXCMD_H

/* `corvane mix ...`; argv[0] is "mix". */
int corvane_RunMix(int argc, char **argv);

#endif
