/*
 * jvlettab.h: the Java letter bit tables (generated into jvlettab.cpp by
 * gen/jvletgen.py), one bit per character of each block, bit c & 31 of
 * word c >> 5 counted from the block's first character.
 */
#ifndef JVLETTAB_H
#define JVLETTAB_H

#include "basert16/prtypes.h"

extern const uint32 jv_LetterBits0000[(0x0700 - 0x0000) / 32];
extern const uint32 jv_LetterBits0900[(0x0F00 - 0x0900) / 32];
extern const uint32 jv_LetterBits1080[(0x1200 - 0x1080) / 32];
extern const uint32 jv_LetterBits1E00[(0x2000 - 0x1E00) / 32];
extern const uint32 jv_LetterBits3000[(0x3400 - 0x3000) / 32];
extern const uint32 jv_LetterBitsFB00[(0x10000 - 0xFB00) / 32];

#endif
