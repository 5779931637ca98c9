/*
 * main.h: for a test program with a start of its own.  Its main calls
 * cvtest_EachCaseAlone right after InitGoogleTest and, when it answers
 * true (the program was run whole, by hand), returns
 * cvtest_RunEachCaseAlone(argv[0]) before making anything, so that each
 * case starts in a process of its own as under CTest.
 */
#ifndef CVTEST_MAIN_H
#define CVTEST_MAIN_H

// True when no filter, listing, repeat or shuffle was asked for.
bool cvtest_EachCaseAlone();

// Runs each case in a child of the program; 0 when every case passed.
int cvtest_RunEachCaseAlone(const char *program);

#endif
