// mjcal.cpp: the extended-range calendar of the MJ_PR_ and PRMJ_ families.
#include "mjcal.h"

#include "win16/clock.h"

#include "basert16/prhost.h"
#include "basert16/prprf.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

const char *const mjcal_weekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
const char *const mjcal_monthNames[12] = {"January", "February", "March",     "April",
                                          "May",     "June",     "July",      "August",
                                          "September", "October", "November", "December"};

namespace {

constexpr int64 kUsPerSec = 1000000;
constexpr int64 kSecPerDay = 86400;
constexpr int32 kFirstStdYear = 1970;  // the C library's range, first year
constexpr int32 kLastStdYear = 2037;   // ... and last
// DSTOffset asks the C library about no moment after 31 December 2037
// 08:00:00 GMT.
constexpr int64 kLastDSTSecond = 2145859200;

constexpr int64 floorDiv(int64 a, int64 b) { return a / b - (a % b < 0 ? 1 : 0); }
constexpr int64 floorMod(int64 a, int64 b) { return a - floorDiv(a, b) * b; }
// The same in 32 bits, which this target divides in one instruction instead
// of a library call: the daylight-saving answer works on seconds clamped to
// the C library's range, which 32 bits hold with room for any zone's offset.
constexpr int32 floorDiv32(int32 a, int32 b) { return a / b - (a % b < 0 ? 1 : 0); }
constexpr int32 floorMod32(int32 a, int32 b) { return a - floorDiv32(a, b) * b; }
constexpr int32 kSecPerDay32 = 86400;
static_assert(2145859200 + 2 * kSecPerDay32 < 2147483647, "clamped seconds and an offset fit");

// The own calendar's rule: year 0 is a common year.
constexpr bool ownLeap(int64 year) { return year != 0 && mjcal_IsGregorianLeap(year); }

// Leap years among the years 1 to n (n >= 0) by the Gregorian rule; by
// symmetry also among the years -n to -1.
constexpr int64 leapsThrough(int64 n) { return n / 4 - n / 100 + n / 400; }

// Days from 1 January of year 0 to 1 January of `year`.
constexpr int64 daysBeforeYear(int64 year) {
  if (year > 0) return 365 * year + leapsThrough(year - 1);
  int64 back = -year;
  return -(365 * back + leapsThrough(back));
}
static_assert(daysBeforeYear(1970) == 719527, "1 January 1970 is day 719527");
static_assert(daysBeforeYear(1) == 365 && daysBeforeYear(-4) == -1461);

// The year holding day `day` (counted from 1 January of year 0).
int64 yearOfDay(int64 day) {
  int64 year = floorDiv(day * 400, 146097);  // within a year or two
  while (daysBeforeYear(year) > day) --year;
  while (daysBeforeYear(year + 1) <= day) ++year;
  return year;
}

// Seconds of `time` on the local standard clock counted from year 0.
int64 localStandardSeconds(int64 seconds) {
  return mjcal_Add(seconds, mjcal_ToExtendedTime(0) / kUsPerSec);
}

// The calendar explode: the fields of `seconds` on the local standard clock
// by the own calendar.  tm_yday counts from 1; tm_usec is 0 and tm_isdst is
// not written.  Returns the full year, which tm_year holds only modulo 2^16.
int64 calendarExplode(int64 seconds, PRExplodedTime *rec) {
  int64 r = localStandardSeconds(seconds);
  int64 day = floorDiv(r, kSecPerDay);
  int64 rest = r - day * kSecPerDay;
  int64 year = yearOfDay(day);
  int64 d = day - daysBeforeYear(year);  // day of the year from 0
  const int8 *lengths = mjcal_monthDays[ownLeap(year) ? 1 : 0];
  int month = 0, start = 0;
  while (d >= lengths[month]) {
    start += lengths[month];
    d -= lengths[month];
    ++month;
  }
  rec->tm_mday = static_cast<int8>(d + 1);
  rec->tm_wday = static_cast<int8>(floorMod(day, 7));  // day 719527 is a Thursday
  rec->tm_yday = static_cast<int16>(start + d + 1);
  rec->tm_hour = static_cast<int8>(rest / 3600);
  rec->tm_min = static_cast<int8>(rest % 3600 / 60);
  rec->tm_sec = static_cast<int8>(rest % 60);
  rec->tm_year = static_cast<int16>(year);
  rec->tm_month = static_cast<int8>(month);
  rec->tm_usec = 0;
  return year;
}

// The own calendar's inverse: seconds from year 0 of a record's fields.  A
// month outside 0 to 11 carries whole years; the other fields may be out of
// range and simply add up.
int64 calendarSeconds(const PRExplodedTime *rec) {
  int64 year = rec->tm_year + floorDiv(rec->tm_month, 12);
  int64 month = floorMod(rec->tm_month, 12);
  const int8 *lengths = mjcal_monthDays[ownLeap(year) ? 1 : 0];
  int64 days = daysBeforeYear(year) + rec->tm_mday - 1;
  for (int64 m = 0; m < month; ++m) days += lengths[m];
  return days * kSecPerDay + rec->tm_hour * 3600 + rec->tm_min * 60 + rec->tm_sec;
}

bool inStdRange(int64 year) { return year >= kFirstStdYear && year <= kLastStdYear; }

// The zone the C library was last set up for.  tzset, localtime and mktime
// look at the zone file again on every call when "TZ" is unset (the usual
// case), one system call each; so the C library is set up once per value of
// "TZ" (compared as text, which costs no system call), D is computed then,
// and local times come from localtime_r, which takes the zone as set up.
struct ZoneCache {
  bool valid;         // set up at least once
  bool unset;         // ... with "TZ" unset
  char tz[256];       // ... else with this value (a longer one is never cached)
  int32 difference;   // D of that zone
  uint32 generation;  // counts the set-ups, so answers kept for one zone expire
};
ZoneCache zoneCache;

int32 computeDifference() {
  tm jan2{};
  jan2.tm_mday = 2;
  jan2.tm_year = 70;
  jan2.tm_isdst = 0;
  return static_cast<int32>(mktime(&jan2) - kSecPerDay);
}

bool zoneUnchanged(const char *tz) {
  if (!zoneCache.valid) return false;
  if (!tz) return zoneCache.unset;
  return !zoneCache.unset && strlen(tz) < sizeof zoneCache.tz && strcmp(tz, zoneCache.tz) == 0;
}

// Where getenv found "TZ" last (or, while it is unset, the environment's
// end): while the environment array and that entry are the same and the
// text still reads the same, "TZ" has not changed, and the environment need
// not be searched again.  setenv, putenv and unsetenv all replace or move
// an entry or the array.
struct ZoneEntry {
  char **environment;
  size_t index;
  const char *entry;
};
ZoneEntry zoneEntry;

bool zoneEntryUnchanged() {
  if (!zoneCache.valid || environ == nullptr || environ != zoneEntry.environment) return false;
  const char *entry = environ[zoneEntry.index];
  if (entry != zoneEntry.entry) return false;
  return entry == nullptr || strcmp(entry + 3, zoneCache.tz) == 0;
}

void rememberZoneEntry(const char *tz) {
  zoneEntry = {environ, 0, nullptr};
  if (environ == nullptr) return;
  size_t i = 0;
  while (environ[i] != nullptr && !(tz && environ[i] + 3 == tz)) ++i;
  zoneEntry.index = i;
  zoneEntry.entry = environ[i];
}

// The C library set up for the current "TZ"; the answer is its D.
int32 currentZoneDifference() {
  if (zoneEntryUnchanged()) return zoneCache.difference;
  const char *tz = getenv("TZ");
  if (!zoneUnchanged(tz)) {
    tzset();
    zoneCache.valid = true;
    zoneCache.unset = tz == nullptr;
    zoneCache.tz[0] = 0;
    if (tz && strlen(tz) < sizeof zoneCache.tz) strcpy(zoneCache.tz, tz);
    zoneCache.difference = computeDifference();
    ++zoneCache.generation;
  }
  rememberZoneEntry(tz);
  return zoneCache.difference;
}

// The last daylight-saving answer: the getters of one date ask about one
// moment again and again.
struct DSTAnswer {
  bool valid;
  uint32 generation;  // of the zone it was found in
  int64 time;         // the moment asked about, in microseconds
  int64 offset;       // microseconds
};
DSTAnswer lastDSTAnswer;

// Whether the broken-down time is plain arithmetic on `s` and its offset
// from GMT (not so in a zone that counts leap seconds).
bool tmFollowsOffset(int64 s, const tm &local) {
  int64 clock = floorMod(s + local.tm_gmtoff, kSecPerDay);
  return local.tm_hour == clock / 3600 && local.tm_min == clock % 3600 / 60 &&
         local.tm_sec == clock % 60;
}

// GMT days on which the C library gave one offset at the first and the last
// second, and broken-down times that follow it: on such a day every answer
// follows from the offset by arithmetic instead of a localtime_r call (no
// zone changes its offset and back within a day).  Dates handled together
// fall on few days, so a small two-way table holds them, the day used last
// first in its set.
struct DSTDay {
  uint32 generation;  // of the zone it was found in; 0 for none
  int32 day;          // GMT days since 1970
  bool uniform;       // one offset all day, so `gmtoff` stands for the C library
  int32 gmtoff;
};
constexpr size_t kDSTDaySets = 2048;
DSTDay dstDays[kDSTDaySets][2];

DSTDay findDSTDay(int32 day) {
  tm first, last;
  time_t a = static_cast<time_t>(day * kSecPerDay), b = a + kSecPerDay - 1;
  bool known = localtime_r(&a, &first) && localtime_r(&b, &last);
  bool uniform = known && first.tm_gmtoff == last.tm_gmtoff && tmFollowsOffset(a, first) &&
                 tmFollowsOffset(b, last);
  return {zoneCache.generation, day, uniform, uniform ? static_cast<int32>(first.tm_gmtoff) : 0};
}

const DSTDay &dstDayOf(int32 s) {
  int32 day = floorDiv32(s, kSecPerDay32);
  DSTDay *set = dstDays[static_cast<uint32>(day) % kDSTDaySets];
  auto holds = [day](const DSTDay &e) { return e.generation == zoneCache.generation && e.day == day; };
  if (holds(set[0])) return set[0];
  DSTDay found = holds(set[1]) ? set[1] : findDSTDay(day);
  set[1] = set[0];
  set[0] = found;
  return set[0];
}

// The local clock's hours and minutes at `s`: from the day's offset where it
// holds all day, else from the C library.
bool localClock(int32 s, int32 *hour, int32 *minute) {
  const DSTDay &day = dstDayOf(s);
  if (day.uniform) {
    int32 clock = floorMod32(s + day.gmtoff, kSecPerDay32);
    *hour = clock / 3600;
    *minute = clock % 3600 / 60;
    return true;
  }
  tm local;
  time_t t = static_cast<time_t>(s);
  if (!localtime_r(&t, &local)) return false;
  *hour = local.tm_hour;
  *minute = local.tm_min;
  return true;
}

}  // namespace

void mjcal_ToTm(const PRExplodedTime *rec, struct tm *out) {
  *out = tm{};
  out->tm_sec = rec->tm_sec;
  out->tm_min = rec->tm_min;
  out->tm_hour = rec->tm_hour;
  out->tm_mday = rec->tm_mday;
  out->tm_mon = rec->tm_month;
  out->tm_year = rec->tm_year - 1900;
  out->tm_wday = rec->tm_wday;
  out->tm_yday = rec->tm_yday;
  out->tm_isdst = rec->tm_isdst;
}

void mjcal_FromTm(const struct tm *tm, PRExplodedTime *rec) {
  rec->tm_sec = static_cast<int8>(tm->tm_sec);
  rec->tm_min = static_cast<int8>(tm->tm_min);
  rec->tm_hour = static_cast<int8>(tm->tm_hour);
  rec->tm_mday = static_cast<int8>(tm->tm_mday);
  rec->tm_month = static_cast<int8>(tm->tm_mon);
  rec->tm_year = static_cast<int16>(tm->tm_year + 1900);
  rec->tm_wday = static_cast<int8>(tm->tm_wday);
  rec->tm_yday = static_cast<int16>(tm->tm_yday);
  rec->tm_isdst = static_cast<int8>(tm->tm_isdst);
}

bool mjcal_StdLocalTime(int64 seconds, struct tm *out) {
  currentZoneDifference();  // "TZ" may have changed since the last call
  time_t t = static_cast<time_t>(seconds);
  return localtime_r(&t, out) != nullptr;
}

void mjcal_ReadClock(int64 *seconds, int32 *millis) {
  // What ftime gives: the machine's wall clock cut to whole milliseconds.
  // It is the same clock the window timers and the scheduler read, so a test
  // that drives the clock drives every time source at once.
  int64 micros = w16_ClockMicros();
  int64 ms = micros / 1000 - (micros % 1000 < 0 ? 1 : 0);
  *seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
  *millis = static_cast<int32>(ms - *seconds * 1000);
}

int32 mjcal_LocalGMTDifference(void) { return currentZoneDifference(); }

uint32 mjcal_ZoneSetups(void) {
  currentZoneDifference();
  return zoneCache.generation;
}

void mjcal_SetDST(PRExplodedTime *rec) {
  if (rec->tm_isdst >= 0) return;
  if (!inStdRange(rec->tm_year)) {
    rec->tm_isdst = 0;
    return;
  }
  tm b;
  mjcal_ToTm(rec, &b);
  b.tm_isdst = -1;
  mktime(&b);
  rec->tm_isdst = static_cast<int8>(b.tm_isdst > 0 ? 1 : 0);
}

int32 mjcal_ToBaseTime(int64 extended) {
  if (extended < MJCAL_G1970 || extended > MJCAL_G2037) return -1;
  return static_cast<int32>(static_cast<uint32>(extended - MJCAL_G1970));
}

int64 mjcal_ToExtendedTime(int32 base) {
  return MJCAL_G1970 + base - static_cast<int64>(mjcal_LocalGMTDifference()) * kUsPerSec;
}

int64 mjcal_Now(void) {
  int64 seconds;
  int32 millis;
  mjcal_ReadClock(&seconds, &millis);
  return static_cast<int64>(static_cast<uint32>(seconds)) * kUsPerSec + millis * 1000LL;
}

int64 mjcal_DSTOffset(int64 time) {
  int32 difference = currentZoneDifference();
  DSTAnswer &last = lastDSTAnswer;
  if (last.valid && last.time == time && last.generation == zoneCache.generation)
    return last.offset;
  int64 whole = time / kUsPerSec;
  int32 s = whole > kLastDSTSecond ? static_cast<int32>(kLastDSTSecond)
            : whole < 0            ? kSecPerDay32
                                   : static_cast<int32>(whole);
  // The own calendar's local standard clock: its days begin D seconds after
  // each GMT midnight (1 January 1970 is a whole day from year 0).
  int32 standard = floorMod32(s - difference, kSecPerDay32);
  int32 hour, minute;
  if (!localClock(s, &hour, &minute)) return 0;
  int32 o = (hour - standard / 3600) * 3600 + (minute - standard % 3600 / 60) * 60;
  if (o < 0) o += kSecPerDay32;
  last = {true, zoneCache.generation, time, o * kUsPerSec};
  return last.offset;
}

int64 mjcal_ToGMT(MjcalFamily family, int64 local) {
  int64 gmt = mjcal_Add(local, static_cast<int64>(mjcal_LocalGMTDifference()) * kUsPerSec);
  if (family == MJCAL_ENGINE) gmt = mjcal_Add(gmt, -mjcal_DSTOffset(local));
  return gmt;
}

int64 mjcal_ToLocal(int64 gmt) {
  int64 local = mjcal_Add(gmt, -static_cast<int64>(mjcal_LocalGMTDifference()) * kUsPerSec);
  return mjcal_Add(local, mjcal_DSTOffset(gmt));
}

void mjcal_ExplodeTime(MjcalFamily family, PRExplodedTime *rec, int64 time) {
  // The engine floors, so tm_usec is 0 to 999999; the runtime truncates, so a
  // negative time gives a negative tm_usec and the seconds rounded up.
  int64 s = family == MJCAL_ENGINE ? floorDiv(time, kUsPerSec) : time / kUsPerSec;
  int64 u = time - s * kUsPerSec;
  mjcal_LocalTime(s, rec);
  rec->tm_usec = static_cast<int32>(u);
}

int64 mjcal_ComputeTime(MjcalFamily family, PRExplodedTime *rec) {
  // tm_usec is added sign-extended: a negative one (from the runtime's
  // truncating explode) must come back as itself, not as 2^32 - |u|.
  int64 seconds = mjcal_MkTime(family, rec);
  return mjcal_Add(mjcal_Mul(seconds, kUsPerSec), rec->tm_usec);
}

int64 mjcal_MkTime(MjcalFamily family, PRExplodedTime *rec) {
  if (inStdRange(rec->tm_year)) {
    tm b;
    mjcal_ToTm(rec, &b);
    int64 r = mktime(&b);
    // The runtime lets the C library decide alone; the engine takes the own
    // calendar when the C library fails or answers a time before 1970.
    if (family == MJCAL_RUNTIME || r >= 0) {
      mjcal_FromTm(&b, rec);
      return r;
    }
  }
  if (rec->tm_isdst < 0) rec->tm_isdst = 0;
  return calendarSeconds(rec) - mjcal_ToExtendedTime(0) / kUsPerSec;
}

void mjcal_LocalTime(int64 seconds, PRExplodedTime *rec) {
  int64 year = calendarExplode(seconds, rec);
  tm local;
  if (!inStdRange(year) || !mjcal_StdLocalTime(seconds, &local)) {
    rec->tm_isdst = 0;
    return;
  }
  // Every field comes from the C library, the year too: near New Year the
  // local clock in daylight saving is already in the next year while the
  // standard clock is not.
  mjcal_FromTm(&local, rec);
  rec->tm_usec = 0;
}

void mjcal_GMTime(MjcalFamily family, int64 seconds, PRExplodedTime *rec) {
  calendarExplode(mjcal_ToGMT(family, mjcal_Mul(seconds, kUsPerSec)) / kUsPerSec, rec);
}

intn mjcal_FormatTime(char *buf, intn buflen, const char *fmt, const PRExplodedTime *rec) {
  if (buflen < 1) return 0;
  tm b;
  mjcal_ToTm(rec, &b);
  return static_cast<intn>(rt_strftime(buf, static_cast<size_t>(buflen), fmt, &b));
}

namespace {

// The scratch buffer of one conversion of the US-English formatter.
constexpr uintn kScratch = 40;

// The week of the year as the C library counts it: the days before the
// first `firstDay` (0 Sunday, 1 Monday) of the year are week 0.
int32 weekOfYear(const PRExplodedTime *rec, int32 firstDay) {
  int32 intoWeek = rec->tm_wday - firstDay;
  if (intoWeek < 0) intoWeek += 7;
  return (rec->tm_yday - intoWeek + 7) / 7;
}

// A name from a table, or "?" for an index the table does not have.
const char *nameOf(const char *const *table, int32 count, int32 index, bool abbreviated,
                   char *scratch) {
  if (index < 0 || index >= count) return "?";
  if (!abbreviated) return table[index];
  memcpy(scratch, table[index], 3);
  scratch[3] = 0;
  return scratch;
}

const char *number(char *scratch, const char *format, int32 value) {
  PR_snprintf(scratch, kScratch, format, static_cast<intn>(value));
  return scratch;
}

const char *nested(char *scratch, const char *format, const PRExplodedTime *rec) {
  mjcal_FormatUSEnglish(scratch, kScratch, format, rec);
  return scratch;
}

// The text of one conversion, made in `scratch` unless it is a constant.
const char *conversion(char letter, const PRExplodedTime *rec, char *scratch) {
  switch (letter) {
    case '%': return "%";
    case 'a': return nameOf(mjcal_weekdayNames, 7, rec->tm_wday, true, scratch);
    case 'A': return nameOf(mjcal_weekdayNames, 7, rec->tm_wday, false, scratch);
    case 'b': return nameOf(mjcal_monthNames, 12, rec->tm_month, true, scratch);
    case 'B': return nameOf(mjcal_monthNames, 12, rec->tm_month, false, scratch);
    case 'c': return nested(scratch, "%a %b %d %H:%M:%S %Y", rec);
    case 'd': return number(scratch, "%.2d", rec->tm_mday);
    case 'H': return number(scratch, "%.2d", rec->tm_hour);
    case 'I': return number(scratch, "%.2d", rec->tm_hour % 12 == 0 ? 12 : rec->tm_hour % 12);
    case 'j': return number(scratch, "%.3d", rec->tm_yday + 1);
    case 'm': return number(scratch, "%.2d", rec->tm_month + 1);
    case 'M': return number(scratch, "%.2d", rec->tm_min);
    case 'p': return rec->tm_hour < 12 ? "AM" : "PM";
    case 'S': return number(scratch, "%.2d", rec->tm_sec);
    case 'U': return number(scratch, "%.2d", weekOfYear(rec, 0));
    case 'w': return number(scratch, "%d", rec->tm_wday);
    case 'W': return number(scratch, "%.2d", weekOfYear(rec, 1));
    case 'x': return nested(scratch, "%m/%d/%y", rec);
    case 'X': return nested(scratch, "%H:%M:%S", rec);
    case 'y': return number(scratch, "%.2d", rec->tm_year % 100);
    case 'Y': return number(scratch, "%.4d", rec->tm_year);
    case 'Z':
      if (mjcal_FormatTime(scratch, kScratch, "%Z", rec) == 0) scratch[0] = 0;
      return scratch;
    default:
      scratch[0] = '%';
      scratch[1] = letter;
      scratch[2] = 0;
      return scratch;
  }
}

}  // namespace

uintn mjcal_FormatUSEnglish(char *buf, uintn buflen, const char *fmt, const PRExplodedTime *rec) {
  if (buflen == 0) return 0;  // not even room for the terminator
  uintn used = 0;
  for (const char *p = fmt; *p != 0; ++p) {
    char scratch[kScratch];
    const char *text = p;
    size_t length = 1;
    if (*p == '%' && p[1] != 0) {  // a lone % at the end stands for itself
      text = conversion(*++p, rec, scratch);
      length = strlen(text);
    }
    if (length > static_cast<size_t>(buflen - used)) {
      buf[used < buflen ? used : buflen - 1] = 0;
      return 0;
    }
    memcpy(buf + used, text, length);
    used = static_cast<uintn>(used + length);
  }
  if (used < buflen) {
    buf[used] = 0;
    return used;
  }
  buf[buflen - 1] = 0;
  return 0;
}
