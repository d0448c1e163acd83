// Packed DOS dates and times as zt's listings write them.
#pragma once
#include <cstdint>
#include <string>

// "YYYY-MM-DD HH:MM:SS" (sep between date and time: " " or "T"), or "" for
// a date or time that no clock shows (month 0 or 13, 30 February, hour 24).
std::string ztStampText(uint16_t date, uint16_t time, char sep);
