// The request log (--log FILE): one line per request served, written as it
// is answered, so that a test can see which requests a client sent.
//
//   CODE ARG OUTCOME [DETAIL]
//
// CODE is the request code in two hexadecimal digits ("08", "0A"); ARG the
// sub-function of 00, the mode of 01, the byte count of 03 and 04, "eject"
// for a 05 that ejects a volume, else "-";
// OUTCOME "ok", "none" (a select or list request that found nothing), "end"
// (a read at the end of the file) or "err=N" (N the status, status.h);
// DETAIL the name or path concerned, in UTF-8. A request the partner
// answers again because the PC repeated it is not logged again. Lines that
// begin with "#" are notes: start, faults injected, frames rejected.
#ifndef PARTNER_LOG_H
#define PARTNER_LOG_H

#include <cstdint>

// Opens (truncating) the log file. Returns 0 when it cannot be created.
int openLog(const char* path);
void closeLog();

// Writes one request line; detail may be null. Does nothing without a log.
void logRequest(int code, const char* arg, const char* outcome, const uint8_t* macDetail,
                int detailLength);

// Writes a note line ("# " + text).
void logNote(const char* text);

#endif
