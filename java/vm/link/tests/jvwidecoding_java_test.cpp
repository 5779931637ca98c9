// The class library's double-byte converters (SJIS, GB2312, Big5, KSC5601)
// as Java code runs them: every code Python's codec decodes and every
// character it encodes, both ways, and the edges: unmappable characters,
// bytes without a character, a lead byte cut off at the end of an input or
// followed by no trail byte, a full output.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "basert16/prhost.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvstring.h"
#include "cvtest/needs.h"
#include "link_fixture.h"
#include "beanvm16/jvcallin.h"

namespace {

using lt::Env;

// One converter under two names: `name` is passed to the Java converter and `codec` to Python's
// decode and encode.
struct Encoding {
  const char *name, *codec;
};
constexpr Encoding kEncodings[] = {
    {"SJIS", "shift_jis"}, {"GB2312", "gb2312"}, {"Big5", "big5"}, {"KSC5601", "euc_kr"}};

// What Python's codec makes of every code of one or two bytes and of every
// character (texts of bytes hold one byte per character).
struct Codec {
  // Parallel texts: the byte at index i of singleBytes decodes to the character at index i of
  // singleChars.
  std::u16string singleBytes, singleChars;  // the bytes that are characters alone
  // Character i of pairChars belongs to the bytes at 2i and 2i+1 of pairBytes.
  std::u16string pairBytes, pairChars;      // the pairs, two bytes each
  // These two do not share indexes, because a character adds one or two bytes to `encoded`; only
  // the whole texts can be compared.
  std::u16string encodable, encoded;        // characters of one or two bytes
  std::u16string unencodable;
};

// Fills `out` from the lines a python3 script prints: a kind (S, D or E), a code, and the result
// or -1. False when the pipe cannot be opened or the number of lines is not the full one, as when
// python3 is absent.
bool pythonCodec(const char *codec, Codec *out) {
  // The shell gets the script inside double quotes, so the Python code may use only single quotes,
  // and nothing the shell expands there, such as a dollar sign or a backtick. Two-byte codes start
  // at 0x8000 because a lead byte has its high bit set.
  std::string command = std::string("python3 -c \"\nc = '") + codec + "'\n" +
                        "def one(b):\n"
                        "    try: s = b.decode(c)\n"
                        "    except UnicodeDecodeError: return -1\n"
                        "    return ord(s) if len(s) == 1 else -1\n"
                        "for b in range(256): print('S', b, one(bytes([b])))\n"
                        "for code in range(0x8000, 0x10000): print('D', code, one(code.to_bytes(2, 'big')))\n"
                        "for u in range(0x10000):\n"
                        "    try: e = chr(u).encode(c)\n"
                        "    except UnicodeEncodeError: e = b''\n"
                        "    print('E', u, int.from_bytes(e, 'big') if 1 <= len(e) <= 2 else -1)\n\"";
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char kind;
  unsigned code;
  int value;
  size_t lines = 0;
  // Reading stops at the first line that does not fit the pattern, or at the end of the output;
  // the count then tells a broken run from a full one.
  while (std::fscanf(pipe, " %c %u %d", &kind, &code, &value) == 3) {
    ++lines;
    if (kind == 'S' && value >= 0) {
      out->singleBytes += static_cast<char16_t>(code);
      out->singleChars += static_cast<char16_t>(value);
    } else if (kind == 'D' && value >= 0) {
      // Lead byte first: code 0x82A0 adds 0x82, then 0xA0.
      out->pairBytes += {static_cast<char16_t>(code >> 8), static_cast<char16_t>(code & 0xFF)};
      out->pairChars += static_cast<char16_t>(value);
    } else if (kind == 'E' && value >= 0) {
      out->encodable += static_cast<char16_t>(code);
      // The size of the value tells the length: 0x41 adds one byte, 0x82A0 adds 0x82 and 0xA0.
      // U+0000 has the value 0 and still counts as encodable.
      if (value > 0xFF) out->encoded += static_cast<char16_t>(value >> 8);
      out->encoded += static_cast<char16_t>(value & 0xFF);
    } else if (kind == 'E') {
      // Lone surrogates land here too, since Python refuses to encode them.
      out->unencodable += static_cast<char16_t>(code);
    }
  }
  pclose(pipe);
  // 256 + 32768 + 65536 = 98560 lines, one for each question the script asks.
  return lines == 256 + 0x8000 + 0x10000;
}

// Calls the static methods of pr/WideCoding by name and signature. Bytes cross into Java as
// strings with one character from 0 to 255 per byte, so both directions take and return the same
// text type. After each call an exception left pending fails the test.
class WideCoding : public lt::LinkTest {
 protected:
  // The class has no statics, so a collection may unload it between calls:
  // it is looked up for each call, never kept by the test.
  static ClassHandle *Coding() { return lt::System("pr/WideCoding"); }

  // The length is passed along because the texts hold U+0000, which must not end them.
  static Hjava_lang_String *Java(const std::u16string &s) {
    return makeJavaStringOfChars(reinterpret_cast<const unicode *>(s.data()), static_cast<int32>(s.size()));
  }

  // A null result becomes a readable text, so the comparison fails with a message and the null is
  // not followed.
  static std::u16string Chars(Hjava_lang_String *s) {
    if (s == nullptr) return u"<null>";
    std::u16string out(static_cast<size_t>(javaStringLength(s)), u'\0');
    javaString2unicode(s, reinterpret_cast<unicode *>(out.data()), static_cast<int32>(out.size()));
    return out;
  }

  // `at` splits the bytes over two calls of the converter; `substitute` chooses between replacing
  // what cannot be converted and refusing it.
  std::u16string Decode(const char *encoding, const std::u16string &bytes, int32 at, bool substitute) {
    auto *r = reinterpret_cast<Hjava_lang_String *>(execute_java_static_method(
        Env(), Coding(), "decode", "(Ljava/lang/String;Ljava/lang/String;IZ)Ljava/lang/String;",
        makeJavaStringUTF(encoding), Java(bytes), at, int32{substitute}));
    EXPECT_EQ(lt::PendingClass(), "") << lt::PendingMessage();
    return Chars(r);
  }
  std::u16string Decode(const char *encoding, const std::u16string &bytes) {
    // Splitting at the size puts all the bytes into the first call.
    return Decode(encoding, bytes, static_cast<int32>(bytes.size()), true);
  }

  std::u16string Encode(const char *encoding, const std::u16string &text, bool substitute = true) {
    auto *r = reinterpret_cast<Hjava_lang_String *>(execute_java_static_method(
        Env(), Coding(), "encode", "(Ljava/lang/String;Ljava/lang/String;Z)Ljava/lang/String;",
        makeJavaStringUTF(encoding), Java(text), int32{substitute}));
    EXPECT_EQ(lt::PendingClass(), "") << lt::PendingMessage();
    return Chars(r);
  }

  // For the methods that take an encoding, a text and a number and return an int; here the number
  // is the room for output.
  int32 Call(const char *method, const char *encoding, const std::u16string &text, int32 n) {
    int32 r = execute_java_static_method(Env(), Coding(), method, "(Ljava/lang/String;Ljava/lang/String;I)I",
                                         makeJavaStringUTF(encoding), Java(text), n);
    EXPECT_EQ(lt::PendingClass(), "") << lt::PendingMessage();
    return r;
  }
};

// The first difference of two texts, for a readable failure.
std::string firstDifference(const std::u16string &got, const std::u16string &want) {
  // Skips the common start. A text that is merely the beginning of the other still differs, at the
  // shorter one's length.
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  if (i == got.size() && i == want.size()) return "";
  char text[96];
  // Past the end of a text 0000 is printed, and the sizes tell that from a real zero: "AB" against
  // "ABC" gives "at 2 of 2/3: 0000, not 0043".
  std::snprintf(text, sizeof text, "at %zu of %zu/%zu: %04X, not %04X", i, got.size(), want.size(),
                i < got.size() ? unsigned{got[i]} : 0u, i < want.size() ? unsigned{want[i]} : 0u);
  return text;
}

TEST_F(WideCoding, EveryCodeBothWaysIsPythonsCodec) {
  for (const Encoding &e : kEncodings) {
    SCOPED_TRACE(e.name);
    Codec codec;
    CVTEST_NEEDS(pythonCodec(e.codec, &codec), "python3");
    // All codes go through in one call, so a byte wrongly taken for a lead byte would also shift
    // what follows; the first difference is the place to look.
    EXPECT_EQ(firstDifference(Decode(e.name, codec.singleBytes), codec.singleChars), "") << "single bytes";
    EXPECT_EQ(firstDifference(Decode(e.name, codec.pairBytes), codec.pairChars), "") << "pairs";
    EXPECT_EQ(firstDifference(Encode(e.name, codec.encodable), codec.encoded), "") << "characters";
    // One question mark is expected for each UTF-16 unit, surrogates included.
    EXPECT_EQ(firstDifference(Encode(e.name, codec.unencodable), std::u16string(codec.unencodable.size(), u'?')),
              "")
        << "characters without a code";
    // The texts were filled in ascending order, so back() is the highest character of its kind.
    EXPECT_EQ(execute_java_static_method(Env(), Coding(), "canConvert", "(Ljava/lang/String;C)Z",
                                         makeJavaStringUTF(e.name), int32{codec.encodable.back()}),
              1);
    EXPECT_EQ(execute_java_static_method(Env(), Coding(), "canConvert", "(Ljava/lang/String;C)Z",
                                         makeJavaStringUTF(e.name), int32{codec.unencodable.back()}),
              0);
  }
}

TEST_F(WideCoding, BytesAtTheEdges) {
  struct Case {
    const char *what, *encoding;
    std::u16string bytes;
    int32 at;  // where the input is split into two calls
    bool substitute;
    std::u16string chars;
  };
  // In "\x82 B" the space ends the hex escape; "\x82B" would be the single character 0x82B.
  // "refused at N" gives the index in the whole input where the bad code begins. An invalid trail
  // byte is read again by itself: SJIS 82 7F gives U+FFFD and 7F, while GB2312 B0 A0 gives U+FFFD
  // twice because A0 is no character either.
  const Case cases[] = {
      {"a pair across two calls", "SJIS", u"\x82\xA0", 1, true, u"\u3042"},
      {"a lead byte cut off at the end", "SJIS", u"A\x82", 2, true, u"A\uFFFD"},
      {"refused when flushed without substitution", "SJIS", u"A\x82", 2, false, u"refused at 0"},
      {"a lead byte before a byte that is no trail", "SJIS", u"\x82 B", 3, true, u"\uFFFD B"},
      {"inside the trail range but no trail", "SJIS", u"\x82\x7F", 2, true, u"\uFFFD\x7F"},
      {"the same across two calls", "SJIS", u"\x82\x7F", 1, true, u"\uFFFD\x7F"},
      {"a single byte without a character", "SJIS", u"AB\x80", 3, false, u"refused at 2"},
      {"half-width katakana are single bytes", "SJIS", u"\xB1\xDF", 2, true, u"\uFF71\uFF9F"},
      {"below the trail range", "GB2312", u"\xB0\xA0", 2, true, u"\uFFFD\uFFFD"},
      {"a pair without a character", "Big5", u"\xA3\xC0", 2, true, u"\uFFFD"},
      {"refused at its lead byte", "Big5", u"xy\xA3\xC0", 4, false, u"refused at 2"},
      {"EUC-KR's jamo sequences are not read", "KSC5601", u"\xA4\xD4", 2, true, u"\uFFFD"},
      {"ASCII and a pair", "KSC5601", u"a\xC7\xD1", 3, true, u"a\uD55C"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Decode(c.encoding, c.bytes, c.at, c.substitute), c.chars);
  }
  // With room for one character, "A" fills the output and the pair B0 A1 has to wait. The second
  // call expects -1, the answer when the output did not run full.
  EXPECT_EQ(Call("decodeFull", "GB2312", u"A\xB0\xA1", 1), 101) << "after one byte and one character";
  EXPECT_EQ(Call("decodeFull", "GB2312", u"A\xB0", 1), -1) << "a held lead byte needs no room";
}

TEST_F(WideCoding, CharactersAtTheEdges) {
  struct Case {
    const char *what, *encoding;
    std::u16string text;
    bool substitute;
    std::u16string bytes;
  };
  const Case cases[] = {
      {"the yen sign and the overline go to ASCII's bytes", "SJIS", u"\u00A5\u203E\\~", true, u"\\~\\~"},
      {"a duplicate takes the codec's code", "Big5", u"\u5341\uFF0F", true, u"\xA4\x51\xA2\x41"},
      {"the Hangul filler", "KSC5601", u"\u3164", true, u"\xA4\xD4"},
      {"unmappable, substituted", "GB2312", u"A\u0E01\u4E2D", true, u"A?\xD6\xD0"},
      {"unmappable, refused", "GB2312", u"A\u4E2D\u0E01", false, u"refused at 2"},
      {"a lone surrogate", "SJIS", u"\xD800", false, u"refused at 0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Encode(c.encoding, c.text, c.substitute), c.bytes);
  }
  // "A" takes one of the two bytes, and the one left is too small for a pair. In the next check
  // two pairs fill four bytes exactly, which is not an overflow.
  EXPECT_EQ(Call("encodeFull", "GB2312", u"A\u4E2D", 2), 101) << "a pair is never split";
  EXPECT_EQ(Call("encodeFull", "Big5", u"\u4E2D\u4E2D", 4), -1);
}

}  // namespace
