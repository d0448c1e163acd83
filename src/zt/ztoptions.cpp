/*
 * Builds the options of a run in the global ztOptions and checks that they suit the command.
 * Values are laid down in layers, zeros, environment, settings file and command line, each
 * overwriting the one before. parseZtOptions must run first, since checkZtOperands relies on the
 * command being a known one and on type and creator being filled in together. One command table
 * serves parsing, the operand check and the help, so a command is described in one place. Usage
 * errors go to stderr and come back as 0.
 */
#include "zt/ztoptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zt/ztconfig.h"
#include "zt/ztmacroman.h"

namespace {

// A row makes a command known to the parser, gives its operand limits and supplies its help. Which
// options go with it is not in the row: checkZtOperands decides that by comparing names, so a new
// command that takes -r, -n or the like needs a change there too.
struct CommandUse {
  const char* name;
  int minOperands, maxOperands;  // -1: any number
  const char* usage;
  const char* text;
};

// Every command, its operands and what it does.
const CommandUse COMMANDS[] = {
    {"ls", 0, 1, "zt ls [-l | --json] [MACPATH]",
     "Lists the mounted volumes, or the entries of a folder (or one file, or\n"
     "the files that match a wild card in the last part of the path).\n"
     "  -l      kind, type, creator, data and resource fork sizes, date and time\n"
     "  --json  one JSON object a line: name, kind, type, creator, data, rsrc,\n"
     "          modified\n"},
    {"get", 2, -1, "zt get [-r] MACPATH... HOSTDIR|HOSTFILE|-",
     "Receives Macintosh files (with -r, folder trees) into HOSTDIR; one file\n"
     "to a new name HOSTFILE, or to standard output with \"-\". The last part\n"
     "of a MACPATH may hold wild cards (quote them): ? is any one character,\n"
     "everything from the first * on is any, and case counts.\n"
     "Without --text or --macbinary each file is read as a MacBinary stream:\n"
     "when it has no resource fork and a type of TEXT, ???? or none, its data\n"
     "fork alone is written under its own name, otherwise the whole stream as\n"
     "NAME.bin (a name that ends in .bin already keeps it). A \"/\" in a\n"
     "Macintosh name becomes \":\" on the host.\n"
     "  -r  whole folders, depth first\n"
     "  -n  never replace an existing file   -i  ask before replacing one\n"},
    {"put", 2, -1, "zt put [-r] HOSTPATH...|- MACFOLDER|MACFOLDER:NEWNAME",
     "Sends host files (with -r, directory trees) into a Macintosh folder; one\n"
     "file to a new name, or standard input (\"-\") to MACFOLDER:NAME.\n"
     "A file that is a MacBinary stream (by its size and header) is sent as\n"
     "one, under the name its header carries; --text sends every file as plain\n"
     "data. A \":\" in a host name becomes \"/\"; names longer than 31\n"
     "characters, or with a character that Macintosh Roman lacks, are refused\n"
     "before anything is sent.\n"
     "  -r  whole directories, depth first\n"
     "  -n  never replace an existing file   -i  ask before replacing one\n"
     "  --type TYPE --creator CREATOR  the Macintosh file type and creator\n"},
    {"cat", 1, 1, "zt cat MACPATH",
     "Writes the data fork of a Macintosh file to standard output.\n"},
    {"mv", 2, 2, "zt mv MACPATH NEWNAME",
     "Renames a Macintosh file or folder within its folder (the Macintosh\n"
     "renames in place: a name in another folder is refused).\n"},
    {"mkdir", 1, 1, "zt mkdir MACPATH", "Creates a Macintosh folder.\n"},
    {"rm", 1, 1, "zt rm [-r] MACPATH",
     "Removes a Macintosh file or empty folder (or those that match a wild\n"
     "card in the last part of the path).\n"
     "  -r  a folder with everything in it, asking nothing\n"},
    {"eject", 1, 1, "zt eject VOLUME", "Ejects a Macintosh volume.\n"},
    {"df", 0, 0, "zt df", "Shows the free space of each mounted volume.\n"},
    {"backup", 2, 2, "zt backup VOLUME HOSTDIR",
     "Receives a whole volume into HOSTDIR (made when missing): get -r\n"
     "--macbinary of its contents, folders with their dates.\n"},
    {"restore", 2, 2, "zt restore HOSTDIR VOLUME[:FOLDER]",
     "Sends what backup wrote back: put -r of the contents of HOSTDIR, so that\n"
     "forks, types, creators and dates come back as they were.\n"},
};

// Printed after the text of a single command as well as in the general help, so it must read
// correctly in both.
const char OPTIONS_TEXT[] =
    "Options:\n"
    "  --port DEVICE   the serial line (default $ZTMAC_COM1, else /dev/ttyS0)\n"
    "  --baud RATE     57600 (default), 38400, 19200 or 9600\n"
    "  --text          data forks only, as plain data\n"
    "  --macbinary     whole files as MacBinary streams (NAME.bin on the host)\n"
    "  --crlf          CR line ends on the Macintosh, CR LF on the host\n"
    "  --ascii         drop soft characters, strip bit 7, drop control characters\n"
    "  --intl          the Macintosh converts international characters\n"
    "  --newer         copy only when the source is newer than the target\n"
    "  --verify        read each copy back and compare it; a copy that differs\n"
    "                  is made again, up to three times, then counts as failed\n"
    "  --dry-run       say what would be copied, copy nothing\n"
    "  --quiet         nothing but errors\n"
    "  -n, -i          never replace an existing target; ask before it\n"
    "  --help, --version\n"
    "Environment and settings: ZTMAC_COM1 (the default line), ZTMAC_DSR=ignore\n"
    "(DSR counts as on); $XDG_CONFIG_HOME/ztmac/zt.conf (else\n"
    "~/.config/ztmac/zt.conf) sets port, baud, dsr and text, macbinary, crlf,\n"
    "ascii, intl, newer, verify, quiet (\"crlf = yes\") over the environment;\n"
    "the command line wins over both.\n"
    "TMPDIR holds what standard input and output pass through (default /tmp).\n"
    "Exit status: 0 every file moved, 1 some failed, 2 a usage error, 3 the\n"
    "partner does not answer or another program holds the line,\n"
    "4 the serial device cannot be opened, 130 interrupted (Ctrl-C or SIGTERM).\n";

// The match is exact and case counts. The pointer is into the constant table, so it stays valid
// for the whole run.
const CommandUse* findCommand(const char* name) {
  for (const CommandUse& c : COMMANDS)
    if (std::strcmp(c.name, name) == 0) return &c;
  return nullptr;
}

// Returns 0 so that a caller can print the message and fail in one statement.
int usageError(const char* what, const char* detail) {
  std::fprintf(stderr, "zt: %s%s\nTry 'zt --help'.\n", what, detail);
  return 0;
}

// Flags without a value; 1 when arg was one.
int takeFlag(const char* arg) {
  // A flag is a field of ztOptions and the value to store there. Both form flags share one field
  // with different values, which is how a clash between them is noticed.
  struct Flag {
    const char* name;
    int* field;
    int value;
  };
  const Flag flags[] = {
      {"--text", &ztOptions.form, ZT_FORM_TEXT},
      {"--macbinary", &ztOptions.form, ZT_FORM_MACBINARY},
      {"--crlf", &ztOptions.crlf, 1},
      {"--ascii", &ztOptions.ascii, 1},
      {"--intl", &ztOptions.intl, 1},
      {"--newer", &ztOptions.newer, 1},
      {"--verify", &ztOptions.verify, 1},
      {"--dry-run", &ztOptions.dryRun, 1},
      {"--quiet", &ztOptions.quiet, 1},
      {"--help", &ztOptions.help, 1},
      {"--version", &ztOptions.version, 1},
      {"-r", &ztOptions.recursive, 1},
      {"-l", &ztOptions.longList, 1},
      {"--json", &ztOptions.json, 1},
      {"-n", &ztOptions.noClobber, 1},
      {"-i", &ztOptions.interactive, 1},
  };
  // The whole argument must match, so joined flags such as "-rn" are not taken apart and end as an
  // unknown option.
  for (const Flag& f : flags) {
    if (std::strcmp(arg, f.name) == 0) {
      if (f.field == &ztOptions.form) {
        // Repeating the same form is harmless, a different one is an error. The - 1 turns the 0 of
        // usageError into -1, since 0 from this function means "not a flag" and would let the
        // parser go on trying other options.
        if (ztOptions.formGiven && ztOptions.form != f.value)
          return usageError("--text and --macbinary do not go together", "") - 1;
        ztOptions.formGiven = 1;
      }
      *f.field = f.value;
      return 1;
    }
  }
  return 0;
}

// --type and --creator: four characters (Macintosh Roman).
int takeCode(const char* option, const char* value, char* out) {
  char mac[16];
  // The length is counted after conversion, so an accented letter is one character although UTF-8
  // spells it with two bytes or more.
  if (!utf8ToMacRoman(value, mac, sizeof mac) || std::strlen(mac) != 4)
    return usageError(option, " needs four characters");
  // Five bytes: the four characters and the NUL, filling type or creator exactly.
  std::memcpy(out, mac, 5);
  return 1;
}

int takeBaud(const char* value) {
  // The index is the baudCode, so the order must remain 57600 = 0 to 9600 = 3.
  const char* rates[] = {"57600", "38400", "19200", "9600"};
  for (int i = 0; i < 4; ++i) {
    if (std::strcmp(value, rates[i]) == 0) {
      ztOptions.baudCode = i;
      return 1;
    }
  }
  return usageError("the baud rate must be 57600, 38400, 19200 or 9600, not ", value);
}

// "--port X", "--port=X": the value, advancing *i past it; nullptr if none.
const char* valueOf(const char* name, int argc, char** argv, int* i) {
  size_t n = std::strlen(name);
  if (std::strncmp(argv[*i], name, n) != 0) return nullptr;
  // For "--port=X" the value starts behind the "="; "--port=" gives "", which callers refuse.
  if (argv[*i][n] == '=') return argv[*i] + n + 1;
  // Another character here means a longer word: "--portable" is not "--port".
  if (argv[*i][n] != '\0') return nullptr;
  // A missing value is reported as "" and not as nullptr, so that the caller complains about the
  // value and not about an unknown option.
  if (*i + 1 >= argc) return "";
  // Steps the caller's loop index, so the value is not parsed again as an argument. It is taken
  // even if it begins with "-".
  return argv[++*i];
}

}  // namespace

int parseZtOptions(int argc, char** argv) {
  // Zero is the default everywhere: no command, no operands, 57600 baud, ZT_FORM_AUTO, flags off,
  // type and creator "".
  std::memset(&ztOptions, 0, sizeof ztOptions);
  const char* com1 = std::getenv("ZTMAC_COM1");
  // An empty variable counts as unset. The pointer from getenv is kept, not copied, so the
  // variable must not be changed while port is in use.
  ztOptions.port = com1 && *com1 ? com1 : "/dev/ttyS0";
  const char* dsr = std::getenv("ZTMAC_DSR");
  ztOptions.dsrIgnored = dsr != nullptr && std::strcmp(dsr, "ignore") == 0;
  // Must come after the environment and before the arguments, as the later value wins.
  if (!readZtConfig()) return 0;
  // Forgets any mark left by the file, so a form set there does not clash with --text or
  // --macbinary on the command line but is simply replaced.
  ztOptions.formGiven = 0;
  int onlyOperands = 0;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = nullptr;
    // A lone "-" is an operand (standard input or output), as is everything after "--". Options
    // may stand before, between or after the operands.
    if (!onlyOperands && arg[0] == '-' && arg[1] != '\0') {
      int flag = 0;
      if (std::strcmp(arg, "--") == 0) {
        onlyOperands = 1;
      } else if ((flag = takeFlag(arg)) != 0) {
        // -1 means a flag that clashed, with its message already printed.
        if (flag < 0) return 0;
      } else if ((value = valueOf("--port", argc, argv, &i)) != nullptr) {
        if (*value == '\0') return usageError("--port needs a device", "");
        ztOptions.port = value;
      } else if ((value = valueOf("--baud", argc, argv, &i)) != nullptr) {
        if (!takeBaud(value)) return 0;
      } else if ((value = valueOf("--type", argc, argv, &i)) != nullptr) {
        if (!takeCode("--type", value, ztOptions.type)) return 0;
      } else if ((value = valueOf("--creator", argc, argv, &i)) != nullptr) {
        if (!takeCode("--creator", value, ztOptions.creator)) return 0;
      } else {
        return usageError("unknown option ", arg);
      }
      continue;
    }
    if (ztOptions.command == nullptr) {
      // Refusing unknown names here is what lets checkZtOperands use the result of findCommand
      // without a test.
      if (!findCommand(arg)) return usageError("unknown command ", arg);
      ztOptions.command = arg;
    } else if (ztOptions.operandCount == ZT_MAX_OPERANDS) {
      return usageError("too many operands", "");
    } else {
      // Operands point into argv, which must outlive ztOptions.
      ztOptions.operand[ztOptions.operandCount++] = arg;
    }
  }
  // A type alone keeps the creator unknown, a creator alone the type.
  if (ztOptions.type[0] != '\0' && ztOptions.creator[0] == '\0')
    std::memcpy(ztOptions.creator, "????", 5);
  if (ztOptions.creator[0] != '\0' && ztOptions.type[0] == '\0')
    std::memcpy(ztOptions.type, "????", 5);
  return 1;
}

int checkZtOperands() {
  if (ztOptions.command == nullptr) return usageError("no command given", "");
  const CommandUse* c = findCommand(ztOptions.command);
  int n = ztOptions.operandCount;
  // With -1 as maximum only the lower limit counts: "get" with one operand fails because it needs
  // a source and a target.
  if (n < c->minOperands || (c->maxOperands >= 0 && n > c->maxOperands)) {
    std::fprintf(stderr, "zt: usage: %s\n", c->usage);
    return 0;
  }
  int recursiveCommand = std::strcmp(c->name, "get") == 0 || std::strcmp(c->name, "put") == 0 ||
                         std::strcmp(c->name, "rm") == 0;
  if (ztOptions.recursive && !recursiveCommand) return usageError("-r does not go with ", c->name);
  if ((ztOptions.longList || ztOptions.json) && std::strcmp(c->name, "ls") != 0)
    return usageError("-l and --json go with ls only", "");
  if (ztOptions.longList && ztOptions.json) return usageError("-l or --json, not both", "");
  int replacing = std::strcmp(c->name, "get") == 0 || std::strcmp(c->name, "put") == 0;
  if ((ztOptions.noClobber || ztOptions.interactive) && !replacing)
    return usageError("-n and -i go with get and put", "");
  // Testing type covers --creator too, because the parser fills in the missing one of the pair.
  if (ztOptions.type[0] != '\0' && std::strcmp(c->name, "put") != 0)
    return usageError("--type and --creator go with put", "");
  return 1;
}

void printZtHelp(const char* command) {
  // A null or unknown name falls through to the general help.
  const CommandUse* c = command ? findCommand(command) : nullptr;
  if (c != nullptr) {
    std::printf("Usage: %s\n%s\n%s", c->usage, c->text, OPTIONS_TEXT);
    return;
  }
  std::printf(
      "Usage: zt [OPTIONS] COMMAND [OPERANDS]\n"
      "Moves files between this machine and a Macintosh on a serial line.\n"
      "Macintosh paths are written Volume:Folder:File.\n\nCommands:\n");
  // Listed from the table, so the order of its rows is the order shown.
  for (const CommandUse& u : COMMANDS) std::printf("  %s\n", u.usage);
  std::printf("\n%s'zt COMMAND --help' says more about one command.\n", OPTIONS_TEXT);
}

void printZtVersion() { std::printf("zt 2.00\n"); }
