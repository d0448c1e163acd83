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
  int json;                  // ls --json
  int noClobber;             // -n: never replace an existing target
  int interactive;           // -i: ask on the terminal before replacing one
  int dsrIgnored;            // the line's DSR counts as on
  char type[5], creator[5];  // put --type, --creator (Macintosh Roman), "" when not given
  int formGiven;             // --text or --macbinary on the command line
};

extern ZtOptions ztOptions;

// Parses argv into ztOptions, over the settings file and the environment:
// the command line wins over $XDG_CONFIG_HOME/ztmac/zt.conf (else
// ~/.config/ztmac/zt.conf), the file over ZTMAC_COM1 and ZTMAC_DSR. 1; 0
// with a message on stderr for a usage error (an unknown option or command,
// a bad baud rate, a missing value, a wrong line in the file).
int parseZtOptions(int argc, char** argv);
// 1 when the command and its operand count fit together (else a message).
int checkZtOperands();
// The help of zt (command nullptr) or of one command, on stdout.
void printZtHelp(const char* command);
void printZtVersion();
