// What a run of zt is to do: the record that the settings file
// (zt/ztconfig.h) and then the command line (zt/ztoptions.h) fill.
#pragma once

constexpr int ZT_MAX_OPERANDS = 256;

// How a received file is written.
constexpr int ZT_FORM_AUTO = 0;       // by its MacBinary header (text alone, else NAME.bin)
constexpr int ZT_FORM_TEXT = 1;       // the data fork only
constexpr int ZT_FORM_MACBINARY = 2;  // the whole MacBinary stream, NAME.bin

struct ZtOptions {
  const char* command;  // "ls", "get", ...; nullptr: none given
  const char* operand[ZT_MAX_OPERANDS];
  int operandCount;
  const char* port;  // the serial device
  int baudCode;      // settings.baudCode: 0 57600 ... 3 9600
  int form;          // ZT_FORM_
  int crlf, ascii, intl, newer, dryRun, quiet, recursive, longList, help, version;
  int json;                  // ls --json
  int noClobber;             // -n: never replace an existing target
  int interactive;           // -i: ask on the terminal before replacing one
  int dsrIgnored;            // the line's DSR counts as on
  char type[5], creator[5];  // put --type, --creator (Macintosh Roman), "" when not given
  int formGiven;             // --text or --macbinary on the command line
};

extern ZtOptions ztOptions;
