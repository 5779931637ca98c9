// mpattr.cpp: the page element's attributes of a movie instance (see
// mpattr.h).
#include "mpattr.h"

#include <strings.h>

#include <cmath>
#include <cstring>

namespace {

// Host interface versions above this keep a download through the cache
// when the page asks for it.
constexpr WORD kFirstCacheHost = 8;
constexpr INT16 kLoudest = 256;
constexpr INT16 kAutoplayPercent = 10;
// Slot 0 of the hotspot arrays is not filled from the page, which lets 0 mean "no valid number" in
// hotspotNumber.
constexpr int kLastHotspot = MovieLinks::kHotspots - 1;
constexpr char kHotspot[] = "hotspot";
constexpr char kHotspotTarget[] = "HSTarget";

// A null value equals no word, so callers may pass a missing value without testing it first.
bool same(const char *value, const char *wanted) { return value != nullptr && strcasecmp(value, wanted) == 0; }

bool startsWith(const char *name, const char *prefix) { return strncasecmp(name, prefix, std::strlen(prefix)) == 0; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from `at` into a 32-bit value that wraps.
DWORD digits(const char *&at) {
  DWORD value = 0;
  // Unsigned arithmetic makes the wrap well defined: "4294967297" gives 1. The caller's pointer is
  // left on the first character that is not a digit.
  for (; isDigit(*at); ++at) value = value * 10 + DWORD(*at - '0');
  return value;
}

// The hotspot number after a name's prefix, or 0 when it is none of 1..255.
int hotspotNumber(const char *afterPrefix) {
  const LONG n = mp_DecimalValue(afterPrefix);
  return n >= 1 && n <= kLastHotspot ? int(n) : 0;
}

// A missing value, or one that is neither a known word nor starts with a digit or a point, leaves
// the view's scale settings as they were.
void readScale(MovieView &view, const char *value) {
  if (value == nullptr) return;
  if (same(value, "tofit")) {
    view.SetScaleToRect(1);
    view.scaleMode = 0;
  } else if (same(value, "aspect")) {
    view.SetScaleToRect(1);
    view.scaleMode = 1;
  } else if (*value == '.' || isDigit(*value)) {
    view.SetScaleToRect(1);
    view.scaleFactor = mp_DecimalValue(value);
    view.scaleMode = 2;
  }
}

// The set that applies whether or not a value was given.
void readAnyValue(MovieInstanceData &d, const char *name, const char *value, WORD hostVersion) {
  MovieView &view = *d.view;
  if (strcasecmp(name, "HREF") == 0 && value != nullptr) {
    d.links->href = value;
  } else if (strcasecmp(name, "volume") == 0 && value != nullptr) {
    const LONG v = mp_DecimalValue(value);
    // Clamped before narrowing to 16 bits: "300" becomes 256 and "-5" becomes 0.
    view.volume = INT16(v < 0 ? 0 : v > kLoudest ? kLoudest : v);
  } else if (startsWith(name, kHotspot)) {
    // A hotspot named without a value stores one blank, so its entry is not empty. Numbers outside
    // the range, such as "hotspot0" or "hotspot256", are dropped.
    if (const int n = hotspotNumber(name + std::strlen(kHotspot))) d.links->hotspots[size_t(n)] = value != nullptr ? value : " ";
  } else if (strcasecmp(name, "scale") == 0) {
    readScale(view, value);
  } else if (strcasecmp(name, "CACHE") == 0) {
    // Only the word "false" declines; CACHE with no value counts as a yes. The host must still be
    // newer than the limit, so version 0.9 (9) passes and 0.8 (8) does not.
    d.cacheWanted = INT16(!same(value, "false") && hostVersion > kFirstCacheHost);
  }
}

// The set that applies only to a value given.
void readGivenValue(MovieInstanceData &d, const char *name, const char *value) {
  MovieView &view = *d.view;
  if (strcasecmp(name, "WIDTH") == 0) {
    view.width = mp_DecimalValue(value);
  } else if (strcasecmp(name, "HEIGHT") == 0) {
    view.height = mp_DecimalValue(value);
  } else if (strcasecmp(name, "hidden") == 0) {
    view.SetControllerVisible(0);
  } else if (strcasecmp(name, "autostart") == 0 || strcasecmp(name, "autoplay") == 0) {
    view.SetAutoplay(same(value, "true") ? kAutoplayPercent : 0);
  } else if (strcasecmp(name, "loop") == 0) {
    if (same(value, "palindrome")) view.SetPalindrome(1);
    // "palindrome" counts as looping too, so it sets both switches; a value other than these two
    // words turns looping off.
    view.SetLooping(INT16(same(value, "true") || same(value, "palindrome")));
  } else if (strcasecmp(name, "controller") == 0) {
    // Anything but "false" shows the controller, whereas playeveryframe below needs exactly
    // "true". The hidden attribute sets the same switch, so whichever comes later on the page
    // wins.
    view.SetControllerVisible(INT16(!same(value, "false")));
  } else if (strcasecmp(name, "playeveryframe") == 0) {
    view.SetPlayEveryFrame(INT16(same(value, "true")));
  } else if (strcasecmp(name, "correction") == 0) {
    // An unknown word changes nothing, so an earlier correction stays in force.
    if (same(value, "none")) view.SetCorrection(0);
    else if (same(value, "partial")) view.SetCorrection(1);
    else if (same(value, "full")) view.SetCorrection(2);
  } else if (strcasecmp(name, "pan") == 0) {
    view.SetPan(mp_ParseFixedAngle(value));
  } else if (strcasecmp(name, "tilt") == 0) {
    view.SetTilt(mp_ParseFixedAngle(value));
  } else if (strcasecmp(name, "fov") == 0) {
    view.SetFieldOfView(mp_ParseFixedAngle(value));
  } else if (strcasecmp(name, "node") == 0) {
    view.SetNode(mp_DecimalValue(value));
  } else if (strcasecmp(name, "target") == 0) {
    d.links->target = value;
  } else if (startsWith(name, kHotspotTarget)) {
    const char *number = name + std::strlen(kHotspotTarget);
    // The number must follow the prefix directly: mp_DecimalValue would otherwise skip blanks and
    // accept a sign. An empty value keeps a target set earlier.
    if (!isDigit(*number) || *value == '\0') return;
    if (const int n = hotspotNumber(number)) d.links->hotspotTargets[size_t(n)] = value;
  }
}

}  // namespace

LONG mp_DecimalValue(const char *text) {
  if (text == nullptr) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  const DWORD magnitude = digits(text);
  // Negating as unsigned avoids signed overflow, so "-2147483648" comes out exactly.
  return LONG(negative ? 0u - magnitude : magnitude);
}

LONG mp_ParseFixedAngle(const char *text) {
  if (text == nullptr) return 0;
  const char *dot = std::strchr(text, '.');
  // The shift is done unsigned because shifting a negative value is not portable; "-2" gives
  // -131072.
  if (dot == nullptr) return LONG(DWORD(mp_DecimalValue(text)) << 16);
  // The sign is set aside and applied to the finished sum. Taken from the whole part alone it
  // would be lost for "-0.5", whose whole part is 0.
  const bool negative = *text == '-';
  const DWORD whole = DWORD(mp_DecimalValue(negative ? text + 1 : text));
  // The fraction's digits, as many as a 32-bit value holds.
  DWORD fraction = 0;
  int count = 0;
  for (const char *at = dot + 1; isDigit(*at); ++at) {
    const DWORD digit = DWORD(*at - '0');
    // Tests whether the next step would pass 32 bits before taking it: after 429496729 a 5 still
    // fits, but a 6 ends the reading.
    if (fraction > (0xFFFFFFFFu - digit) / 10) break;
    fraction = fraction * 10 + digit;
    // The count preserves leading zeros: "1.05" and "1.5" both collect 5, but with counts of 2 and
    // 1.
    ++count;
  }
  // Scales to 65536ths and rounds to nearest: ".25" is 25 with count 2, giving 16384. A fraction
  // such as ".999999" rounds up to 65536, which the addition below carries into the whole part.
  const DWORD part = DWORD(std::trunc(double(fraction) * std::pow(0.1, count) * 65536.0 + 0.5));
  const DWORD value = (whole << 16) + part;
  return LONG(negative ? 0u - value : value);
}

void mp_ReadPageAttributes(MovieInstanceData &data, int16_t count, char **names, char **values, WORD hostVersion) {
  for (int16_t i = 0; i < count; ++i) {
    // Either array may be null: without names nothing is read, and without values only the first
    // set applies.
    const char *name = names != nullptr ? names[i] : nullptr;
    const char *value = values != nullptr ? values[i] : nullptr;
    if (name == nullptr) continue;
    readAnyValue(data, name, value, hostVersion);
    if (value != nullptr) readGivenValue(data, name, value);
  }
}
