// zt's settings file: $XDG_CONFIG_HOME/ztmac/zt.conf (else
// ~/.config/ztmac/zt.conf), one "NAME = VALUE" a line, "#" starting a
// remark: port (the serial device), baud, dsr ("ignore" or "line"), and the
// options text, macbinary, crlf, ascii, intl, newer, verify, quiet (yes or
// no).
#pragma once

// Applies the file, when there is one, to ztOptions. 1; 0 with a message on
// stderr naming the file and line of a setting it does not know or a value
// it cannot take.
int readZtConfig();
