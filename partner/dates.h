// Dates and times of the partner: host time stamps, the packed DOS words that
// travel in item records, and the Macintosh seconds of MacBinary headers.
#ifndef PARTNER_DATES_H
#define PARTNER_DATES_H

#include <cstdint>
#include <ctime>

// Packs a host time (local time) into DOS date and time words. Times before
// 1980-01-01 00:00 become that moment, times after 2107 its last second.
void packDosStamp(time_t when, uint16_t* date, uint16_t* time);

// Unpacks DOS date and time words (local time) into a host time. Returns 0
// when the date is 0 or a field is out of range (month 0, day 32, hour 24 ...).
int unpackDosStamp(uint16_t date, uint16_t time, time_t* when);

// Macintosh time: seconds since 1904-01-01 00:00 local time, 32 bits
// unsigned (good to 2040). Host times outside that range are clamped.
uint32_t macSecondsOf(time_t when);
time_t hostTimeOfMacSeconds(uint32_t seconds);

#endif
