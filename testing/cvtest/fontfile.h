/*
 * fontfile.h: fonts for the font kit's and the displayer's tests: the
 * machine's DejaVu faces (Debian's fonts-dejavu-core) and the kit's
 * container around one of them, made whole or with its header lying.
 *
 * cvtest_Container wraps sfnt bytes in the container: "PFR0", "CVFK", the
 * header length (20 + the extra data's), the character-set byte, 0, the
 * extra-data kind and length and the sfnt length, big-endian, then the
 * extra data and the sfnt.  Its knobs change what the header says without
 * changing what follows.
 */
#ifndef CVTEST_FONTFILE_H
#define CVTEST_FONTFILE_H

#include "cvtest/folder.h"

#include <cstdint>
#include <string>

#define CVTEST_DEJAVU_DIR "/usr/share/fonts/truetype/dejavu/"

struct CvtestContainer {
  uint8_t charset = 0;
  uint16_t extraKind = 0;
  std::string extra;
  int headerLengthDelta = 0;  // added to the true header length
  long sfntLengthDelta = 0;   // added to the true sfnt length
};

inline std::string cvtest_Container(const std::string &sfnt, const CvtestContainer &c = {})
{
    auto be16 = [](std::string &out, uint32_t v) {
        out += static_cast<char>((v >> 8) & 0xFF);
        out += static_cast<char>(v & 0xFF);
    };
    std::string out = "PFR0CVFK";
    be16(out, static_cast<uint32_t>(20 + c.extra.size() + c.headerLengthDelta));
    out += static_cast<char>(c.charset);
    out += '\0';
    be16(out, c.extraKind);
    be16(out, static_cast<uint32_t>(c.extra.size()));
    const uint32_t length = static_cast<uint32_t>(static_cast<long>(sfnt.size()) + c.sfntLengthDelta);
    be16(out, length >> 16);
    be16(out, length & 0xFFFF);
    return out + c.extra + sfnt;
}

/* The bytes of a DejaVu face ("DejaVuSans.ttf"), "" when it is missing. */
inline std::string cvtest_DejaVu(const std::string &file)
{
    return cvtest_ReadFile(CVTEST_DEJAVU_DIR + file);
}

#endif
