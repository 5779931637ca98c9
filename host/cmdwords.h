/*
 * cmdwords.h: what the commands read of their words: a list split at a
 * separator, a whole number within bounds.
 */
#ifndef CORVANE_CMDWORDS_H
#define CORVANE_CMDWORDS_H

#include <string>
#include <vector>

/* The pieces of text between separators: n separators give n + 1 pieces,
 * empty ones too. */
std::vector<std::string> corvane_Split(const std::string &text, char separator);

/* The whole text as a number from low to high: decimal (a leading zero
 * changes nothing), or hexadecimal after "0x" when `hex` is set; false for
 * anything else, with *value left alone. */
bool corvane_WholeNumber(const std::string &text, long long low, long long high, long long *value,
                         bool hex = false);

#endif
