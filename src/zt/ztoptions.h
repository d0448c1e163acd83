// The command line of zt: the command, its operands and the options, which
// mean what the copy options of ztmac mean. Also the help texts.
#pragma once

#include "zt/ztoptionrecord.h"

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
