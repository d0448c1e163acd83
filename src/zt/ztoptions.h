// The command line of zt: the command, its operands and the options, which
// mean what the copy options of ztmac mean. Also the help texts.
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
  int crlf, ascii, intl, newer, verify, dryRun, quiet, recursive, longList, help, version;
};

extern ZtOptions ztOptions;

// Parses argv into ztOptions. 1; 0 with a message on stderr for a usage
// error (an unknown option or command, a bad baud rate, a missing value).
int parseZtOptions(int argc, char** argv);
// 1 when the command and its operand count fit together (else a message).
int checkZtOperands();
// The help of zt (command nullptr) or of one command, on stdout.
void printZtHelp(const char* command);
void printZtVersion();
