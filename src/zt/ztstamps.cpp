/*
 * Unpacks a DOS date word and time word into their fields and prints them, or gives an empty
 * string when a field is out of range.
 */
#include "zt/ztstamps.h"

#include <cstdio>

std::string ztStampText(uint16_t date, uint16_t time, char sep) {
  int year = 1980 + (date >> 9), month = (date >> 5) & 15, day = date & 31;
  // Seconds are stored halved: 29 means 58.
  int hour = time >> 11, minute = (time >> 5) & 63, second = (time & 31) * 2;
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return "";
  const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > days[month - 1] || (month == 2 && day == 29 && year % 4 != 0)) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d", year, month, day, sep, hour,
                minute, second);
  return text;
}
