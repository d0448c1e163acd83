// Result codes of the partner's routines and of its status answers.
//
// Routines return 1 for success and 0 for failure and leave the reason in
// partnerStatus. The same number travels as data byte 0 of a status answer:
// the magnitude of the Macintosh File Manager result code, so that a trace
// of the line reads like one from a real Macintosh.
#ifndef PARTNER_STATUS_H
#define PARTNER_STATUS_H

enum MacStatus {
  MAC_OK = 0,
  MAC_DISK_FULL = 34,         // dskFulErr
  MAC_NO_VOLUME = 35,         // nsvErr
  MAC_IO_ERROR = 36,          // ioErr
  MAC_BAD_NAME = 37,          // bdNamErr
  MAC_NOT_OPEN = 38,          // fnOpnErr
  MAC_END_OF_FILE = 39,       // eofErr
  MAC_NOT_FOUND = 43,         // fnfErr
  MAC_WRITE_PROTECTED = 44,   // wPrErr
  MAC_FILE_LOCKED = 45,       // fLckdErr
  MAC_VOLUME_LOCKED = 46,     // vLckdErr
  MAC_BUSY = 47,              // fBsyErr: open, or a folder that is not empty
  MAC_DUPLICATE = 48,         // dupFNErr
  MAC_ALREADY_OPEN = 49,      // opWrErr
  MAC_PARAMETER = 50,         // paramErr: a malformed request or stream
  MAC_PERMISSION = 54,        // permErr
  MAC_FOLDER_NOT_FOUND = 120  // dirNFErr
};

// Reason of the last failure (a MacStatus value).
extern int partnerStatus;

// Sets partnerStatus from a host errno value and returns 0, so that a
// failing routine can end with "return failWithErrno(errno);".
int failWithErrno(int hostErrno);

// Sets partnerStatus to the given MacStatus and returns 0.
int failWith(int status);

#endif
