// The Date class: construction, Date.UTC, every getter and setter, the
// text forms and the browser shell's exports, under pinned zones.
#include "jsdatetest.h"

#include <math.h>

#include <iomanip>
#include <time.h>

#include <basert16/prhost.h>
#include <ecmavm16/prmjtime.h>

#include "classes/jsdate.h"
#include "jsfun.h"

namespace {

// Milliseconds of a GMT date (month 1 to 12) by the independent calendar.
jsdouble Gmt(long long year, int month, int day, int hour = 0, int min = 0, int sec = 0,
             int ms = 0)
{
    // Days, hours and minutes are added as integers and become a double at the factor 60000.0. For
    // example, 2 January 1970 at 01:00 is 25 hours, or 1500 minutes, which gives 90000000.
    return ((DaysFromCivil(year, month, day) * 24 + hour) * 60 + min) * 60000.0 + sec * 1000.0 +
           ms;
}

constexpr jsdouble kChristmas = 819898200000.0;  // Mon, 25 Dec 1995 13:30:00 GMT
// The largest time on either side of 1970: 100 million days of 86400000 milliseconds.
constexpr jsdouble kMaxTime = 8.64e15;

// NaN is unequal to itself, so an expected NaN needs its own test. Both arguments are copied first
// and so evaluated once, which matters when the actual value comes from a setter that changes the
// date.
#define EXPECT_SAME_NUMBER(actual, expected)                                   \
    do {                                                                       \
        jsdouble a_ = (actual), e_ = (expected);                               \
        if (isnan(e_))                                                         \
            EXPECT_TRUE(isnan(a_)) << #actual << " gave " << a_;               \
        else                                                                   \
            EXPECT_EQ(a_, e_) << #actual << " gave " << std::setprecision(17) << a_; \
    } while (0)

}  // namespace

TEST_F(DateTest, ConstructorForms)
{
    Zone(kPacific);
    // Local midnight in winter is 08:00 GMT, so eight hours are added to the GMT value of the same
    // date.
    const jsdouble pst = 8 * 3600000.0;
    // A single number is a time in milliseconds, while two or more are local fields. Both forms
    // end in NaN outside the valid range. kMaxTime + 1 is below 2 to the 53rd, so it is an exact
    // double and does test the first time past the limit.
    const struct {
        std::vector<jsdouble> args;
        jsdouble expected;
    } rows[] = {
        {{2000, 0, 0}, Gmt(2000, 1, 1) + pst},     // a date of 0 becomes 1
        {{2000, 0, -5}, Gmt(2000, 1, 1) + pst},    // so does a negative one
        {{2000, 0}, Gmt(2000, 1, 1) + pst},        // a missing date is 0, then 1
        {{99, 11, 31}, Gmt(1999, 12, 31) + pst},   // years 0 to 99 are in the 1900s
        {{100, 0, 1}, Gmt(100, 1, 1) + pst},
        {{2000, 6, 1, 12, 30, 15, 250}, Gmt(2000, 7, 1, 19, 30, 15, 250)},  // PDT
        {{2000, 0, 1, 0, 0, 0, 0, 99}, Gmt(2000, 1, 1) + pst},  // an eighth is ignored
        {{2000.7, 0.9, 1.5}, Gmt(2000, 1, 1) + pst},            // towards zero
        {{2000, 12, 1}, Gmt(2001, 1, 1) + pst},                 // months carry
        {{2000, -1, 1}, Gmt(1999, 12, 1) + pst},
        {{2000, NAN}, NAN},
        {{2000, 0, 1, INFINITY}, NAN},
        {{275760, 8, 13, 0, 0, 0, 1}, NAN},                      // beyond 8.64e15
        {{kMaxTime + 1}, NAN},
        {{kMaxTime}, kMaxTime},
        {{-kMaxTime}, -kMaxTime},
        {{1.5}, 1},
        {{-1.5}, -1},
        {{NAN}, NAN},
    };
    for (const auto &row : rows) {
        std::vector<jsval> args;
        for (jsdouble d : row.args)
            args.push_back(N(d));
        JSObject *obj = New(args);
        ASSERT_NE(obj, nullptr);
        EXPECT_SAME_NUMBER(Value(obj), row.expected);
    }

    JSObject *parsed = New({Str("Aug 9, 1995")});
    EXPECT_EQ(Value(parsed), Gmt(1995, 8, 9, 7));            // local midnight, PDT
    EXPECT_TRUE(isnan(Value(New({Str("not a date")}))));
    EXPECT_EQ(Value(New({JSVAL_TRUE})), 1);                  // other values convert
    EXPECT_TRUE(isnan(Value(New({Str("")}))));
}

TEST_F(DateTest, ConstructorWithoutArgumentsReadsTheClock)
{
    Zone(kUTC);
    // Dividing the clock reading by 1000 brings it to the milliseconds that a Date holds. Reading
    // it before and after the constructor gives bounds that hold however slowly the test runs.
    jsdouble before = (jsdouble)(PRMJ_Now() / 1000);
    JSObject *now = New({});
    jsdouble after = (jsdouble)(PRMJ_Now() / 1000);
    ASSERT_NE(now, nullptr);
    EXPECT_GE(Value(now), before);
    EXPECT_LE(Value(now), after);
    // The time must be a whole number of milliseconds, with no finer part of the clock reading
    // left in it.
    EXPECT_EQ(Value(now), floor(Value(now)));
}

TEST_F(DateTest, CalledAsAFunctionGivesTheTextOfNow)
{
    Zone(kPacific);
    // The text has no milliseconds, so the lower bound is cut to the whole second. A call at
    // 12.750 seconds prints 12 and parses back as 12000, which would fall below an uncut bound of
    // 12750.
    jsdouble before = floor((jsdouble)(PRMJ_Now() / 1000) / 1000) * 1000;
    jsval rval;
    ASSERT_TRUE(Call(global, "Date", {N(2000), N(1)}, &rval));  // arguments ignored
    jsdouble after = (jsdouble)(PRMJ_Now() / 1000);
    ASSERT_TRUE(JSVAL_IS_STRING(rval));
    std::string text = js_test_text(cx, rval);
    jsdouble t = Parse(text.c_str());
    EXPECT_GE(t, before) << text;
    EXPECT_LE(t, after) << text;
    // This matches both GMT-0800 and GMT-0700, so the test passes in winter and in summer.
    EXPECT_NE(text.find("GMT-0"), std::string::npos) << text;
}

TEST_F(DateTest, ConstructorFailsWhenAnArgumentCannotConvert)
{
    Zone(kUTC);
    // Converting the global object to a number fails here, and the constructor passes that on as a
    // null object instead of making an invalid date.
    EXPECT_EQ(New({OBJECT_TO_JSVAL(global)}), nullptr);
    EXPECT_EQ(New({N(2000), OBJECT_TO_JSVAL(global)}), nullptr);
    // Each of the two failed calls reports exactly one error.
    EXPECT_EQ(js_test_errors.size(), 2u);
}

TEST_F(DateTest, UTCStatic)
{
    Zone(kPacific);  // Date.UTC applies no zone
    // These rules differ from the constructor's. The first non-finite argument is returned as it
    // is, where the constructor gives NaN. A fraction left in the sum is floored: half a
    // millisecond before 946684800000 gives 946684799999, where the constructor turns -1.5 into
    // -1.
    const struct {
        std::vector<jsdouble> args;
        jsdouble expected;
    } rows[] = {
        {{1970, 0, 1}, 0},
        {{INFINITY}, INFINITY},        // a non-finite argument is the result
        {{-INFINITY}, -INFINITY},
        {{2000, INFINITY, NAN}, INFINITY},
        {{NAN}, NAN},
        {{2000, 0, 1, 0, 0, 0, -0.5}, 946684799999},  // floored, not truncated
        {{2000.9, 0.5, 1.9}, Gmt(2000, 1, 1)},
        {{95, 11, 25, 13, 30}, kChristmas},
        {{2000, 0, 0}, Gmt(2000, 1, 1)},
        {{2000}, Gmt(2000, 1, 1)},
        {{}, Gmt(1900, 1, 1)},         // year 0 is 1900, date 0 is 1
        {{1995, 11, 25, 13, 30, 0, 0, 5}, kChristmas},
        {{275760, 8, 13}, kMaxTime},
        {{275760, 8, 13, 0, 0, 0, 1}, NAN},
        {{-271821, 3, 20}, -kMaxTime},
        {{1969, 11, 31, 23, 59, 59, 999}, -1},
    };
    for (const auto &row : rows) {
        std::vector<jsval> args;
        for (jsdouble d : row.args)
            args.push_back(N(d));
        EXPECT_SAME_NUMBER(UTC(args), row.expected);
    }
}

TEST_F(DateTest, GettersOfInvalidDatesAreNaN)
{
    Zone(kUTC);
    JSObject *bad = At(NAN);
    for (const char *getter :
         {"getTime", "getTimezoneOffset", "getYear", "getFullYear", "getUTCFullYear",
          "getMonth", "getUTCMonth", "getDate", "getUTCDate", "getDay", "getUTCDay", "getHours",
          "getUTCHours", "getMinutes", "getUTCMinutes", "getSeconds", "getUTCSeconds",
          "getMilliseconds", "getUTCMilliseconds"}) {
        EXPECT_TRUE(isnan(Num(bad, getter))) << getter;
        // The getter must succeed and return NaN; without this check, a NaN left by a failed call
        // could pass for the right answer.
        EXPECT_TRUE(ok) << getter;
    }
    EXPECT_TRUE(isnan(Value(proto)));  // the prototype is an invalid date
    EXPECT_EQ(Text(proto, "toString"), "Invalid Date");
}

// Local and UTC fields of moments in zones west, east and south, with and
// without daylight saving, and either side of the range the C library
// knows (before 1970 and after 2037 the offsets of those edges hold).
TEST_F(DateTest, GettersByZone)
{
    // Months count from 0 and weekdays from Sunday as 0. The offset is GMT minus local time in
    // minutes, so it is positive in the west. Christmas at 13:30 GMT is 05:30 with an offset of
    // 480, and 00:30 on the 26th with -660.
    const struct {
        const char *zone;
        jsdouble t;
        int year, month, date, day, hours, minutes, offset;
    } rows[] = {
        {kUTC, kChristmas, 1995, 11, 25, 1, 13, 30, 0},
        {kPacific, kChristmas, 1995, 11, 25, 1, 5, 30, 480},
        {kPacific, Gmt(2000, 7, 1, 12), 2000, 6, 1, 6, 5, 0, 420},
        {kPacific, Gmt(2000, 1, 1, 7, 59), 1999, 11, 31, 5, 23, 59, 480},
        {kPacific, Gmt(1960, 7, 1, 12), 1960, 6, 1, 5, 4, 0, 480},   // as 2 Jan 1970
        {kPacific, Gmt(2040, 7, 1, 12), 2040, 6, 1, 0, 4, 0, 480},   // as 31 Dec 2037
        {kSydney, kChristmas, 1995, 11, 26, 2, 0, 30, -660},
        {kSydney, Gmt(2000, 7, 1, 12), 2000, 6, 1, 6, 22, 0, -600},
        {kSydney, Gmt(1960, 7, 1, 12), 1960, 6, 1, 5, 23, 0, -660},   // as 2 Jan 1970
        {kSydney, Gmt(2040, 7, 1, 12), 2040, 6, 1, 0, 23, 0, -660},   // as 31 Dec 2037
        // Daylight saving over New Year: the local year is that of the
        // local clock, not of standard time (which is still 1999).
        {kSydney, Gmt(1999, 12, 31, 13, 30), 2000, 0, 1, 6, 0, 30, -660},
        {kIndia, kChristmas, 1995, 11, 25, 1, 19, 0, -330},
        {kNewfoundland, kChristmas, 1995, 11, 25, 1, 10, 0, 210},
        {kUTC, -1, 1969, 11, 31, 3, 23, 59, 0},
        {kUTC, kMaxTime, 275760, 8, 13, 6, 0, 0, 0},
        {kUTC, -kMaxTime, -271821, 3, 20, 2, 0, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.zone) + " " + std::to_string((long long)row.t));
        Zone(row.zone);
        JSObject *d = At(row.t);
        EXPECT_EQ(Num(d, "getTime"), row.t);
        EXPECT_EQ(Num(d, "getFullYear"), row.year);
        // getYear is the distance from 1900 in every century: 2000 gives 100, and years before
        // 1900 give negative numbers.
        EXPECT_EQ(Num(d, "getYear"), row.year - 1900);
        EXPECT_EQ(Num(d, "getMonth"), row.month);
        EXPECT_EQ(Num(d, "getDate"), row.date);
        EXPECT_EQ(Num(d, "getDay"), row.day);
        EXPECT_EQ(Num(d, "getHours"), row.hours);
        EXPECT_EQ(Num(d, "getMinutes"), row.minutes);
        EXPECT_EQ(Num(d, "getTimezoneOffset"), row.offset);
    }
}

TEST_F(DateTest, UTCGettersAndTheSharedSecondAndMillisecondGetters)
{
    Zone(kIndia);  // half-hour zone: seconds and milliseconds are the same
    // Adding India's 5 hours 30 minutes to 23:45 on 29 February gives 05:15 on 1 March, so the
    // local date, month and weekday all differ from the UTC ones.
    JSObject *d = At(Gmt(2004, 2, 29, 23, 45, 56, 789));
    const std::pair<const char *, jsdouble> rows[] = {
        {"getUTCFullYear", 2004}, {"getUTCMonth", 1},      {"getUTCDate", 29},
        {"getUTCDay", 0},         {"getUTCHours", 23},     {"getUTCMinutes", 45},
        {"getUTCSeconds", 56},    {"getSeconds", 56},      {"getUTCMilliseconds", 789},
        {"getMilliseconds", 789}, {"getFullYear", 2004},   {"getMonth", 2},
        {"getDate", 1},           {"getDay", 1},           {"getHours", 5},
        {"getMinutes", 15},
    };
    for (auto [getter, expected] : rows)
        EXPECT_EQ(Num(d, getter), expected) << getter;

    // One millisecond before 1970: floored fields, no negative remainder.
    Zone(kUTC);
    JSObject *before = At(-1);
    EXPECT_EQ(Num(before, "getUTCMilliseconds"), 999);
    EXPECT_EQ(Num(before, "getUTCSeconds"), 59);
    EXPECT_EQ(Num(before, "getUTCMinutes"), 59);
    EXPECT_EQ(Num(before, "getUTCHours"), 23);
    EXPECT_EQ(Text(before, "toLocaleString"), "Wed Dec 31 23:59:59 1969");
    // A whole day before 1970 gives +0 hours, not -0.
    jsval v;
    ASSERT_TRUE(Call(At(-86400000.0), "getUTCHours", {}, &v));
    // This compares the raw value, not a double, because -0 equals 0 as a number and the
    // difference would go unseen.
    EXPECT_EQ(v, INT_TO_JSVAL(0));
}

// The clock fields of times over the whole range, on both sides of 32 and
// 51 bits of milliseconds, against integer arithmetic; fractions of a
// millisecond (which only a time written into the object directly has)
// keep their fraction; a time half a millisecond before a change to
// daylight saving is still before it.
TEST_F(DateTest, ClockFieldsOfFarAndFractionalTimes)
{
    Zone(kUTC);
    JSObject *d;
    // Assigning through this pointer replaces the time in the object itself, so one date serves
    // the whole test and fractions escape the constructor's truncation.
    jsdouble *value = Writable(&d);
    // C++ division truncates towards zero, so a negative remainder takes one more off: -1 divided
    // by 1000 gives 0, corrected to -1.
    auto floorDiv = [](long long a, long long b) { return a / b - (a % b < 0 ? 1 : 0); };
    // Each field is the count of whole units since 1970, reduced to its range; the unit is in
    // milliseconds.
    const struct {
        const char *getter;
        long long unit, range;
    } fields[] = {{"getUTCMilliseconds", 1, 1000}, {"getUTCSeconds", 1000, 60},
                  {"getUTCMinutes", 60000, 60}, {"getUTCHours", 3600000, 24}};
    // 2251799813685248 is 2 to the 51st, tested together with the value just below it and, on the
    // negative side, with a value just past the same size.
    const long long times[] = {-8640000000000000LL, -2251799813685249LL, -2147483648007LL, -1,
                               0, 2147483647, 2147483648LL, 2251799813685247LL,
                               2251799813685248LL, 4503599627370497LL, 8639999999999999LL};
    for (const auto &f : fields) {
        Method getter = GetMethod(f.getter);
        for (long long t : times) {
            *value = (jsdouble)t;
            long long count = floorDiv(t, f.unit);
            // The remainder of a negative count is negative or zero, so the range is added and the
            // remainder taken again. For -1 the seconds count is -1, which becomes 59.
            EXPECT_EQ(CallMethod(getter, d), ((count % f.range) + f.range) % f.range)
                << f.getter << " " << t;
        }
    }
    Method ms = GetMethod("getUTCMilliseconds");
    // The remainder of 1000 keeps the fraction and is never negative: -0.25 becomes 999.75, and
    // -4294967296.5 leaves -296.5, which becomes 703.5.
    const std::pair<jsdouble, jsdouble> fractions[] = {
        {1.5, 1.5}, {-0.25, 999.75}, {4294967296.5, 296.5}, {-4294967296.5, 703.5}};
    for (auto [t, expected] : fractions) {
        *value = t;
        EXPECT_EQ(CallMethod(ms, d), expected) << t;
    }

    Zone(kPacific);
    jsdouble change = Gmt(2004, 3, 14, 10);  // 2 a.m. local, to daylight saving
    Method offset = GetMethod("getTimezoneOffset"), localHours = GetMethod("getHours");
    *value = change - 0.5;
    // Half a millisecond early, the clock still reads 01:59:59.9995 in standard time. Rounding the
    // time before looking up the offset would give the new offset too soon.
    EXPECT_EQ(CallMethod(offset, d), 480);
    EXPECT_EQ(CallMethod(localHours, d), 1);
    *value = change;
    // From the change itself the offset is 420, and 10:00 GMT less seven hours is 03:00; the local
    // hour 2 is skipped.
    EXPECT_EQ(CallMethod(offset, d), 420);
    EXPECT_EQ(CallMethod(localHours, d), 3);
}

// Year, month, day and weekday of every day of a 400-year cycle, and the
// first and last moment of years over the whole range, against an
// independent calendar.
TEST_F(DateTest, CalendarAgreesWithTheProlepticGregorianCalendar)
{
    Zone(kUTC);
    Method year = GetMethod("getUTCFullYear"), month = GetMethod("getUTCMonth"),
           date = GetMethod("getUTCDate"), day = GetMethod("getUTCDay");
    JSObject *d;
    jsdouble *value = Writable(&d);
    // The Gregorian calendar repeats after 400 years. That is 146097 days, a multiple of 7, so the
    // weekdays repeat as well. Most of these day numbers are negative, which also tests the
    // rounding before 1970.
    for (long long days = DaysFromCivil(1600, 1, 1); days < DaysFromCivil(2000, 1, 1); days++) {
        long long y;
        int m, dd;
        CivilFromDays(days, &y, &m, &dd);
        *value = days * 86400000.0 + 43200000.0;
        // Assertions that stop the test are used in this loop, so a calendar error gives one
        // message and not one for each wrong day.
        ASSERT_EQ(CallMethod(year, d), y) << days;
        ASSERT_EQ(CallMethod(month, d), m - 1) << days;
        ASSERT_EQ(CallMethod(date, d), dd) << days;
        // Day 0 was a Thursday, weekday 4. The remainder lies between -6 and 6, so adding 11,
        // which is 4 plus 7, keeps the sum positive. Day -1 gives 10, and so 3, a Wednesday.
        ASSERT_EQ(CallMethod(day, d), ((days % 7) + 11) % 7) << days;
    }
    // Every year around year 0 and the present, every 7th year elsewhere,
    // and the two ends of the range.
    for (long long y = -271820; y <= 275759; y += (y >= -2000 && y < 4000) || y > 275700 ? 1 : 7) {
        jsdouble start = DaysFromCivil(y, 1, 1) * 86400000.0;
        *value = start;
        ASSERT_EQ(CallMethod(year, d), y);
        ASSERT_EQ(CallMethod(date, d), 1) << y;
        *value = start - 1;
        // One millisecond before the new year has to be 31 December of the year before, so an
        // error of a single day in a year's start shows here.
        ASSERT_EQ(CallMethod(year, d), y - 1);
        ASSERT_EQ(CallMethod(month, d), 11) << y;
        ASSERT_EQ(CallMethod(date, d), 31) << y;
    }
}

// Times of any millisecond over the whole range, and the last and first
// moment of days near its ends: every field against the independent
// calendar and the time's own day and millisecond.
TEST_F(DateTest, FieldsOfTimesOverTheWholeRangeAgreeWithTheCalendar)
{
    Zone(kUTC);
    Method year = GetMethod("getUTCFullYear"), month = GetMethod("getUTCMonth"),
           date = GetMethod("getUTCDate"), day = GetMethod("getUTCDay"),
           hours = GetMethod("getUTCHours"), ms = GetMethod("getUTCMilliseconds");
    JSObject *d;
    jsdouble *value = Writable(&d);
    const long long limit = 8640000000000000LL, msPerDay = 86400000LL;
    std::vector<long long> times;
    for (long long edge : {-limit, -limit + msPerDay, -msPerDay, 0LL, limit - msPerDay, limit}) {
        times.push_back(edge);
        // One millisecond before the lower limit is outside the range and has no calendar fields
        // to compare.
        if (edge > -limit)
            times.push_back(edge - 1);
    }
    // The seed is fixed, so each run tests the same times and a failure can be repeated.
    unsigned long long lcg = 42;
    for (int i = 0; i < 20000; i++) {
        lcg = lcg * 6364136223846793005ULL + 1442695040888963407ULL;
        times.push_back((long long)(lcg >> 11) % (2 * limit + 1) - limit);
    }
    for (long long t : times) {
        // The day is rounded down, which keeps the rest between 0 and 86399999. For -1 the day is
        // -1 and the rest 86399999, so the expected hour is 23 and the millisecond 999.
        long long days = t / msPerDay - (t % msPerDay < 0 ? 1 : 0);
        long long within = t - days * msPerDay;
        long long y;
        int m, dd;
        CivilFromDays(days, &y, &m, &dd);
        *value = (jsdouble)t;
        SCOPED_TRACE(std::to_string(t));
        ASSERT_EQ(CallMethod(year, d), y);
        ASSERT_EQ(CallMethod(month, d), m - 1);
        ASSERT_EQ(CallMethod(date, d), dd);
        ASSERT_EQ(CallMethod(day, d), ((days % 7) + 11) % 7);
        ASSERT_EQ(CallMethod(hours, d), within / 3600000);
        ASSERT_EQ(CallMethod(ms, d), within % 1000);
    }
}

// Local fields agree with the C library's localtime over the years it
// knows, in every zone of the tests.
TEST_F(DateTest, LocalFieldsAgreeWithTheCLibrary)
{
    for (const char *zone : {kUTC, kPacific, kSydney, kIndia, kNewfoundland}) {
        Zone(zone);
        // The methods are fetched once per zone and not once per time, which keeps the property
        // lookups out of the inner loop.
        Method year = GetMethod("getFullYear"), month = GetMethod("getMonth"),
               date = GetMethod("getDate"), day = GetMethod("getDay"),
               hours = GetMethod("getHours"), minutes = GetMethod("getMinutes"),
               offset = GetMethod("getTimezoneOffset");
        JSObject *d;
        jsdouble *value = Writable(&d);
        uint32 lcg = 12345;
        for (int i = 0; i < 4000; i++) {
            // The multiplication wraps at 32 bits, and the starting value is fixed, so the
            // sequence is the same for each zone and each run.
            lcg = lcg * 1103515245u + 12345u;
            // Seconds from 2 January 1970 to the end of 2036, whole minutes.
            time_t s = 86400 + (time_t)(lcg % 35000000u) * 60;
            struct tm tm;
            ASSERT_NE(localtime_r(&s, &tm), nullptr);
            *value = s * 1000.0;
            SCOPED_TRACE(std::string(zone) + " " + std::to_string((long long)s));
            // The C library counts years from 1900, while its months and weekdays start from 0 as
            // the Date getters do.
            ASSERT_EQ(CallMethod(year, d), tm.tm_year + 1900);
            ASSERT_EQ(CallMethod(month, d), tm.tm_mon);
            ASSERT_EQ(CallMethod(date, d), tm.tm_mday);
            ASSERT_EQ(CallMethod(day, d), tm.tm_wday);
            ASSERT_EQ(CallMethod(hours, d), tm.tm_hour);
            ASSERT_EQ(CallMethod(minutes, d), tm.tm_min);
            // tm_gmtoff is in seconds east of GMT and getTimezoneOffset in minutes west, hence the
            // sign and the division. Newfoundland's -12600 seconds become 210 minutes.
            ASSERT_EQ(CallMethod(offset, d), -tm.tm_gmtoff / 60);
        }
    }
}

TEST_F(DateTest, TimeSetters)
{
    Zone(kUTC);
    const jsdouble nan = NAN;
    // Each setter takes its own field and then the finer ones, and fields not passed keep their
    // values: setUTCMinutes with 45 leaves the hour at 13. An hour count of 1e12 is 3.6e18
    // milliseconds, far past the limit of 8.64e15, so the result is NaN.
    const struct {
        const char *setter;
        std::vector<jsdouble> args;
        jsdouble expected;
    } rows[] = {
        {"setUTCMilliseconds", {250}, kChristmas + 250},
        {"setMilliseconds", {-1}, kChristmas - 1},
        {"setUTCSeconds", {10}, kChristmas + 10000},
        {"setUTCSeconds", {10, 5}, kChristmas + 10005},
        {"setUTCSeconds", {1, 2, 3}, kChristmas + 1002},       // the third is ignored
        {"setUTCMinutes", {45}, Gmt(1995, 12, 25, 13, 45)},
        {"setUTCMinutes", {0, 30, 500}, Gmt(1995, 12, 25, 13, 0, 30, 500)},
        {"setUTCHours", {0}, Gmt(1995, 12, 25, 0, 30)},
        {"setUTCHours", {0, 0, 0, 0}, Gmt(1995, 12, 25)},
        {"setUTCHours", {24}, Gmt(1995, 12, 26, 0, 30)},        // fields carry
        {"setUTCHours", {-1}, Gmt(1995, 12, 24, 23, 30)},
        {"setUTCHours", {1.9}, Gmt(1995, 12, 25, 1, 30)},       // towards zero
        {"setHours", {}, nan},                                  // no argument
        {"setUTCHours", {nan}, nan},
        {"setUTCMinutes", {1, INFINITY}, nan},
        {"setUTCHours", {1e12}, nan},                           // clipped
    };
    for (const auto &row : rows) {
        JSObject *d = At(kChristmas);
        std::vector<jsval> args;
        for (jsdouble a : row.args)
            args.push_back(N(a));
        SCOPED_TRACE(row.setter);
        EXPECT_SAME_NUMBER(Num(d, row.setter, args), row.expected);
        // The setter must return the same time that it stores in the object, so both are compared
        // with the expected value.
        EXPECT_SAME_NUMBER(Value(d), row.expected);
    }
    // An invalid date stays invalid, its arguments unread.
    for (const char *setter : {"setHours", "setUTCMinutes", "setSeconds", "setUTCMilliseconds"}) {
        JSObject *bad = At(nan);
        // The global object cannot be converted to a number, so the call would fail if the setter
        // looked at its argument. Success shows that it returned early.
        EXPECT_TRUE(isnan(Num(bad, setter, {OBJECT_TO_JSVAL(global)}))) << setter;
        EXPECT_TRUE(ok);
    }
    // This has to come before the failing conversion below, which reports an error of its own.
    EXPECT_TRUE(js_test_errors.empty());
    // Arguments convert, and a failed conversion fails the call.
    EXPECT_EQ(Num(At(kChristmas), "setUTCHours", {Str("5")}), Gmt(1995, 12, 25, 5, 30));
    Num(At(kChristmas), "setUTCHours", {OBJECT_TO_JSVAL(global)});
    EXPECT_FALSE(ok);
}

TEST_F(DateTest, DateSetters)
{
    Zone(kUTC);
    const jsdouble nan = NAN;
    // Day 31 does not exist in every month, so a change of month can spill over. 31 February is 3
    // March in 1995 and 2 March in 1996, which has a 29th.
    const jsdouble jan31 = Gmt(1995, 1, 31, 10), leapJan31 = Gmt(1996, 1, 31, 10);
    // Date setters keep the time of day, here 10:00, unless the date was invalid. Counting from +0
    // then supplies 1 January and midnight, so setFullYear with 2000 gives the first moment of
    // that year. Day 366 of January 1995 is 1 January 1996, as 1995 has 365 days.
    const struct {
        const char *setter;
        jsdouble start;
        std::vector<jsdouble> args;
        jsdouble expected;
    } rows[] = {
        {"setMonth", jan31, {1}, Gmt(1995, 3, 3, 10)},          // 31 February
        {"setMonth", leapJan31, {1}, Gmt(1996, 3, 2, 10)},
        {"setUTCMonth", jan31, {1, 14}, Gmt(1995, 2, 14, 10)},
        {"setUTCMonth", jan31, {13}, Gmt(1996, 3, 2, 10)},      // months carry
        {"setUTCMonth", jan31, {-1}, Gmt(1994, 12, 31, 10)},
        {"setDate", jan31, {1}, Gmt(1995, 1, 1, 10)},
        {"setUTCDate", jan31, {0}, Gmt(1994, 12, 31, 10)},      // no clamp here
        {"setUTCDate", jan31, {366}, Gmt(1996, 1, 1, 10)},
        {"setFullYear", leapJan31, {1995}, jan31},
        {"setUTCFullYear", jan31, {2000, 1, 29}, Gmt(2000, 2, 29, 10)},
        {"setUTCFullYear", jan31, {5}, Gmt(5, 1, 31, 10)},       // no 1900s here
        {"setUTCFullYear", jan31, {2000, 1, 29, 9}, Gmt(2000, 2, 29, 10)},
        {"setUTCFullYear", jan31, {}, nan},
        {"setUTCMonth", jan31, {nan}, nan},
        {"setUTCFullYear", jan31, {2000, INFINITY}, nan},
        {"setUTCFullYear", jan31, {300000}, nan},                // clipped
        // Invalid dates: setMonth and setDate leave them, setFullYear starts
        // from +0.
        {"setMonth", nan, {1}, nan},
        {"setUTCDate", nan, {1}, nan},
        {"setFullYear", nan, {2000}, Gmt(2000, 1, 1)},
        {"setUTCFullYear", nan, {2000, 5, 6}, Gmt(2000, 6, 6)},
        // setYear: years 0 to 99 are in the 1900s.
        {"setYear", jan31, {95}, Gmt(1995, 1, 31, 10)},
        {"setYear", jan31, {0}, Gmt(1900, 1, 31, 10)},
        {"setYear", jan31, {2005.5}, Gmt(2005, 1, 31, 10)},
        {"setYear", jan31, {100}, Gmt(100, 1, 31, 10)},
        {"setYear", jan31, {-1}, Gmt(-1, 1, 31, 10)},
        {"setYear", leapJan31, {}, nan},
        {"setYear", jan31, {INFINITY}, nan},
        {"setYear", nan, {1999}, Gmt(1999, 1, 1)},
        {"setTime", jan31, {1.9}, 1},
        {"setTime", jan31, {-1.9}, -1},
        {"setTime", jan31, {kMaxTime + 1}, nan},
        {"setTime", jan31, {}, nan},
        {"setTime", nan, {kMaxTime}, kMaxTime},
    };
    for (const auto &row : rows) {
        JSObject *d = At(row.start);
        std::vector<jsval> args;
        for (jsdouble a : row.args)
            args.push_back(N(a));
        SCOPED_TRACE(std::string(row.setter) + " from " + std::to_string(row.start));
        EXPECT_SAME_NUMBER(Num(d, row.setter, args), row.expected);
        EXPECT_SAME_NUMBER(Value(d), row.expected);
    }
}

TEST_F(DateTest, LocalSettersKeepTheLocalClock)
{
    Zone(kPacific);
    // From January (PST) to July (PDT), noon stays noon.
    JSObject *d = New({N(2000), N(0), N(15), N(12)});
    // Noon is 20:00 GMT in January but 19:00 GMT in July. The setter must work out the offset
    // again for the new date; keeping the old one would move the local clock to 13:00.
    EXPECT_EQ(Num(d, "setMonth", {N(6)}), Gmt(2000, 7, 15, 19));
    EXPECT_EQ(Num(d, "getHours"), 12);
    // 23:59 in daylight time is seven hours behind GMT, so the stored time already falls on 16
    // July while the local date is still the 15th.
    EXPECT_EQ(Num(d, "setHours", {N(23), N(59)}), Gmt(2000, 7, 16, 6, 59));
    EXPECT_EQ(Num(d, "getDate"), 15);
    // The UTC forms ignore the zone.
    EXPECT_EQ(Num(d, "setUTCHours", {N(1)}), Gmt(2000, 7, 16, 1, 59));
    EXPECT_EQ(Num(d, "getDate"), 15);
    // Only the UTC hour was replaced: 01:59 GMT on the 16th is 18:59 on the 15th in local time.
    EXPECT_EQ(Num(d, "getHours"), 18);
    // setFullYear of an invalid date starts from local midnight of +0.
    JSObject *bad = At(NAN);
    // The year setter fills in 1 January at local midnight, which is 08:00 GMT in this zone.
    EXPECT_EQ(Num(bad, "setFullYear", {N(1999)}), Gmt(1999, 1, 1, 8));
    EXPECT_EQ(Num(At(NAN), "setYear", {N(99)}), Gmt(1999, 1, 1, 8));
}

TEST_F(DateTest, TextForms)
{
    Zone(kPacific);
    // toGMTString pads a one-digit day with a zero and toLocaleString with a space, and a year
    // such as 5 is printed as 0005. The last valid time falls in September but shows PST, because
    // dates after 2037 use the offset of the end of 2037.
    const struct {
        const char *method;
        jsdouble t;
        const char *expected;
    } rows[] = {
        {"toGMTString", 0, "Thu, 01 Jan 1970 00:00:00 GMT"},
        {"toUTCString", kChristmas, "Mon, 25 Dec 1995 13:30:00 GMT"},
        {"toGMTString", Gmt(2000, 7, 1, 12), "Sat, 01 Jul 2000 12:00:00 GMT"},  // in PDT
        {"toGMTString", kMaxTime, "Sat, 13 Sep 275760 00:00:00 GMT"},  // the year in full
        {"toGMTString", -kMaxTime, "Tue, 20 Apr -271821 00:00:00 GMT"},
        {"toGMTString", Gmt(5, 3, 1, 1, 2, 3), "Tue, 01 Mar 0005 01:02:03 GMT"},
        {"toGMTString", NAN, "Invalid Date"},
        {"toString", kChristmas, "Mon Dec 25 05:30:00 GMT-0800 (PST) 1995"},
        {"toString", Gmt(2000, 7, 1, 12), "Sat Jul 01 05:00:00 GMT-0700 (PDT) 2000"},
        {"toString", 0, "Wed Dec 31 16:00:00 GMT-0800 (PST) 1969"},
        {"toString", kMaxTime, "Fri Sep 12 16:00:00 GMT-0800 (PST) 275760"},
        {"toString", NAN, "Invalid Date"},
        {"toLocaleString", kChristmas, "Mon Dec 25 05:30:00 1995"},
        {"toLocaleString", Gmt(2000, 7, 1, 12), "Sat Jul  1 05:00:00 2000"},
        {"toLocaleString", NAN, "Invalid Date"},
        {"toSource", kChristmas, "(new Date(819898200000))"},
        {"toSource", -1, "(new Date(-1))"},
        {"toSource", NAN, "(new Date(NaN))"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Text(At(row.t), row.method), row.expected) << row.method << " " << row.t;
}

TEST_F(DateTest, ToStringOffsetsAndZoneNamesByZone)
{
    // The sign is the opposite of getTimezoneOffset's, and the digits are hours and minutes: -330
    // is printed as +0530. In the XST rows the hour part is zero, so the sign has to come from the
    // whole offset, giving -0030 and +0030.
    const struct {
        const char *zone;
        jsdouble t;
        const char *expected;
    } rows[] = {
        {kUTC, kChristmas, "Mon Dec 25 13:30:00 GMT+0000 (UTC) 1995"},
        {kSydney, kChristmas, "Tue Dec 26 00:30:00 GMT+1100 (AEDT) 1995"},
        {kSydney, Gmt(2000, 7, 1, 12), "Sat Jul 01 22:00:00 GMT+1000 (AEST) 2000"},
        {kSydney, Gmt(1999, 12, 31, 13, 30), "Sat Jan 01 00:30:00 GMT+1100 (AEDT) 2000"},
        {kSydney, -1, "Thu Jan 01 10:59:59 GMT+1100 (AEDT) 1970"},
        {kIndia, kChristmas, "Mon Dec 25 19:00:00 GMT+0530 (IST) 1995"},
        {kNewfoundland, kChristmas, "Mon Dec 25 10:00:00 GMT-0330 (NST) 1995"},
        {"XST0:30", 0, "Wed Dec 31 23:30:00 GMT-0030 (XST) 1969"},
        {"XST-0:30", 0, "Thu Jan 01 00:30:00 GMT+0030 (XST) 1970"},
    };
    for (const auto &row : rows) {
        Zone(row.zone);
        EXPECT_EQ(Text(At(row.t), "toString"), row.expected) << row.zone;
    }
}

TEST_F(DateTest, WithoutAHostFormatterTheTextHasNoZoneName)
{
    Zone(kPacific);
    // With no host functions installed, the name in brackets is dropped, while the numeric offset,
    // which the engine works out itself, stays.
    PR_MDInit(nullptr);
    EXPECT_EQ(Text(At(kChristmas), "toString"), "Mon Dec 25 05:30:00 GMT-0800 1995");
    // toLocaleString falls back on the toString text.
    EXPECT_EQ(Text(At(kChristmas), "toLocaleString"), "Mon Dec 25 05:30:00 GMT-0800 1995");
}

TEST_F(DateTest, LocaleTextPinsYearsBeyondSixteenBits)
{
    Zone(kUTC);
    // The year is held at the nearest 16-bit limit and the other fields stay right. Cutting 275760
    // down to 16 bits would instead print 13616, a believable but wrong year.
    EXPECT_EQ(Text(At(kMaxTime), "toLocaleString"), "Sat Sep 13 00:00:00 32767");
    EXPECT_EQ(Text(At(-kMaxTime), "toLocaleString"), "Tue Apr 20 00:00:00 -32768");
}

TEST_F(DateTest, ValueOfGivesTheNumberOnlyWhenAskedForOne)
{
    Zone(kPacific);
    JSObject *d = At(kChristmas);
    const std::string text = "Mon Dec 25 05:30:00 GMT-0800 (PST) 1995";
    // The number is returned for a call without arguments or with the single string "number",
    // spelled exactly so.
    EXPECT_EQ(Num(d, "valueOf"), kChristmas);
    EXPECT_EQ(Num(d, "valueOf", {Str("number")}), kChristmas);
    EXPECT_EQ(Text(d, "valueOf", {Str("string")}), text);
    // An argument of another type, other letter case or a second argument all lead to the same
    // text as toString.
    EXPECT_EQ(Text(d, "valueOf", {N(1)}), text);
    EXPECT_EQ(Text(d, "valueOf", {Str("Number")}), text);
    EXPECT_EQ(Text(d, "valueOf", {Str("number"), N(1)}), text);
    EXPECT_TRUE(isnan(Num(At(NAN), "valueOf", {Str("number")})));
    // The result is ignored here; what matters is that an argument which cannot be converted makes
    // the whole call fail.
    Text(d, "valueOf", {OBJECT_TO_JSVAL(global)});
    EXPECT_FALSE(ok);
}

TEST_F(DateTest, MethodsRefuseOtherObjects)
{
    Zone(kUTC);
    for (const char *name : {"getTime", "setHours", "toString", "toSource", "valueOf"}) {
        // The method is taken from Date and then called on an object of another class, which has
        // no time for it to read.
        Method m = GetMethod(name);
        ASSERT_NE(m.native, nullptr) << name;
        CallMethod(m, global);
        EXPECT_FALSE(ok) << name;
    }
    // Each refused call reports exactly one error, in the order of the loop, so the first message
    // belongs to getTime.
    ASSERT_EQ(js_test_errors.size(), 5u);
    EXPECT_EQ(js_test_errors[0], "Date.prototype.getTime called on incompatible global");
}

TEST_F(DateTest, MethodTableAndStatics)
{
    Zone(kUTC);
    // The numbers are the declared argument counts. A setter counts its own field and the finer
    // ones it accepts, so setHours has 4 and setMilliseconds 1.
    const std::pair<const char *, int> methods[] = {
        {"getTime", 0},          {"getTimezoneOffset", 0}, {"getYear", 0},
        {"getFullYear", 0},      {"getUTCFullYear", 0},    {"getMonth", 0},
        {"getUTCMonth", 0},      {"getDate", 0},           {"getUTCDate", 0},
        {"getDay", 0},           {"getUTCDay", 0},         {"getHours", 0},
        {"getUTCHours", 0},      {"getMinutes", 0},        {"getUTCMinutes", 0},
        {"getSeconds", 0},       {"getUTCSeconds", 0},     {"getMilliseconds", 0},
        {"getUTCMilliseconds", 0}, {"setTime", 1},         {"setYear", 1},
        {"setFullYear", 3},      {"setUTCFullYear", 3},    {"setMonth", 2},
        {"setUTCMonth", 2},      {"setDate", 1},           {"setUTCDate", 1},
        {"setHours", 4},         {"setUTCHours", 4},       {"setMinutes", 3},
        {"setUTCMinutes", 3},    {"setSeconds", 2},        {"setUTCSeconds", 2},
        {"setMilliseconds", 1},  {"setUTCMilliseconds", 1}, {"toGMTString", 0},
        {"toUTCString", 0},      {"toLocaleString", 0},    {"toSource", 0},
        {"toString", 0},         {"valueOf", 0},
    };
    for (auto [name, nargs] : methods) {
        Method m = GetMethod(name);
        ASSERT_NE(m.native, nullptr) << name;
        // The argument count is stored in the function structure, so the property's value has to
        // be turned into that before it can be read.
        JSFunction *fun = js_ConvertToFunction(cx, &m.fval, JS_FALSE);
        EXPECT_EQ(fun->nargs, nargs) << name;
    }
    // Equal pointers show that both names run the same native code. Seconds need no zone variant
    // when offsets are whole minutes.
    EXPECT_EQ(GetMethod("getSeconds").native, GetMethod("getUTCSeconds").native);
    EXPECT_EQ(GetMethod("toGMTString").native, GetMethod("toUTCString").native);
    jsval fval;
    ASSERT_TRUE(JS_GetProperty(cx, global, "Date", &fval));
    EXPECT_EQ(js_ConvertToFunction(cx, &fval, JS_FALSE)->nargs, 7);
    ASSERT_TRUE(JS_GetProperty(cx, ctor, "UTC", &fval));
    EXPECT_EQ(js_ConvertToFunction(cx, &fval, JS_FALSE)->nargs, 7);
    ASSERT_TRUE(JS_GetProperty(cx, ctor, "parse", &fval));
    EXPECT_EQ(js_ConvertToFunction(cx, &fval, JS_FALSE)->nargs, 1);
}

TEST_F(DateTest, ShellExports)
{
    Zone(kPacific);
    // The fields are local and the month counts from 0, so 05:30 on 25 December in standard time
    // is stored as 13:30 GMT.
    JSObject *d = js_NewDateObject(cx, 1995, 11, 25, 5, 30, 0);
    ASSERT_NE(d, nullptr);
    Keep(OBJECT_TO_JSVAL(d));
    EXPECT_EQ(Value(d), kChristmas);
    EXPECT_EQ(JS_GetClass(d), &js_DateClass);
    // The methods are the object's own.
    JSObject *holder = nullptr;
    JSProperty *prop = nullptr;
    ASSERT_TRUE(OBJ_LOOKUP_PROPERTY(cx, d, Id("getTime"), &holder, &prop));
    // The lookup also reports which object holds the property. It must be the date itself, not its
    // prototype.
    EXPECT_EQ(holder, d);
    // A property found by a lookup has to be released through the object that holds it.
    OBJ_DROP_PROPERTY(cx, holder, prop);
    EXPECT_EQ(Num(d, "getHours"), 5);

    EXPECT_EQ(js_DateGetYear(cx, d), 1995);
    EXPECT_EQ(js_DateGetMonth(cx, d), 11);
    EXPECT_EQ(js_DateGetDate(cx, d), 25);
    EXPECT_EQ(js_DateGetHours(cx, d), 5);
    EXPECT_EQ(js_DateGetMinutes(cx, d), 30);
    EXPECT_EQ(js_DateGetSeconds(cx, d), 0);

    // From here each setter works on the result of the one before, so these calls cannot be
    // reordered without changing the expected times.
    js_DateSetYear(cx, d, 2000);
    EXPECT_EQ(Value(d), Gmt(2000, 12, 25, 13, 30));
    js_DateSetMonth(cx, d, 6);  // now PDT: the local clock stays
    EXPECT_EQ(Value(d), Gmt(2000, 7, 25, 12, 30));
    js_DateSetDate(cx, d, 4);
    js_DateSetHours(cx, d, 23);
    js_DateSetMinutes(cx, d, 59);
    js_DateSetSeconds(cx, d, 58);
    // The local clock is now 23:59:58 on 4 July in daylight time, which is 06:59:58 GMT on the
    // 5th.
    EXPECT_EQ(Value(d), Gmt(2000, 7, 5, 6, 59, 58));
    EXPECT_EQ(js_DateGetDate(cx, d), 4);
    js_DateSetMonth(cx, d, 12);  // fields carry, no clipping
    // Month 12 of 2000 is January 2001, so the year moves on and the month reads 0.
    EXPECT_EQ(js_DateGetYear(cx, d), 2001);
    EXPECT_EQ(js_DateGetMonth(cx, d), 0);

    // An invalid date: the getters give 0, only the year setter acts.
    JSObject *bad = At(NAN);
    // A zero here does not prove a valid date: these functions return 0 where the script getters
    // return NaN.
    EXPECT_EQ(js_DateGetYear(cx, bad), 0);
    EXPECT_EQ(js_DateGetSeconds(cx, bad), 0);
    js_DateSetMonth(cx, bad, 3);
    EXPECT_TRUE(isnan(Value(bad)));
    js_DateSetYear(cx, bad, 1999);
    EXPECT_EQ(Value(bad), Gmt(1999, 1, 1, 8));

    // Not a Date: quiet zeros and no change.
    EXPECT_EQ(js_DateGetYear(cx, global), 0);
    EXPECT_EQ(js_DateGetSeconds(cx, global), 0);
    js_DateSetHours(cx, global, 3);
    js_DateSetYear(cx, global, 3);
    EXPECT_TRUE(js_test_errors.empty());
}

TEST_F(DateTest, ObjectsMadeWithoutTheConstructorReadAsInvalid)
{
    Zone(kUTC);
    // The object has the Date class, but no constructor has run to store a time in it. Methods
    // must read that as NaN and not take the empty slot for a number.
    JSObject *raw = JS_NewObject(cx, &js_DateClass, nullptr, nullptr);
    ASSERT_NE(raw, nullptr);
    Keep(OBJECT_TO_JSVAL(raw));
    EXPECT_TRUE(isnan(Num(raw, "getTime")));
    EXPECT_EQ(Text(raw, "toString"), "Invalid Date");
    // setTime does not need an earlier time, so it makes such an object usable, and the next
    // getter reads the stored 5.
    EXPECT_EQ(Num(raw, "setTime", {N(5)}), 5);
    EXPECT_EQ(Num(raw, "getTime"), 5);
}
