// The bridge to libwpd: the one place that speaks its C++ interface. It
// parses a WordPerfect document held in memory and reports what it finds as
// the plain document events of modules/wpdread/events.h.
#pragma once

#include <cstdint>

enum WpdParseResult {
  WPD_PARSED = 0,
  WPD_NOT_WORDPERFECT = 1,  // no document libwpd reads
  WPD_ENCRYPTED = 2,        // protected by a password
  WPD_BROKEN = 3,           // libwpd could not read it to its end
};

// Parses the size bytes at data, calling the events from wpdStart on (the
// caller calls wpdFinish). A document that is not one, or is protected,
// gives no events at all. Returns a WpdParseResult.
int wpdParse(const uint8_t *data, long size, int sourceFormat);
