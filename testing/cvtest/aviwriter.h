/*
 * aviwriter.h: uncompressed AVI clips for the tests of the video device and
 * of the plug-ins that play it.
 *
 * A clip is RIFF "AVI " with a header list (the main header, one video
 * stream's header and its BITMAPINFOHEADER, a colour table at 8 bits), a
 * "movi" list of one "00db" chunk per frame, bottom-up rows padded to four
 * bytes, and an "idx1" index whose offsets count from the "movi" list's
 * type.  Frame f's pixel (x, y) is cvtest_AviColour(f, x, y), so a reader
 * can check any frame it shows.  The hostile-file knobs change one thing
 * each: the frame count the headers claim, the rate, an index entry that
 * points past the end, no index, bytes cut off the end.
 */
#ifndef CVTEST_AVIWRITER_H
#define CVTEST_AVIWRITER_H

#include <cstdint>
#include <string>

struct cvtest_AviClip {
    int width = 8;
    int height = 6;
    int bits = 24;                /* 24, or 8 with a 256-entry grey table */
    uint32_t rate = 15;           /* frames per second are rate / scale */
    uint32_t scale = 1;
    uint32_t frames = 4;
    /* Hostile knobs. */
    uint32_t claimedFrames = 0;   /* 0: the true count */
    bool index = true;
    uint32_t indexPastEnd = 0;    /* this many index entries point past the file */
    uint32_t cut = 0;             /* bytes cut off the end */
};

/* Frame f's colour at (x, y) as 0xRRGGBB; at 8 bits the grey of its level. */
inline uint32_t cvtest_AviColour(uint32_t f, int x, int y, int bits = 24)
{
    uint32_t r = (f * 37 + static_cast<uint32_t>(x) * 29) & 0xFF;
    uint32_t g = (f * 11 + static_cast<uint32_t>(y) * 53) & 0xFF;
    uint32_t b = (f * 3 + static_cast<uint32_t>(x + y) * 17) & 0xFF;
    if (bits == 8)
        return r << 16 | r << 8 | r;
    return r << 16 | g << 8 | b;
}

namespace cvtest_avi {

inline std::string le32(uint32_t v)
{
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}
inline std::string le16(uint32_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string chunk(const char *id, const std::string &body)
{
    std::string c = std::string(id, 4) + le32(static_cast<uint32_t>(body.size())) + body;
    if (body.size() & 1)
        c += '\0';
    return c;
}
inline std::string list(const char *type, const std::string &body) { return chunk("LIST", std::string(type, 4) + body); }

inline uint32_t stride(const cvtest_AviClip &c) { return (static_cast<uint32_t>(c.width) * (c.bits / 8) + 3) & ~3u; }

inline std::string frame(const cvtest_AviClip &c, uint32_t f)
{
    std::string bits;
    for (int row = c.height - 1; row >= 0; --row) {
        std::string line;
        for (int x = 0; x < c.width; ++x) {
            uint32_t rgb = cvtest_AviColour(f, x, row, c.bits);
            if (c.bits == 8)
                line += static_cast<char>(rgb & 0xFF);
            else
                line += std::string{static_cast<char>(rgb), static_cast<char>(rgb >> 8), static_cast<char>(rgb >> 16)};
        }
        line.resize(stride(c), '\0');
        bits += line;
    }
    return bits;
}

}  // namespace cvtest_avi

inline std::string cvtest_AviFile(const cvtest_AviClip &c)
{
    using namespace cvtest_avi;
    const uint32_t claimed = c.claimedFrames != 0 ? c.claimedFrames : c.frames;
    const uint32_t image = stride(c) * static_cast<uint32_t>(c.height);
    const uint32_t usPerFrame = c.rate != 0 ? static_cast<uint32_t>(uint64_t{1000000} * c.scale / c.rate) : 0;
    std::string avih = le32(usPerFrame) + le32(image * 30) + le32(0) + le32(c.index ? 0x10 : 0) + le32(claimed) +
                       le32(0) + le32(1) + le32(image + 8) + le32(static_cast<uint32_t>(c.width)) +
                       le32(static_cast<uint32_t>(c.height)) + std::string(16, '\0');
    std::string strh = std::string("vidsDIB ") + le32(0) + le16(0) + le16(0) + le32(0) + le32(c.scale) + le32(c.rate) +
                       le32(0) + le32(claimed) + le32(image) + le32(0xFFFFFFFFu) + le32(0) + le16(0) + le16(0) +
                       le16(static_cast<uint32_t>(c.width)) + le16(static_cast<uint32_t>(c.height));
    const uint32_t colours = c.bits == 8 ? 256 : 0;
    std::string strf = le32(40) + le32(static_cast<uint32_t>(c.width)) + le32(static_cast<uint32_t>(c.height)) + le16(1) +
                       le16(static_cast<uint32_t>(c.bits)) + le32(0) + le32(image) + le32(0) + le32(0) + le32(colours) +
                       le32(0);
    for (uint32_t i = 0; i < colours; ++i)
        strf += std::string{static_cast<char>(i), static_cast<char>(i), static_cast<char>(i), '\0'};
    std::string hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    std::string movi = "movi", idx;
    for (uint32_t f = 0; f < c.frames; ++f) {
        uint32_t at = static_cast<uint32_t>(movi.size());
        std::string body = frame(c, f);
        movi += chunk("00db", body);
        if (f < c.indexPastEnd)
            at += 0x40000000u;
        idx += std::string("00db") + le32(0x10) + le32(at) + le32(static_cast<uint32_t>(body.size()));
    }
    std::string body = "AVI " + hdrl + chunk("LIST", movi) + (c.index ? chunk("idx1", idx) : std::string());
    std::string file = "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
    file.resize(c.cut < file.size() ? file.size() - c.cut : 0);
    return file;
}

#endif
