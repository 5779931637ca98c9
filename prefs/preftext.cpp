// preftext.cpp: the store's text helpers: base64 for binary
// preferences, script string quoting for the saved file and HTML escaping
// for the listing.
#include <cstring>

#include "basert16/prhost.h"
#include "prefpriv.h"

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Digit(char c) {
  const char *p = c != '\0' ? std::strchr(kBase64, c) : nullptr;
  return p != nullptr ? static_cast<int>(p - kBase64) : -1;
}

char *allocText(size_t size) { return static_cast<char *>(rt_malloc(size)); }

// Rewrites each byte of a text through `escape`, which writes its form at
// `out` (when not null) and returns how many bytes it takes; the result is
// measured first, so it takes exactly its own size.
template <typename Escape>
char *rewrite(const char *text, Escape escape) {
  const auto *bytes = reinterpret_cast<const unsigned char *>(text);
  size_t size = 1;
  for (const unsigned char *p = bytes; *p != 0; ++p) size += escape(*p, nullptr);
  char *result = allocText(size);
  if (result == nullptr) return nullptr;
  char *out = result;
  for (const unsigned char *p = bytes; *p != 0; ++p) out += escape(*p, out);
  *out = '\0';
  return result;
}

// Writes a form of `length` bytes when there is somewhere to write it.
uint32 put(char *out, const char *form, uint32 length) {
  if (out != nullptr) std::memcpy(out, form, length);
  return length;
}

}  // namespace

char *pref_EncodeBase64(const uint8 *bytes, uint16 length) {
  char *text = allocText((length + 2u) / 3u * 4u + 1u);
  if (text == nullptr) return nullptr;
  char *out = text;
  for (uint32 i = 0; i < length; i += 3) {
    uint32 left = length - i;
    uint32 group = static_cast<uint32>(bytes[i]) << 16;
    if (left > 1) group |= static_cast<uint32>(bytes[i + 1]) << 8;
    if (left > 2) group |= bytes[i + 2];
    *out++ = kBase64[(group >> 18) & 63];
    *out++ = kBase64[(group >> 12) & 63];
    *out++ = left > 1 ? kBase64[(group >> 6) & 63] : '=';
    *out++ = left > 2 ? kBase64[group & 63] : '=';
  }
  *out = '\0';
  return text;
}

PrefResult pref_DecodeBase64(const char *text, uint8 **bytes, uint16 *length) {
  size_t size = std::strlen(text);
  if (size % 4 != 0) return PrefFailed;
  auto *out = static_cast<uint8 *>(rt_malloc(size / 4 * 3 + 1));
  if (out == nullptr) return PrefOutOfMemory;
  uint16 count = 0;
  for (size_t i = 0; i < size; i += 4) {
    // Padding may only end the text: "xx==" or "xxx=".
    bool pad2 = text[i + 2] == '=', pad3 = text[i + 3] == '=';
    int pads = pad2 + pad3;
    int d[4] = {base64Digit(text[i]), base64Digit(text[i + 1]), pad2 ? 0 : base64Digit(text[i + 2]),
                pad3 ? 0 : base64Digit(text[i + 3])};
    bool bad = (pad2 && !pad3) || (pads > 0 && i + 4 != size);
    for (int digit : d) bad = bad || digit < 0;
    if (bad) {
      rt_free(out);
      return PrefFailed;
    }
    uint32 group = static_cast<uint32>(d[0] << 18 | d[1] << 12 | d[2] << 6 | d[3]);
    out[count++] = static_cast<uint8>(group >> 16);
    if (pads < 2) out[count++] = static_cast<uint8>(group >> 8);
    if (pads < 1) out[count++] = static_cast<uint8>(group);
  }
  *bytes = out;
  *length = count;
  return PrefOK;
}

char *pref_QuoteString(const char *text) {
  return rewrite(text, [](unsigned char c, char *out) -> uint32 {
    static const char kHex[] = "0123456789ABCDEF";
    switch (c) {
      case '"':
      case '\\': {
        const char form[] = {'\\', static_cast<char>(c)};
        return put(out, form, 2);
      }
      case '\n':
        return put(out, "\\n", 2);
      case '\r':
        return put(out, "\\r", 2);
      case '\t':
        return put(out, "\\t", 2);
      default: {
        if (c >= 0x20 && c != 0x7F) {
          const char form[] = {static_cast<char>(c)};
          return put(out, form, 1);
        }
        // Other control characters, Ctrl-Z among them, which would end a
        // text-mode read of the file.
        const char form[] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
        return put(out, form, 4);
      }
    }
  });
}

char *pref_EscapeHTML(const char *text) {
  return rewrite(text, [](unsigned char c, char *out) -> uint32 {
    const char *entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;"
                       : c == '"' ? "&quot;" : nullptr;
    if (entity == nullptr) {
      const char form[] = {static_cast<char>(c)};
      return put(out, form, 1);
    }
    return put(out, entity, static_cast<uint32>(std::strlen(entity)));
  });
}
