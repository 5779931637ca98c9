/*
 * jsdate.cpp: the Date class, its text forms, its date-string parser and
 * the browser shell's Date exports.
 */
#include "classes/jsdate.h"

#include <math.h>
#include <string.h>

#include <basert16/prdtoa.h>
#include <basert16/prprf.h>
#include <ecmavm16/prmjtime.h>

#include "jsatom.h"
#include "jscntxt.h"
#include "jsgc.h"
#include "jsinterp.h"
#include "jsnum.h"
#include "jsobj.h"
#include "jsstr.h"

JSClass js_DateClass = {
    "Date", JSCLASS_HAS_PRIVATE, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_PropertyStub, JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub,
    NULL, NULL, NULL, NULL, NULL, NULL,
};

static const jsdouble msPerSecond = 1000.0;
static const jsdouble msPerMinute = 60000.0;
static const jsdouble msPerHour = 3600000.0;
static const jsdouble msPerDay = 86400000.0;
static const jsdouble maxTimeMagnitude = 8.64e15;

/* The local zone's offset from GMT in milliseconds, daylight saving left
 * out (negative west of Greenwich); written by every js_InitDateClass. */
static jsdouble LocalTZA;

/* Day of the year on the first of each month: common years, leap years. */
static const jsdouble firstDayOfMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

static const char *const dayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
static const char *const monthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

static const char invalidDateText[] = "Invalid Date";

/* The calendar on doubles. */

/* The 32-bit integer of an integral double.  One beyond 32 bits (or NaN)
 * gives 0x80000000, the "integer indefinite" the floating-point unit
 * answers, instead of an undefined conversion. */
static int32 date_ToInt32(jsdouble d)
{
    if (!(d >= -2147483648.0 && d < 2147483648.0))
        return INT32_MIN;
    return (int32)d;
}

/* a modulo b with the sign of b (b a whole number from 1 to 2^31 - 1);
 * never -0.  Whole numbers, which every time value is, take integer
 * arithmetic: within 32 bits the machine's remainder; beyond them (and
 * below 2^52) a - b * floor(a / b), whose product and difference are whole
 * numbers below 2^53 and so exact, once the quotient's rounding is put
 * right.  A fraction there leaves a fraction in r, and goes to fmod. */
static jsdouble date_Mod(jsdouble a, jsdouble b)
{
    if (a >= -2147483648.0 && a < 2147483648.0) {
        int32 i = (int32)a;
        if ((jsdouble)i == a) {
            int32 r = i % (int32)b;
            return r < 0 ? r + b : r;
        }
    } else if (fabs(a) < 4503599627370496.0) {
        jsdouble r = a - b * floor(a / b);
        if ((jsdouble)(int32)r == r) {
            if (r < 0)
                r += b;
            else if (r >= b)
                r -= b;
            return r + 0.0;
        }
    }
    jsdouble r = fmod(a, b);
    return r < 0 ? r + b : r + 0.0;
}

static jsdouble Day(jsdouble t)
{
    return floor(t / msPerDay);
}

static jsdouble TimeWithinDay(jsdouble t)
{
    return date_Mod(t, msPerDay);
}

static intn DaysInYear(jsdouble year)
{
    int32 y = date_ToInt32(year);
    return (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 366 : 365;
}

/* a / b rounded down, for b > 0. */
static int32 date_FloorDiv(int32 a, int32 b)
{
    return a / b - (a % b < 0 ? 1 : 0);
}

/* Whether d is a whole number of at most limit's magnitude. */
static JSBool date_IsSmallWhole(jsdouble d, jsdouble limit)
{
    return d >= -limit && d <= limit && (jsdouble)(int32)d == d;
}

/* Whole years within two million of year 0 take 32-bit arithmetic, whose
 * days are those of the floating-point form exactly. */
static jsdouble DayFromYear(jsdouble y)
{
    if (date_IsSmallWhole(y, 2e6)) {
        int32 n = (int32)y;
        return 365 * (n - 1970) + date_FloorDiv(n - 1969, 4) - date_FloorDiv(n - 1901, 100) +
               date_FloorDiv(n - 1601, 400);
    }
    return 365 * (y - 1970) + floor((y - 1969) / 4) - floor((y - 1901) / 100) +
           floor((y - 1601) / 400);
}

/* The year, month and date of one time value, by whole-number arithmetic
 * on its day: days are counted from 1 March of year 0, so that the leap
 * day ends each year, in 400-year eras of 146097 days.  Time values are
 * whole numbers within 8.64e15 (a local one a day more), whose day fits 32
 * bits and is floor(t / msPerDay) exactly: no quotient of such a t rounds
 * up to the next whole day below 2^27 days. */
struct DateCalendar {
    int32 year;
    intn month;
    intn date;
};

static DateCalendar date_Civil(jsdouble t)
{
    int32 z = date_ToInt32(Day(t)) + 719468;
    int32 era = (z >= 0 ? z : z - 146096) / 146097;
    int32 dayOfEra = z - era * 146097;
    int32 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int32 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int32 shifted = (5 * dayOfYear + 2) / 153;  /* months from March */
    intn month = (intn)(shifted < 10 ? shifted + 2 : shifted - 10);
    intn date = (intn)(dayOfYear - (153 * shifted + 2) / 5 + 1);
    return {yearOfEra + era * 400 + (month < 2), month, date};
}

/* The memo holding the calendar of t (NaN never matches).  The natives
 * pass their runtime's memo; the text forms and the parser a zeroed one of
 * their own. */
static const JSDateMemo *date_CalendarOf(JSDateMemo *memo, jsdouble t)
{
    if (!memo->calendarKnown || t != memo->calendarTime) {
        DateCalendar calendar = date_Civil(t);
        memo->calendarKnown = JS_TRUE;
        memo->calendarTime = t;
        memo->year = calendar.year;
        memo->month = (int16)calendar.month;
        memo->date = (int16)calendar.date;
    }
    return memo;
}

static int32 YearFromTime(JSDateMemo *memo, jsdouble t)
{
    return date_CalendarOf(memo, t)->year;
}

static intn MonthFromTime(JSDateMemo *memo, jsdouble t)
{
    return date_CalendarOf(memo, t)->month;
}

static intn DateFromTime(JSDateMemo *memo, jsdouble t)
{
    return date_CalendarOf(memo, t)->date;
}

static intn WeekDay(jsdouble t)
{
    int32 w = (date_ToInt32(Day(t)) + 4) % 7;
    return (intn)(w < 0 ? w + 7 : w);
}

static jsdouble HourFromTime(jsdouble t)
{
    return date_Mod(floor(t / msPerHour), 24);
}

static jsdouble MinFromTime(jsdouble t)
{
    return date_Mod(floor(t / msPerMinute), 60);
}

static jsdouble SecFromTime(jsdouble t)
{
    return date_Mod(floor(t / msPerSecond), 60);
}

static jsdouble msFromTime(jsdouble t)
{
    return date_Mod(t, msPerSecond);
}

static jsdouble MakeDay(jsdouble year, jsdouble month, jsdouble date)
{
    if (!isfinite(year) || !isfinite(month) || !isfinite(date))
        return js_NaN;
    jsdouble y;
    intn m;
    if (date_IsSmallWhole(month, 2e9)) {
        int32 months = (int32)month;
        int32 years = date_FloorDiv(months, 12);
        y = year + years;
        m = (intn)(months - years * 12);
    } else {
        y = year + floor(month / 12);
        m = (intn)date_Mod(month, 12);
    }
    intn leap = DaysInYear(y) == 366;
    return DayFromYear(y) + firstDayOfMonth[leap][m] + date - 1;
}

static jsdouble date_msecFromDate(jsdouble year, jsdouble mon, jsdouble mday, jsdouble hour,
                                  jsdouble min, jsdouble sec, jsdouble msec)
{
    return MakeDay(year, mon, mday) * msPerDay + ((hour * 60 + min) * 60 + sec) * msPerSecond +
           msec;
}

/* Beyond this magnitude the clock functions answer what they answer at
 * their own limits (after 2037, before 1970), so larger times are brought
 * in before they become a 64-bit count of microseconds. */
static const jsdouble dstQueryLimit = 9e15;

/* The daylight-saving offset at t, through the memo's last answer for the
 * same time in the same set-up of the zone. */
static jsdouble DaylightSavingTA(JSDateMemo *memo, jsdouble t)
{
    if (JSDOUBLE_IS_NaN(t))
        return t;
    uint32 zone = PRMJ_ZoneSetups();
    if (zone == memo->dstZone && t == memo->dstTime)
        return memo->dstOffset;
    jsdouble asked = t > dstQueryLimit ? dstQueryLimit : t < -dstQueryLimit ? -dstQueryLimit : t;
    int64 us = js_DoubleTruncateToInt64(asked) * 1000;
    memo->dstZone = zone;
    memo->dstTime = t;
    /* The offset is whole seconds, so the division is exact. */
    memo->dstOffset = (jsdouble)PRMJ_DSTOffset(us) / 1000;
    return memo->dstOffset;
}

static jsdouble LocalTime(JSDateMemo *memo, jsdouble t)
{
    return t + DaylightSavingTA(memo, t) + LocalTZA;
}

static jsdouble UTC(JSDateMemo *memo, jsdouble t)
{
    return t - LocalTZA - DaylightSavingTA(memo, t - LocalTZA);
}

/* The memo of the runtime cx runs in. */
static JSDateMemo *date_Memo(JSContext *cx)
{
    return &cx->runtime->dateMemo;
}

static jsdouble TimeClip(jsdouble t)
{
    if (!isfinite(t) || fabs(t) > maxTimeMagnitude)
        return js_NaN;
    return js_DoubleToInteger(t);
}

/* The seven fields of a time, in the order date_msecFromDate takes them. */
enum DateField { FIELD_YEAR, FIELD_MONTH, FIELD_DATE, FIELD_HOURS, FIELD_MINUTES,
                 FIELD_SECONDS, FIELD_MS, FIELD_COUNT };

static void date_Fields(JSDateMemo *memo, jsdouble t, jsdouble fields[FIELD_COUNT])
{
    const JSDateMemo *calendar = date_CalendarOf(memo, t);
    fields[FIELD_YEAR] = calendar->year;
    fields[FIELD_MONTH] = calendar->month;
    fields[FIELD_DATE] = calendar->date;
    fields[FIELD_HOURS] = HourFromTime(t);
    fields[FIELD_MINUTES] = MinFromTime(t);
    fields[FIELD_SECONDS] = SecFromTime(t);
    fields[FIELD_MS] = msFromTime(t);
}

static jsdouble date_msecFromFields(const jsdouble fields[FIELD_COUNT])
{
    return date_msecFromDate(fields[FIELD_YEAR], fields[FIELD_MONTH], fields[FIELD_DATE],
                             fields[FIELD_HOURS], fields[FIELD_MINUTES], fields[FIELD_SECONDS],
                             fields[FIELD_MS]);
}

/* The private time value. */

/* The object's collected double, or null for a Date object that was made
 * without one (by JS_NewObject, not the constructor): such a date reads as
 * invalid instead of taking an arbitrary slot for a pointer. */
static jsdouble *date_TimePtr(JSObject *obj)
{
    jsval v = OBJ_GET_SLOT(obj, JSSLOT_PRIVATE);
    return JSVAL_IS_DOUBLE(v) ? JSVAL_TO_DOUBLE(v) : NULL;
}

static jsdouble date_GetTime(JSObject *obj)
{
    jsdouble *dp = date_TimePtr(obj);
    return dp ? *dp : js_NaN;
}

/* Gives the object a new double holding the value: a double once handed
 * out as a time value (date_TimeResult shares it) is never written again. */
static JSBool date_SetTime(JSContext *cx, JSObject *obj, jsdouble t)
{
    jsdouble *dp = js_NewDouble(cx, t);
    if (!dp)
        return JS_FALSE;
    OBJ_SET_SLOT(obj, JSSLOT_PRIVATE, DOUBLE_TO_JSVAL(dp));
    return JS_TRUE;
}

/* Whether d is a number an int value holds (as js_NewNumberValue decides),
 * and that int in *ip. */
static inline JSBool date_IsIntValue(jsdouble d, jsint *ip)
{
    if (!(d >= JSVAL_INT_MIN && d <= JSVAL_INT_MAX))
        return JS_FALSE;
    *ip = (jsint)d;
    return (jsdouble)*ip == d && !JSDOUBLE_IS_NEGZERO(d);
}

/* The object's time value t as a number: an int when it fits one, else the
 * object's own double, which spares making another. */
static void date_TimeResult(JSObject *obj, jsdouble t, jsval *rval)
{
    jsint i;
    if (date_IsIntValue(t, &i))
        *rval = INT_TO_JSVAL(i);
    else
        *rval = OBJ_GET_SLOT(obj, JSSLOT_PRIVATE);
}

/* Sets the value and answers it. */
static JSBool date_SetResult(JSContext *cx, JSObject *obj, jsdouble t, jsval *rval)
{
    if (!date_SetTime(cx, obj, t))
        return JS_FALSE;
    date_TimeResult(obj, t, rval);
    return JS_TRUE;
}

/* Whether obj is a Date, reporting the method's misuse when not. */
static inline JSBool date_Check(JSContext *cx, JSObject *obj, jsval *argv)
{
    return OBJ_GET_CLASS(obj) == &js_DateClass || JS_InstanceOf(cx, obj, &js_DateClass, argv);
}

/* The runtime's NaN as the result of a method that leaves an invalid date
 * invalid. */
static JSBool date_NaNResult(JSContext *cx, jsval *rval)
{
    *rval = DOUBLE_TO_JSVAL(cx->runtime->jsNaN);
    return JS_TRUE;
}

/* Getters. */

static jsdouble date_TimeValue(JSDateMemo *, jsdouble t) { return t; }
static jsdouble date_TimezoneOffset(JSDateMemo *m, jsdouble t)
{
    return (t - LocalTime(m, t)) / msPerMinute;
}
static jsdouble date_Year(JSDateMemo *m, jsdouble t) { return YearFromTime(m, LocalTime(m, t)) - 1900; }
static jsdouble date_LocalFullYear(JSDateMemo *m, jsdouble t) { return YearFromTime(m, LocalTime(m, t)); }
static jsdouble date_FullYear(JSDateMemo *m, jsdouble t) { return YearFromTime(m, t); }
static jsdouble date_LocalMonth(JSDateMemo *m, jsdouble t) { return MonthFromTime(m, LocalTime(m, t)); }
static jsdouble date_Month(JSDateMemo *m, jsdouble t) { return MonthFromTime(m, t); }
static jsdouble date_LocalDate(JSDateMemo *m, jsdouble t) { return DateFromTime(m, LocalTime(m, t)); }
static jsdouble date_Date(JSDateMemo *m, jsdouble t) { return DateFromTime(m, t); }
static jsdouble date_LocalDay(JSDateMemo *m, jsdouble t) { return WeekDay(LocalTime(m, t)); }
static jsdouble date_Day(JSDateMemo *, jsdouble t) { return WeekDay(t); }
static jsdouble date_LocalHours(JSDateMemo *m, jsdouble t) { return HourFromTime(LocalTime(m, t)); }
static jsdouble date_Hours(JSDateMemo *, jsdouble t) { return HourFromTime(t); }
static jsdouble date_LocalMinutes(JSDateMemo *m, jsdouble t) { return MinFromTime(LocalTime(m, t)); }
static jsdouble date_Minutes(JSDateMemo *, jsdouble t) { return MinFromTime(t); }
static jsdouble date_Seconds(JSDateMemo *, jsdouble t) { return SecFromTime(t); }
static jsdouble date_Milliseconds(JSDateMemo *, jsdouble t) { return msFromTime(t); }

/* One native per getter: the field of the time value, NaN for an invalid
 * date; getTime answers the date's own double. */
template <jsdouble (*F)(JSDateMemo *, jsdouble)>
static JSBool date_getter(JSContext *cx, JSObject *obj, uintn, jsval *argv, jsval *rval)
{
    if (!date_Check(cx, obj, argv))
        return JS_FALSE;
    jsdouble t = date_GetTime(obj);
    if (JSDOUBLE_IS_NaN(t))
        return date_NaNResult(cx, rval);
    if constexpr (F == date_TimeValue) {
        date_TimeResult(obj, t, rval);
        return JS_TRUE;
    }
    jsdouble field = F(date_Memo(cx), t);
    jsint i;
    if (!date_IsIntValue(field, &i))
        return js_NewNumberValue(cx, field, rval);
    *rval = INT_TO_JSVAL(i);
    return JS_TRUE;
}

/* Setters. */

static JSBool date_setTime(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (!date_Check(cx, obj, argv))
        return JS_FALSE;
    jsdouble d;
    if (!js_ValueToNumber(cx, argc ? argv[0] : JSVAL_VOID, &d))
        return JS_FALSE;
    return date_SetResult(cx, obj, TimeClip(d), rval);
}

/* Reads the setter's arguments as integers: one when none were given (it
 * is undefined, so the date becomes invalid), else at most max.  *countp
 * is how many were read; *finitep is false when one was NaN or infinite,
 * which stops the reading. */
static JSBool date_SetterArgs(JSContext *cx, uintn argc, jsval *argv, uintn max,
                              jsdouble args[4], uintn *countp, JSBool *finitep)
{
    uintn count = argc == 0 ? 1 : argc < max ? argc : max;
    *finitep = JS_TRUE;
    for (uintn i = 0; i < count; i++) {
        if (i < argc && JSVAL_IS_INT(argv[i])) {
            args[i] = JSVAL_TO_INT(argv[i]);
            continue;
        }
        jsdouble d;
        if (!js_ValueToNumber(cx, i < argc ? argv[i] : JSVAL_VOID, &d))
            return JS_FALSE;
        if (!isfinite(d)) {
            *finitep = JS_FALSE;
            return JS_TRUE;
        }
        args[i] = js_DoubleToInteger(d);
    }
    *countp = count;
    return JS_TRUE;
}

/*
 * The time setters: setHours (max 4: hour, min, sec, ms) down to
 * setMilliseconds (max 1: ms).  The arguments replace the fields from the
 * first one the setter names on; the later fields and the day stay.
 */
template <uintn Max, bool Local>
static JSBool date_setTimeFields(JSContext *cx, JSObject *obj, uintn argc, jsval *argv,
                                 jsval *rval)
{
    if (!date_Check(cx, obj, argv))
        return JS_FALSE;
    jsdouble t = date_GetTime(obj);
    if (JSDOUBLE_IS_NaN(t))
        return date_NaNResult(cx, rval);
    jsdouble args[4];
    uintn count;
    JSBool finite;
    if (!date_SetterArgs(cx, argc, argv, Max, args, &count, &finite))
        return JS_FALSE;
    if (!finite)
        return date_SetResult(cx, obj, js_NaN, rval);

    JSDateMemo *memo = date_Memo(cx);
    jsdouble u = Local ? LocalTime(memo, t) : t;
    jsdouble fields[4] = {HourFromTime(u), MinFromTime(u), SecFromTime(u), msFromTime(u)};
    for (uintn i = 0; i < count; i++)
        fields[4 - Max + i] = args[i];
    jsdouble result = Day(u) * msPerDay +
                      ((fields[0] * 60 + fields[1]) * 60 + fields[2]) * msPerSecond + fields[3];
    if (Local)
        result = UTC(memo, result);
    return date_SetResult(cx, obj, TimeClip(result), rval);
}

/*
 * The date setters: setFullYear (max 3: year, month, date), setMonth (2)
 * and setDate (1).  An invalid date is left alone by setMonth and setDate;
 * setFullYear starts it from +0.
 */
template <uintn Max, bool Local>
static JSBool date_setDateFields(JSContext *cx, JSObject *obj, uintn argc, jsval *argv,
                                 jsval *rval)
{
    if (!date_Check(cx, obj, argv))
        return JS_FALSE;
    jsdouble t = date_GetTime(obj);
    if (JSDOUBLE_IS_NaN(t) && Max < 3)
        return date_NaNResult(cx, rval);
    jsdouble args[4];
    uintn count;
    JSBool finite;
    if (!date_SetterArgs(cx, argc, argv, Max, args, &count, &finite))
        return JS_FALSE;
    if (!finite)
        return date_SetResult(cx, obj, js_NaN, rval);

    JSDateMemo *memo = date_Memo(cx);
    jsdouble u = JSDOUBLE_IS_NaN(t) ? 0.0 : Local ? LocalTime(memo, t) : t;
    jsdouble fields[3] = {(jsdouble)YearFromTime(memo, u), (jsdouble)MonthFromTime(memo, u),
                          (jsdouble)DateFromTime(memo, u)};
    for (uintn i = 0; i < count; i++)
        fields[3 - Max + i] = args[i];
    jsdouble result = MakeDay(fields[0], fields[1], fields[2]) * msPerDay + TimeWithinDay(u);
    if (Local)
        result = UTC(memo, result);
    return date_SetResult(cx, obj, TimeClip(result), rval);
}

static JSBool date_setYear(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (!date_Check(cx, obj, argv))
        return JS_FALSE;
    jsdouble y;
    if (!js_ValueToNumber(cx, argc ? argv[0] : JSVAL_VOID, &y))
        return JS_FALSE;
    if (!isfinite(y))
        return date_SetResult(cx, obj, js_NaN, rval);
    y = js_DoubleToInteger(y);
    jsdouble t = date_GetTime(obj);
    JSDateMemo *memo = date_Memo(cx);
    jsdouble u = JSDOUBLE_IS_NaN(t) ? 0.0 : LocalTime(memo, t);
    if (y >= 0 && y <= 99)
        y += 1900;
    jsdouble day = MakeDay(y, MonthFromTime(memo, u), DateFromTime(memo, u));
    return date_SetResult(cx, obj, TimeClip(UTC(memo, day * msPerDay + TimeWithinDay(u))), rval);
}

/* Text forms. */

/* The fields of x in a PRMJTime for strftime.  A year beyond 16 bits is
 * moved by whole 2800-year cycles (same leap years and weekdays) when
 * equivalentYear is set, else pinned to the 16-bit limit. */
static void date_Explode(jsdouble x, JSBool equivalentYear, PRMJTime *tm)
{
    JSDateMemo memo = {};
    int32 year = YearFromTime(&memo, x);
    int16 year16;
    if (year >= -32768 && year <= 32767)
        year16 = (int16)year;
    else if (equivalentYear)
        year16 = (int16)(year >= 0 ? year - 2800 * (year / 2800)
                                   : year - 2800 * ((year + 1) / 2800 - 1));
    else
        year16 = year > 0 ? 32767 : -32768;
    tm->tm_usec = (int32)msFromTime(x) * 1000;
    tm->tm_sec = (int8)SecFromTime(x);
    tm->tm_min = (int8)MinFromTime(x);
    tm->tm_hour = (int8)HourFromTime(x);
    tm->tm_mday = (int8)DateFromTime(&memo, x);
    tm->tm_month = (int8)MonthFromTime(&memo, x);
    tm->tm_wday = (int8)WeekDay(x);
    tm->tm_year = year16;
    tm->tm_yday = (int16)(Day(x) - DayFromYear(year));
    tm->tm_isdst = DaylightSavingTA(&memo, x) != 0;
}

/* Text buffers of the formats. */
#define DATE_TEXT_SIZE 100

static void date_GMTText(jsdouble t, char *buf)
{
    JSDateMemo memo = {};
    PR_snprintf(buf, DATE_TEXT_SIZE, "%s, %.2d %s %.4ld %.2d:%.2d:%.2d GMT",
                dayNames[WeekDay(t)], DateFromTime(&memo, t), monthNames[MonthFromTime(&memo, t)],
                (long)YearFromTime(&memo, t), (intn)HourFromTime(t), (intn)MinFromTime(t),
                (intn)SecFromTime(t));
}

/* "(PST) ": the zone name strftime gives for t, with its space; empty when
 * the host gives none. */
static void date_ZoneText(jsdouble t, char *buf)
{
    PRMJTime tm;
    date_Explode(t, JS_TRUE, &tm);
    if (PRMJ_FormatTime(buf, DATE_TEXT_SIZE, "(%Z) ", &tm) == 0 || buf[0] != '(' ||
        buf[1] == ')')
        buf[0] = 0;
}

static void date_LocalText(jsdouble t, char *buf)
{
    JSDateMemo memo = {};
    jsdouble local = LocalTime(&memo, t);
    int32 minutes = date_ToInt32(floor((DaylightSavingTA(&memo, t) + LocalTZA) / msPerMinute));
    intn offset = (intn)((minutes / 60) * 100 + minutes % 60);
    char zone[DATE_TEXT_SIZE];
    date_ZoneText(t, zone);
    PR_snprintf(buf, DATE_TEXT_SIZE, "%s %s %.2d %.2d:%.2d:%.2d GMT%+.4d %s%.4ld",
                dayNames[WeekDay(local)], monthNames[MonthFromTime(&memo, local)],
                DateFromTime(&memo, local), (intn)HourFromTime(local), (intn)MinFromTime(local),
                (intn)SecFromTime(local), offset, zone, (long)YearFromTime(&memo, local));
}

/* strftime's "%c" of the local fields; the toString text when the host
 * gives nothing. */
static void date_LocaleText(jsdouble t, char *buf)
{
    PRMJTime tm;
    JSDateMemo memo = {};
    date_Explode(LocalTime(&memo, t), JS_FALSE, &tm);
    if (PRMJ_FormatTime(buf, DATE_TEXT_SIZE, "%c", &tm) == 0)
        date_LocalText(t, buf);
}

static JSBool date_TextResult(JSContext *cx, jsdouble t, void (*format)(jsdouble, char *),
                              jsval *rval)
{
    char buf[DATE_TEXT_SIZE];
    if (JSDOUBLE_IS_NaN(t))
        strcpy(buf, invalidDateText);
    else
        format(t, buf);
    JSString *str = JS_NewStringCopyZ(cx, buf);
    if (!str)
        return JS_FALSE;
    *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

/* One native per text form. */
template <void (*Format)(jsdouble, char *)>
static JSBool date_format(JSContext *cx, JSObject *obj, uintn, jsval *argv, jsval *rval)
{
    if (!date_Check(cx, obj, argv))
        return JS_FALSE;
    return date_TextResult(cx, date_GetTime(obj), Format, rval);
}

static JSBool date_toSource(JSContext *cx, JSObject *obj, uintn, jsval *argv, jsval *rval)
{
    if (!date_Check(cx, obj, argv))
        return JS_FALSE;
    char number[32];
    PR_cnvtf(number, sizeof number, 20, date_GetTime(obj));
    char *bytes = PR_smprintf("(new %s(%s))", js_DateClass.name, number);
    if (!bytes) {
        JS_ReportOutOfMemory(cx);
        return JS_FALSE;
    }
    JSString *str = JS_NewString(cx, bytes, (uint16)strlen(bytes));
    if (!str) {
        JS_free(cx, bytes);
        return JS_FALSE;
    }
    *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

/* The number only when asked for one by type name; the text otherwise. */
static JSBool date_valueOf(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (!date_Check(cx, obj, argv))
        return JS_FALSE;
    jsdouble t = date_GetTime(obj);
    JSBool number = argc == 0;
    if (argc == 1) {
        JSString *hint = js_ValueToString(cx, argv[0]);
        if (!hint)
            return JS_FALSE;
        JSString *type = ATOM_TO_STRING(cx->runtime->atomState.typeAtoms[JSTYPE_NUMBER]);
        number = js_CompareStrings(hint, type) == 0;
    }
    if (number && !JSDOUBLE_IS_NaN(t)) {
        date_TimeResult(obj, t, rval);
        return JS_TRUE;
    }
    if (number)
        return js_NewNumberValue(cx, t, rval);
    return date_TextResult(cx, t, date_LocalText, rval);
}

/* The date-string parser. */

/* Words of dates: the afternoon marker, day names (ignored), month names
 * and zone names.  The search runs from the last entry, so a short token
 * takes the later word ("ma" is May, "ut" is UTC). */
enum {
    WORD_NONE = 0,           /* the day names */
    WORD_PM = 1,             /* the afternoon marker: 1 PM is 13:00, 12 PM noon */
    WORD_MONTH = 2,          /* WORD_MONTH + m names month m */
    WORD_AM = 14,            /* the morning marker: 12 AM is midnight */
    WORD_ZONE = 10000        /* WORD_ZONE + m: m minutes west of GMT */
};

static const struct DateWord {
    const char *word;
    int32 action;
} dateWords[] = {
    {"am", WORD_AM},             {"pm", WORD_PM},
    {"monday", WORD_NONE},       {"tuesday", WORD_NONE},
    {"wednesday", WORD_NONE},    {"thursday", WORD_NONE},
    {"friday", WORD_NONE},       {"saturday", WORD_NONE},
    {"sunday", WORD_NONE},       {"january", WORD_MONTH + 0},
    {"february", WORD_MONTH + 1}, {"march", WORD_MONTH + 2},
    {"april", WORD_MONTH + 3},   {"may", WORD_MONTH + 4},
    {"june", WORD_MONTH + 5},    {"july", WORD_MONTH + 6},
    {"august", WORD_MONTH + 7},  {"september", WORD_MONTH + 8},
    {"october", WORD_MONTH + 9}, {"november", WORD_MONTH + 10},
    {"december", WORD_MONTH + 11}, {"gmt", WORD_ZONE + 0},
    {"ut", WORD_ZONE + 0},       {"utc", WORD_ZONE + 0},
    {"est", WORD_ZONE + 300},    {"edt", WORD_ZONE + 240},
    {"cst", WORD_ZONE + 360},    {"cdt", WORD_ZONE + 300},
    {"mst", WORD_ZONE + 420},    {"mdt", WORD_ZONE + 360},
    {"pst", WORD_ZONE + 480},    {"pdt", WORD_ZONE + 420},
};

/* Whether count characters of s from start equal the word's first count
 * characters, case folded; both sides must last that long. */
static JSBool date_RegionMatches(const char *word, const jschar *s, size_t length, size_t start,
                                 size_t count)
{
    for (size_t i = 0; i < count; i++) {
        if (!word[i] || start + i >= length)
            return JS_FALSE;
        if (js_ToLower((jschar)(uint8)word[i]) != js_ToLower(s[start + i]))
            return JS_FALSE;
    }
    return JS_TRUE;
}

static JSBool date_IsDigit(int32 c)
{
    return c >= '0' && c <= '9';
}

static JSBool date_IsLetter(int32 c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

/* A field not seen yet. */
#define DATE_UNSET (-1)

/* The state of one parse: the fields seen so far and the last separator. */
typedef struct DateParse {
    int16 year, mon, mday, hour, min, sec;
    jsdouble tzoffset;     /* minutes west of GMT, when hasZone */
    JSBool hasZone;        /* a zone word or a signed zone number was read */
    JSBool zoneEast;       /* the signed zone number had a "+" */
    JSBool seenplusminus;  /* a signed zone number was read */
    int32 prevc;           /* "/", ":", "+", "-" or 0 */
} DateParse;

/* A number n ending before c: a zone, a year or one of the fields. */
static JSBool date_ParseNumber(DateParse *p, int16 n, int32 c, JSBool more)
{
    if (p->prevc == '+' || p->prevc == '-') {
        /* A zone: hours (GMT-3) below 24, else hhmm (GMT-0430). */
        p->seenplusminus = JS_TRUE;
        int16 zone = (int16)(n < 24 ? n * 60 : n % 100 + n / 100 * 60);
        if (p->prevc == '+')
            zone = (int16)-zone;
        if (p->hasZone && p->tzoffset != 0)
            return JS_FALSE;
        p->tzoffset = zone;
        p->hasZone = JS_TRUE;
        p->zoneEast = p->prevc == '+';
    } else if (n >= 70 ||
               (p->prevc == '/' && p->mon != DATE_UNSET && p->mday != DATE_UNSET &&
                p->year == DATE_UNSET)) {
        if (p->year != DATE_UNSET)
            return JS_FALSE;
        if (more && !(c <= ' ' || c == ',' || c == '/'))
            return JS_FALSE;
        p->year = (int16)(n < 100 ? n + 1900 : n);
    } else if (c == ':') {
        if (p->hour == DATE_UNSET)
            p->hour = n;
        else if (p->min == DATE_UNSET)
            p->min = n;
        else
            return JS_FALSE;
    } else if (c == '/') {
        if (p->mon == DATE_UNSET)
            p->mon = (int16)(n - 1);
        else if (p->mday == DATE_UNSET)
            p->mday = n;
        else
            return JS_FALSE;
    } else if (more && c != ',' && c != '-' && c > ' ') {
        return JS_FALSE;
    } else if (p->seenplusminus && n < 60) {
        /* Minutes of a zone (GMT-3:30) go the way of its hours; a zero hour
         * keeps the way its sign gave (GMT+0:30 is east). */
        JSBool east = p->tzoffset < 0 || (p->tzoffset == 0 && p->zoneEast);
        p->tzoffset += east ? -n : n;
    } else if (p->hour != DATE_UNSET && p->min == DATE_UNSET) {
        p->min = n;
    } else if (p->min != DATE_UNSET && p->sec == DATE_UNSET) {
        p->sec = n;
    } else if (p->mday == DATE_UNSET) {
        p->mday = n;
    } else {
        return JS_FALSE;
    }
    p->prevc = 0;
    return JS_TRUE;
}

/* The word of s from st to i (at least two characters). */
static JSBool date_ParseWord(DateParse *p, const jschar *s, size_t length, size_t st, size_t i)
{
    const DateWord *w = dateWords + sizeof dateWords / sizeof dateWords[0];
    do {
        if (w == dateWords)
            return JS_FALSE;
        --w;
    } while (!date_RegionMatches(w->word, s, length, st, i - st));
    int32 action = w->action;
    if (action == WORD_PM) {
        if (p->hour < 0 || p->hour > 12)
            return JS_FALSE;
        if (p->hour < 12)
            p->hour = (int16)(p->hour + 12);
    } else if (action == WORD_AM) {
        if (p->hour == 12)
            p->hour = 0;
    } else if (action >= WORD_MONTH && action < WORD_MONTH + 12) {
        if (p->mon != DATE_UNSET)
            return JS_FALSE;
        p->mon = (int16)(action - WORD_MONTH);
    } else if (action >= WORD_ZONE) {
        p->tzoffset = action - WORD_ZONE;
        p->hasZone = JS_TRUE;
    }
    p->prevc = 0;
    return JS_TRUE;
}

/* Scans s once from left to right; the time value (not clipped), or false
 * (and 0) when s is no date this parser knows. */
static JSBool date_parseString(const JSString *str, jsdouble *result)
{
    *result = 0;
    DateParse p = {DATE_UNSET, DATE_UNSET, DATE_UNSET, DATE_UNSET, DATE_UNSET, DATE_UNSET,
                   0, JS_FALSE, JS_FALSE, JS_FALSE, 0};
    const jschar *s = str->chars;
    size_t length = js_StringLengthToZero(str);
    size_t i = 0;
    while (i < length) {
        /* Code units from 0x8000 up are negative here: below the space. */
        int32 c = (int16)s[i++];
        if (c <= ' ' || c == ',' || c == '-') {
            if (c == '-' && i < length && date_IsDigit(s[i]))
                p.prevc = '-';
        } else if (c == '(') {
            for (int32 depth = 1; i < length;) {
                c = s[i++];
                if (c == '(') {
                    depth++;
                } else if (c == ')' && --depth == 0) {
                    break;
                }
            }
        } else if (date_IsDigit(c)) {
            /* Fields are 16-bit: a number past 32767 is no date, not some
               other one its low bits would name. */
            int32 n = c - '0';
            while (i < length && date_IsDigit(s[i])) {
                n = n * 10 + (s[i++] - '0');
                if (n > 0x7FFF)
                    return JS_FALSE;
            }
            JSBool more = i < length;
            if (more)
                c = (int16)s[i];
            if (!date_ParseNumber(&p, (int16)n, c, more))
                return JS_FALSE;
        } else if (c == '/' || c == ':' || c == '+') {
            p.prevc = c;
        } else {
            size_t st = i - 1;
            while (i < length && date_IsLetter(s[i]))
                i++;
            if (i - st <= 1 || !date_ParseWord(&p, s, length, st, i))
                return JS_FALSE;
        }
    }
    if (p.year == DATE_UNSET || p.mon == DATE_UNSET || p.mday == DATE_UNSET)
        return JS_FALSE;
    jsdouble msec = date_msecFromDate(p.year, p.mon, p.mday, p.hour < 0 ? 0 : p.hour,
                                      p.min < 0 ? 0 : p.min, p.sec < 0 ? 0 : p.sec, 0);
    JSDateMemo memo = {};
    *result = p.hasZone ? msec + p.tzoffset * msPerMinute : UTC(&memo, msec);
    return JS_TRUE;
}

/* The constructor and its statics. */

/* The time of the constructor's or Date.UTC's arguments from year on:
 * missing ones are 0, a year 0 to 99 is in the 1900s and a date below 1 is
 * 1.  A NaN or infinite argument ends the reading: *badp gets it. */
static JSBool date_msecFromArgs(JSContext *cx, uintn argc, jsval *argv,
                                jsdouble (*integral)(jsdouble), jsdouble *msecp,
                                jsdouble *badp)
{
    jsdouble fields[FIELD_COUNT] = {0, 0, 0, 0, 0, 0, 0};
    *badp = 0;
    for (uintn i = 0; i < argc && i < FIELD_COUNT; i++) {
        if (JSVAL_IS_INT(argv[i])) {
            fields[i] = JSVAL_TO_INT(argv[i]);
            continue;
        }
        jsdouble d;
        if (!js_ValueToNumber(cx, argv[i], &d))
            return JS_FALSE;
        if (!isfinite(d)) {
            *badp = d;
            return JS_TRUE;
        }
        fields[i] = integral(d);
    }
    if (fields[FIELD_YEAR] >= 0 && fields[FIELD_YEAR] <= 99)
        fields[FIELD_YEAR] += 1900;
    if (fields[FIELD_DATE] < 1)
        fields[FIELD_DATE] = 1;
    *msecp = date_msecFromFields(fields);
    return JS_TRUE;
}

static jsdouble date_Floor(jsdouble d)
{
    return floor(d);
}

static JSBool date_UTC(JSContext *cx, JSObject *, uintn argc, jsval *argv, jsval *rval)
{
    jsdouble msec, bad;
    if (!date_msecFromArgs(cx, argc, argv, date_Floor, &msec, &bad))
        return JS_FALSE;
    return js_NewNumberValue(cx, bad != 0 ? bad : TimeClip(msec), rval);
}

static JSBool date_parse(JSContext *cx, JSObject *, uintn argc, jsval *argv, jsval *rval)
{
    JSString *str = js_ValueToString(cx, argc ? argv[0] : JSVAL_VOID);
    if (!str)
        return JS_FALSE;
    jsdouble t;
    if (!date_parseString(str, &t))
        t = js_NaN;
    return js_NewNumberValue(cx, TimeClip(t), rval);
}

/* The clock in milliseconds (towards zero), not clipped. */
static jsdouble date_Now(void)
{
    return (jsdouble)(PRMJ_Now() / 1000);
}

static JSBool Date(JSContext *cx, JSObject *obj, uintn argc, jsval *argv, jsval *rval)
{
    if (!(cx->fp && cx->fp->constructing))
        return date_TextResult(cx, date_Now(), date_LocalText, rval);
    jsdouble t;
    if (argc == 0) {
        t = date_Now();
    } else if (argc == 1) {
        if (JSVAL_IS_STRING(argv[0])) {
            if (!date_parseString(JSVAL_TO_STRING(argv[0]), &t))
                t = js_NaN;
            t = TimeClip(t);
        } else {
            if (!js_ValueToNumber(cx, argv[0], &t))
                return JS_FALSE;
            t = TimeClip(t);
        }
    } else {
        jsdouble msec, bad;
        if (!date_msecFromArgs(cx, argc, argv, js_DoubleToInteger, &msec, &bad))
            return JS_FALSE;
        t = bad != 0 ? js_NaN : TimeClip(UTC(date_Memo(cx), msec));
    }
    jsdouble *dp = js_NewDouble(cx, t);
    if (!dp)
        return JS_FALSE;
    OBJ_SET_SLOT(obj, JSSLOT_PRIVATE, DOUBLE_TO_JSVAL(dp));
    return JS_TRUE;
}

static JSFunctionSpec date_methods[] = {
    {"getTime", date_getter<date_TimeValue>, 0, 0, 0},
    {"getTimezoneOffset", date_getter<date_TimezoneOffset>, 0, 0, 0},
    {"getYear", date_getter<date_Year>, 0, 0, 0},
    {"getFullYear", date_getter<date_LocalFullYear>, 0, 0, 0},
    {"getUTCFullYear", date_getter<date_FullYear>, 0, 0, 0},
    {"getMonth", date_getter<date_LocalMonth>, 0, 0, 0},
    {"getUTCMonth", date_getter<date_Month>, 0, 0, 0},
    {"getDate", date_getter<date_LocalDate>, 0, 0, 0},
    {"getUTCDate", date_getter<date_Date>, 0, 0, 0},
    {"getDay", date_getter<date_LocalDay>, 0, 0, 0},
    {"getUTCDay", date_getter<date_Day>, 0, 0, 0},
    {"getHours", date_getter<date_LocalHours>, 0, 0, 0},
    {"getUTCHours", date_getter<date_Hours>, 0, 0, 0},
    {"getMinutes", date_getter<date_LocalMinutes>, 0, 0, 0},
    {"getUTCMinutes", date_getter<date_Minutes>, 0, 0, 0},
    {"getSeconds", date_getter<date_Seconds>, 0, 0, 0},
    {"getUTCSeconds", date_getter<date_Seconds>, 0, 0, 0},
    {"getMilliseconds", date_getter<date_Milliseconds>, 0, 0, 0},
    {"getUTCMilliseconds", date_getter<date_Milliseconds>, 0, 0, 0},
    {"setTime", date_setTime, 1, 0, 0},
    {"setYear", date_setYear, 1, 0, 0},
    {"setFullYear", date_setDateFields<3, true>, 3, 0, 0},
    {"setUTCFullYear", date_setDateFields<3, false>, 3, 0, 0},
    {"setMonth", date_setDateFields<2, true>, 2, 0, 0},
    {"setUTCMonth", date_setDateFields<2, false>, 2, 0, 0},
    {"setDate", date_setDateFields<1, true>, 1, 0, 0},
    {"setUTCDate", date_setDateFields<1, false>, 1, 0, 0},
    {"setHours", date_setTimeFields<4, true>, 4, 0, 0},
    {"setUTCHours", date_setTimeFields<4, false>, 4, 0, 0},
    {"setMinutes", date_setTimeFields<3, true>, 3, 0, 0},
    {"setUTCMinutes", date_setTimeFields<3, false>, 3, 0, 0},
    {"setSeconds", date_setTimeFields<2, true>, 2, 0, 0},
    {"setUTCSeconds", date_setTimeFields<2, false>, 2, 0, 0},
    {"setMilliseconds", date_setTimeFields<1, true>, 1, 0, 0},
    {"setUTCMilliseconds", date_setTimeFields<1, false>, 1, 0, 0},
    {"toGMTString", date_format<date_GMTText>, 0, 0, 0},
    {"toUTCString", date_format<date_GMTText>, 0, 0, 0},
    {"toLocaleString", date_format<date_LocaleText>, 0, 0, 0},
    {"toSource", date_toSource, 0, 0, 0},
    {"toString", date_format<date_LocalText>, 0, 0, 0},
    {"valueOf", date_valueOf, 0, 0, 0},
    {NULL, NULL, 0, 0, 0},
};

static JSFunctionSpec date_static_methods[] = {
    {"UTC", date_UTC, 7, 0, 0},
    {"parse", date_parse, 1, 0, 0},
    {NULL, NULL, 0, 0, 0},
};

JSObject *js_InitDateClass(JSContext *cx, JSObject *obj)
{
    LocalTZA = -((jsdouble)PRMJ_LocalGMTDifference() * msPerSecond);
    JSObject *proto = JS_InitClass(cx, obj, NULL, &js_DateClass, Date, 7, NULL, date_methods,
                                   NULL, date_static_methods);
    if (!proto || !date_SetTime(cx, proto, js_NaN))
        return NULL;
    return proto;
}

/* The browser shell's exports. */

JSObject *js_NewDateObject(JSContext *cx, intn year, intn mon, intn mday, intn hour, intn min,
                           intn sec)
{
    JSObject *obj = js_NewObject(cx, &js_DateClass, NULL, NULL);
    if (!obj || !js_AddRoot(cx, &obj, "js_NewDateObject"))
        return NULL;
    JSBool ok = JS_DefineFunctions(cx, obj, date_methods) &&
                date_SetTime(cx, obj,
                             UTC(date_Memo(cx), date_msecFromDate(year, mon, mday, hour, min, sec, 0)));
    js_RemoveRoot(cx, &obj);
    return ok ? obj : NULL;
}

/* The local time of a Date object, NaN when it is invalid or no Date. */
static jsdouble date_ExportLocalTime(JSDateMemo *memo, JSObject *obj)
{
    if (OBJ_GET_CLASS(obj) != &js_DateClass)
        return js_NaN;
    return LocalTime(memo, date_GetTime(obj));
}

static intn date_ExportField(JSObject *obj, DateField field)
{
    JSDateMemo memo = {};
    jsdouble local = date_ExportLocalTime(&memo, obj);
    if (JSDOUBLE_IS_NaN(local))
        return 0;
    jsdouble fields[FIELD_COUNT];
    date_Fields(&memo, local, fields);
    return (intn)date_ToInt32(fields[field]);
}

intn js_DateGetYear(JSContext *, JSObject *obj) { return date_ExportField(obj, FIELD_YEAR); }
intn js_DateGetMonth(JSContext *, JSObject *obj) { return date_ExportField(obj, FIELD_MONTH); }
intn js_DateGetDate(JSContext *, JSObject *obj) { return date_ExportField(obj, FIELD_DATE); }
intn js_DateGetHours(JSContext *, JSObject *obj) { return date_ExportField(obj, FIELD_HOURS); }
intn js_DateGetMinutes(JSContext *, JSObject *obj) { return date_ExportField(obj, FIELD_MINUTES); }

intn js_DateGetSeconds(JSContext *, JSObject *obj)
{
    if (OBJ_GET_CLASS(obj) != &js_DateClass)
        return 0;
    jsdouble t = date_GetTime(obj);
    return JSDOUBLE_IS_NaN(t) ? 0 : (intn)SecFromTime(t);
}

/* Replaces one local field; an invalid date is left alone, except by the
 * year, which starts from the local fields of +0. */
static void date_ExportSetField(JSContext *cx, JSObject *obj, DateField field, intn value)
{
    if (OBJ_GET_CLASS(obj) != &js_DateClass)
        return;
    JSDateMemo memo = {};
    jsdouble local = LocalTime(&memo, date_GetTime(obj));
    if (JSDOUBLE_IS_NaN(local)) {
        if (field != FIELD_YEAR)
            return;
        local = 0;
    }
    jsdouble fields[FIELD_COUNT];
    date_Fields(&memo, local, fields);
    fields[field] = value;
    date_SetTime(cx, obj, UTC(&memo, date_msecFromFields(fields)));
}

void js_DateSetYear(JSContext *cx, JSObject *obj, intn year)
{
    date_ExportSetField(cx, obj, FIELD_YEAR, year);
}

void js_DateSetMonth(JSContext *cx, JSObject *obj, intn month)
{
    date_ExportSetField(cx, obj, FIELD_MONTH, month);
}

void js_DateSetDate(JSContext *cx, JSObject *obj, intn date)
{
    date_ExportSetField(cx, obj, FIELD_DATE, date);
}

void js_DateSetHours(JSContext *cx, JSObject *obj, intn hours)
{
    date_ExportSetField(cx, obj, FIELD_HOURS, hours);
}

void js_DateSetMinutes(JSContext *cx, JSObject *obj, intn minutes)
{
    date_ExportSetField(cx, obj, FIELD_MINUTES, minutes);
}

void js_DateSetSeconds(JSContext *cx, JSObject *obj, intn seconds)
{
    date_ExportSetField(cx, obj, FIELD_SECONDS, seconds);
}
