/*
 * Converts host times to and from two local-time forms: packed DOS words and a 32-bit count of
 * seconds from 1904. Packing takes the wall-clock fields or the zone offset from localtime_r; both
 * ways back split the value into civil fields and meet in localTime, where mktime applies the
 * zone. No state is kept between calls.
 */
#include "partner/dates.h"

namespace {

// Seconds east of UTC of the local zone at the given host time.
long localOffset(time_t when) {
  struct tm local;
  if (!localtime_r(&when, &local)) return 0;
  return local.tm_gmtoff;
}

time_t localTime(int year, int month, int day, int hour, int minute, int second) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // -1 leaves it to mktime whether daylight saving applied on that date.
  t.tm_isdst = -1;
  return mktime(&t);
}

// 1904-01-01 to 1970-01-01 in seconds.
const int64_t MAC_EPOCH_OFFSET = 2082844800;

}  // namespace

void packDosStamp(time_t when, uint16_t* date, uint16_t* time) {
  struct tm t;
  if (!localtime_r(&when, &t) || t.tm_year < 80) {
    *date = (1 << 5) | 1;
    *time = 0;
    return;
  }
  // tm_year counts from 1900, so 207 is 2107, the last year seven bits from 1980 can hold.
  if (t.tm_year > 207) {
    *date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    *time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    return;
  }
  *date = static_cast<uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  *time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

int unpackDosStamp(uint16_t date, uint16_t time, time_t* when) {
  const int year = 1980 + (date >> 9), month = (date >> 5) & 15, day = date & 31;
  // Seconds are stored halved: field values 30 and 31 give 60 and 62 and are refused below.
  const int hour = time >> 11, minute = (time >> 5) & 63, second = (time & 31) * 2;
  if (date == 0 || month < 1 || month > 12 || day < 1) return 0;
  if (day > 31 || hour > 23 || minute > 59 || second > 59) return 0;
  const time_t t = localTime(year, month, day, hour, minute, second);
  if (t == static_cast<time_t>(-1)) return 0;
  *when = t;
  return 1;
}

uint32_t macSecondsOf(time_t when) {
  const int64_t s = static_cast<int64_t>(when) + localOffset(when) + MAC_EPOCH_OFFSET;
  if (s < 0) return 0;
  if (s > 0xFFFFFFFFLL) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(s);
}

time_t hostTimeOfMacSeconds(uint32_t seconds) {
  // The seconds count local wall-clock time; split them into a civil date
  // and let mktime apply the zone and daylight saving of that date.
  const int64_t unixLocal = static_cast<int64_t>(seconds) - MAC_EPOCH_OFFSET;
  int64_t days = unixLocal / 86400;
  int64_t rest = unixLocal % 86400;
  // Division truncates toward zero, so -1 gives day 0 and rest -1; this makes it day -1, second
  // 86399.
  if (rest < 0) {
    rest += 86400;
    days -= 1;
  }
  // Civil date from a day count since 1970-01-01 (proleptic Gregorian).
  const int64_t z = days + 719468;
  // Years here begin in March, which puts the leap day last, and the calendar repeats every 146097
  // days. For seconds 0, z is 695361, giving era 4, yoe 303, doy 306 and so 1904-01-01.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
  return localTime(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d),
                   static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                   static_cast<int>(rest % 60));
}
