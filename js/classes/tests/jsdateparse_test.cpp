// The date-string parser behind Date.parse and the Date constructor: its
// grammar, words, zones, comments and two-digit years, and round trips of
// the class's own texts.
#include "jsdatetest.h"

#include <math.h>

#include <iomanip>

namespace {

jsdouble Gmt(long long year, int month, int day, int hour = 0, int min = 0, int sec = 0)
{
    return ((DaysFromCivil(year, month, day) * 24 + hour) * 60 + min) * 60000.0 + sec * 1000.0;
}

struct ParseCase {
    const char *text;
    jsdouble expected;  // NaN: the parse fails
};

}  // namespace

class DateParseTest : public DateTest {
protected:
    void Check(const ParseCase *rows, size_t count)
    {
        for (size_t i = 0; i < count; i++) {
            jsdouble t = Parse(rows[i].text);
            ASSERT_TRUE(ok) << rows[i].text;
            if (isnan(rows[i].expected))
                EXPECT_TRUE(isnan(t)) << '"' << rows[i].text << "\" gave " << t;
            else
                EXPECT_EQ(t, rows[i].expected) << '"' << rows[i].text << "\" gave "
                                               << std::setprecision(17) << t;
        }
    }
};

// Code units compare as signed 16-bit numbers: from 0x8000 up they are at
// or below the space, so they separate; those below do not.
TEST_F(DateParseTest, CodeUnitsFrom0x8000AreSeparators)
{
    Zone(kUTC);
    const struct {
        std::u16string text;
        jsdouble expected;
    } rows[] = {
        {u"1\uFFFFJan\u80001995\uA000gmt", Gmt(1995, 1, 1)},
        {u"1 Jan 1995\u7FFF gmt", NAN},
        {u"1 \u00C9t\u00E9 1995 gmt", NAN},
    };
    for (const auto &row : rows) {
        JSString *str = JS_NewUCStringCopyZ(cx, (const jschar *)row.text.c_str());
        jsdouble t = Num(ctor, "parse", {Keep(STRING_TO_JSVAL(str))});
        if (isnan(row.expected))
            EXPECT_TRUE(isnan(t)) << t;
        else
            EXPECT_EQ(t, row.expected);
    }
}

// Texts with a zone, so the result does not depend on the local one.
TEST_F(DateParseTest, GrammarWithZones)
{
    Zone(kPacific);
    const jsdouble nan = NAN;
    const ParseCase rows[] = {
        {"Mon, 25 Dec 1995 13:30:00 GMT", 819898200000},
        {"Mon, 25 Dec 1995 13:30:00 GMT+0430", 819882000000},   // 270 minutes east
        {"Mon, 25 Dec 1995 13:30:00 GMT-3:30", 819910800000},   // 210 minutes west
        {"25 Dec 1995 12:30:45 GMT+01", Gmt(1995, 12, 25, 11, 30, 45)},
        {"25 Dec 1995 12:30 GMT-11", Gmt(1995, 12, 25, 23, 30)},
        {"25 Dec 1995 12:30 GMT+1130", Gmt(1995, 12, 25, 1)},
        {"Thu Jan 01 00:00:00 GMT-0800 (PST) 1970", 28800000},  // toString's own form
        {"Thu Jan 01 1970 00:00:00 GMT-0800 (PST) 1970", nan},  // two years
        {"25 (a (nested) comment) Dec 1995 GMT", Gmt(1995, 12, 25)},
        {"25 Dec 1995 GMT (never closed", Gmt(1995, 12, 25)},
        {"1/2/1995 gmt", Gmt(1995, 1, 2)},
        {"1995 1 Jan 10:20:30 gmt", Gmt(1995, 1, 1, 10, 20, 30)},
        {"Jan 1 1995 10:20 gmt", Gmt(1995, 1, 1, 10, 20)},
        {"1 Jan 1995 10:20:30:40 gmt", nan},   // a third field ending in ":"
        {"1 Jan 1995 10 gmt", nan},            // a lone number after the day
        {"1/2/3/4 gmt", nan},                  // a third "/" field
        {"1/2/3 gmt", Gmt(1903, 1, 2)},        // after month and day: the year
        {"1 Jan 1995 1996 gmt", nan},          // two years
        {"1 Jan 1995x gmt", nan},              // a year must end at a separator
        {"1 Jan 1995/ gmt", Gmt(1995, 1, 1)},
        {"25 Dec 1995 12.30 gmt", nan},        // a number ended by "."
        {"12-25-1995 gmt", nan},               // "-" before digits is a zone sign
        {"1 Jan 1995 - gmt", Gmt(1995, 1, 1)}, // ... and otherwise a separator
        {"1 Jan 1995 + gmt", Gmt(1995, 1, 1)},
        {"1 Jan 1995 GMT+1 +2", nan},          // a second signed zone
        {"1 Jan 1995 EST+1", nan},             // a signed zone after a zone word
        {"1 Jan 1995 GMT+1", Gmt(1994, 12, 31, 23)},
        {"1 Jan 1995 12:00 pm gmt", Gmt(1995, 1, 1, 12)},  // 12 PM is noon
        {"1 Jan 1995 12:30 am gmt", Gmt(1995, 1, 1, 0, 30)},  // 12 AM is midnight
        {"1 Jan 1995 11:00 am gmt", Gmt(1995, 1, 1, 11)},
        {"1 Jan 1995 13:00 am gmt", Gmt(1995, 1, 1, 13)},  // AM leaves other hours
        {"1 Jan 1995 10:00 PM gmt", Gmt(1995, 1, 1, 22)},
        {"1 Jan 1995 13:00 pm gmt", nan},
        {"1 Jan 1995 pm gmt", nan},            // no hour to move
        {"", nan},
        {"1995", nan},                          // no month or day
        {"Jan 1995", nan},
        {"foo 1 Jan 1995 gmt", nan},            // an unknown word
        {"1 Jan Feb 1995 gmt", nan},            // two months
        {"S 5 1996 gmt", nan},                  // a one-letter word
        {"5 \xe9t\xe9 1996 gmt", nan},
    };
    Check(rows, sizeof rows / sizeof rows[0]);
}

TEST_F(DateParseTest, WordsMatchByPrefixFromTheEndOfTheTable)
{
    Zone(kUTC);
    const jsdouble nan = NAN;
    const ParseCase rows[] = {
        {"Sept 5 1996", Gmt(1996, 9, 5)},       // a prefix of "september"
        {"Ja 5 1996", Gmt(1996, 1, 5)},
        {"ma 5 1996", Gmt(1996, 5, 5)},         // May comes after March
        {"mar 5 1996", Gmt(1996, 3, 5)},
        {"ju 5 1996", Gmt(1996, 7, 5)},         // July comes after June
        {"jun 5 1996", Gmt(1996, 6, 5)},
        {"AUGUST 5 1996", Gmt(1996, 8, 5)},     // case folded
        {"Augusts 5 1996", nan},                // longer than the word
        {"Mo Tu We Th Fr Sa Su 5 Jan 1996", Gmt(1996, 1, 5)},  // day names
        {"Wednesday, 5 Jan 1996", Gmt(1996, 1, 5)},
        {"5 Jan 1996 ut", Gmt(1996, 1, 5)},
        {"5 Jan 1996 utc", Gmt(1996, 1, 5)},
        {"5 Jan 1996 EST", Gmt(1996, 1, 5, 5)},
        {"5 Jan 1996 EDT", Gmt(1996, 1, 5, 4)},
        {"5 Jan 1996 CST", Gmt(1996, 1, 5, 6)},
        {"5 Jan 1996 CDT", Gmt(1996, 1, 5, 5)},
        {"5 Jan 1996 MST", Gmt(1996, 1, 5, 7)},
        {"5 Jan 1996 MDT", Gmt(1996, 1, 5, 6)},
        {"5 Jan 1996 PST", Gmt(1996, 1, 5, 8)},
        {"5 Jan 1996 PDT", Gmt(1996, 1, 5, 7)},
        {"5 Jan 1996 p", nan},
        {"5 Jan 1996 pd", Gmt(1996, 1, 5, 7)},  // "pd" is PDT
        {"5 Jan 1996 e", nan},
        {"5 Jan 1996 ed", Gmt(1996, 1, 5, 4)},
        {"25 Dec 1995 GMT EST", Gmt(1995, 12, 25, 5)},  // the later zone word wins
        {"25 Dec 1995 EST GMT", Gmt(1995, 12, 25)},
    };
    Check(rows, sizeof rows / sizeof rows[0]);
}

// Zones with a zero hour keep their sign: "GMT+0:30" is 30 minutes east
// and "GMT-0:30" 30 minutes west, one minute east stays a zone.
TEST_F(DateParseTest, ZonesWithAZeroHourKeepTheirSign)
{
    Zone(kPacific);
    const ParseCase rows[] = {
        {"25 Dec 1995 12:00 GMT+0:30", Gmt(1995, 12, 25, 11, 30)},
        {"25 Dec 1995 12:00 GMT-0:30", Gmt(1995, 12, 25, 12, 30)},
        {"25 Dec 1995 12:00 GMT+00:45", Gmt(1995, 12, 25, 11, 15)},
        {"25 Dec 1995 12:00 GMT+0:01", Gmt(1995, 12, 25, 11, 59)},
        {"25 Dec 1995 12:00 GMT+0030", Gmt(1995, 12, 25, 11, 30)},
        {"25 Dec 1995 12:00 GMT-0030", Gmt(1995, 12, 25, 12, 30)},
        {"25 Dec 1995 12:00 GMT+3:30", Gmt(1995, 12, 25, 8, 30)},
    };
    Check(rows, sizeof rows / sizeof rows[0]);
}

// Fields are 16-bit: a number past 32767 fails the parse rather than
// naming the date its low bits would give, in every field and in a zone;
// leading zeros do not count.  The constructor gives the same invalid date.
TEST_F(DateParseTest, NumbersPastSixteenBitsFail)
{
    Zone(kUTC);
    const jsdouble nan = NAN;
    const ParseCase rows[] = {
        {"Jan 1 275761", nan},                  // would wrap to the year 13617
        {"99999999999999999999/1/1", nan},
        {"1 Jan 65606 gmt", nan},               // would wrap to 70
        {"1 Jan 32768 gmt", nan},
        {"1 Jan 32767 gmt", Gmt(32767, 1, 1)},
        {"32768/1/1995 gmt", nan},              // month
        {"1 Jan 1995 32768:00 gmt", nan},       // hour
        {"1 Jan 1995 10:32768 gmt", nan},       // minute
        {"1 Jan 1995 GMT+99999", nan},          // zone
        {"0000000000000000000001/01/1995 gmt", Gmt(1995, 1, 1)},
    };
    Check(rows, sizeof rows / sizeof rows[0]);
    for (const char *text : {"Jan 1 275761", "99999999999999999999/1/1"})
        EXPECT_TRUE(isnan(Value(New({Str(text)})))) << text;
    EXPECT_EQ(Value(New({Str("1 Jan 32767 gmt")})), Gmt(32767, 1, 1));
}

// Without a zone the fields are local time; two-digit years from 70 up are
// in the 1900s, and below 70 only after month and day.
TEST_F(DateParseTest, LocalTimeAndTwoDigitYears)
{
    Zone(kPacific);
    const jsdouble nan = NAN;
    const ParseCase rows[] = {
        {"Aug 9, 1995", Gmt(1995, 8, 9, 7)},        // PDT
        {"Dec 25, 1995", Gmt(1995, 12, 25, 8)},     // PST
        {"12/25/95", Gmt(1995, 12, 25, 8)},
        {"12/25/1995 10:00 PM", Gmt(1995, 12, 26, 6)},
        {"1/2/69", Gmt(1969, 1, 2, 8)},             // "/" after month and day
        {"Jan 2 69", nan},                          // 69 alone is the day again
        {"Jan 2 70", Gmt(1970, 1, 2, 8)},
        {"10:00 pm 1/1/1990", Gmt(1990, 1, 2, 6)},
        {"12:00 pm 1/1/1990", Gmt(1990, 1, 1, 20)},
        {"13:00 pm 1/1/1990", nan},
        {"1 Jan 2040 12:00", Gmt(2040, 1, 1, 20)},   // own calendar years
        {"1 Jul 2040 12:00", Gmt(2040, 7, 1, 20)},   // ... and 2037's last offset (PST)
    };
    Check(rows, sizeof rows / sizeof rows[0]);
    // Not clipped by the constructor, clipped by Date.parse: the same here.
    EXPECT_EQ(Value(New({Str("Aug 9, 1995")})), Gmt(1995, 8, 9, 7));
}

// What toString and toGMTString write reads back to the same second, in
// every zone of the tests, with and without zone names.
TEST_F(DateParseTest, RoundTripsOfTheClassTexts)
{
    const jsdouble times[] = {
        0, -1, 819898200000, Gmt(2000, 7, 1, 12, 34, 56), Gmt(1999, 12, 31, 13, 30),
        Gmt(1970, 1, 1, 12), Gmt(1900, 3, 1, 1, 2, 3), Gmt(2037, 12, 31, 23, 59, 59),
        Gmt(2040, 7, 1, 12), Gmt(1582, 10, 15), Gmt(9999, 12, 31, 23, 59, 59),
        Gmt(32767, 6, 30), Gmt(1970, 3, 29, 1, 30) + 123,
    };
    for (const char *zone : {kUTC, kPacific, kSydney, kIndia, kNewfoundland}) {
        Zone(zone);
        for (jsdouble t : times) {
            jsdouble second = floor(t / 1000) * 1000;
            for (const char *form : {"toString", "toGMTString"}) {
                std::string text = Text(At(t), form);
                EXPECT_EQ(Parse(text.c_str()), second) << zone << " " << form << ": " << text;
            }
        }
    }
}
