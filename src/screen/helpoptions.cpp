// The help pages of the Options menu.
#include "screen/help.h"
#include "screen/helppage.h"

namespace {

// Sets continued label parts one column in, so they read as part of the label above. Items with a
// one-part label give 0 instead, which has no effect: the first part is drawn at column 0 in any
// case.
constexpr int LABEL_INDENT = 1;

// Rows are absolute and nothing checks for overlap: an item at row 4 with three lines fills rows 4
// to 6, and the next starts at 8 to leave a blank row. The last item ends on row 22, clear of the
// prompt on row 24.
constexpr HelpItem COPY_OPTIONS[] = {
    {4,
     {"Creator"},
     0,
     {"Set to name of the word processing software used on the",
      "Macintosh: files copied there get its file type and creator, so",
      "that program opens them. None gives them no type or creator."}},
    {8,
     {"Transfer", "Method"},
     LABEL_INDENT,
     {"Set to MacBinary to transfer the entire Macintosh file in the",
      "MacBinary form (both forks, type, creator and dates), to keep",
      "it whole on the PC. Text transfers the data fork only."}},
    {12,
     {"Convert", "International", "Characters"},
     LABEL_INDENT,
     {"Set to Yes to tell ZANTOR Mac to convert the International",
      "characters (accented letters and symbols) between the Macintosh",
      "and the PC character sets in text copied either way."}},
    {16,
     {"Perform CR/LF", "Conversion"},
     LABEL_INDENT,
     {"Set to Yes to tell ZANTOR Mac to strip Line Feed characters",
      "after Carriage Returns of PC files sent to the Macintosh, and to",
      "add one after each Carriage Return of files copied to the PC."}},
    {20,
     {"Convert files", "To ASCII"},
     LABEL_INDENT,
     {"Set to Yes to instruct ZANTOR Mac to convert files to ASCII",
      "as they are copied: the eighth bit is cleared and control codes",
      "other than tab and line ends are dropped."}},
};

// The date range item takes five of the six description slots, rows 12 to 16, by listing two
// comparisons per line. The longest label, "Confirm before", fills columns 0 to 13, which leaves
// one blank column before the descriptions at 15.
constexpr HelpItem COPY_CONTINUED[] = {
    {3,
     {"Copy Newer", "Files only"},
     LABEL_INDENT,
     {"Set to Yes to ensure that a file on the target disk will be",
      "replaced only by a newer file of the same name. A source file",
      "that is older than the target, or of the same date and time, is", "not copied."}},
    {8,
     {"Confirm before", "Overwriting"},
     LABEL_INDENT,
     {"Set to Yes to have ZANTOR Mac pause and ask for confirmation",
      "before a copy replaces a file of the same name on the target",
      "side. [Y] replaces it, [Esc] stops, other keys skip the file."}},
    {12,
     {"Copy Date", "Range"},
     LABEL_INDENT,
     {"Determines how date entered in Copy Date option will be used",
      "to choose the files that are copied:", "  =  on date           >= on or after date",
      "  >  after date        <= on or before date",
      "  <  before date       <> on any date but that specified"}},
    {18,
     {"Copy Date"},
     0,
     {"Type date in month/day/year format to be used with parameter",
      "set in Copy Date Range; years 00-79 are 2000-2079. An impossible",
      "date beeps and is cleared. Without a date every file is copied."}},
};

// These rows are fitted around the three headings given in OPTIONS_PAGES: Baud fills rows 8 to 10
// between the headings on 6 and 14. Moving an item here may mean moving a heading there.
constexpr HelpItem OTHER_OPTIONS[] = {
    {3, {"Sort By"}, 0, {"Controls the order in which files and directories are displayed."}},
    {8,
     {"Baud"},
     0,
     {"Selects rate at which ZANTOR transfers data between",
      "the PC and the Macintosh: 57600, 38400, 19200 or 9600 baud.",
      "The new rate is used from the next check of the link."}},
    {12, {"Comm Port"}, 0, {"Identifies which serial port is used on the MS-DOS computer."}},
    {16, {"Remove Snow"}, 0, {"Removes the Snow effect from CGA monitors."}},
    {18, {"LoLight Color"}, 0, {"Affects file names and other text not highlighted."}},
    {20, {"HiLight Color"}, 0, {"Affects bar cursor, prompts and other highlighted text."}},
    {22, {"BackGnd Color"}, 0, {"Affects background."}},
};

// Descriptions start at column 15, so a line has room for 65 characters. The first line of Save
// uses all 65 and ends in column 79; a longer one would not fit the row.
constexpr HelpItem MENU_COMMANDS[] = {
    {4, {"Help"}, 0, {"Displays this help menu."}},
    {6, {"X-lators"}, 0, {"Takes you to the Translator selection menu."}},
    {8,
     {"Save"},
     0,
     {"Saves any changes you make in settings of Options menu for future",
      "sessions, translator choices included, in the ZTMAC program file",
      "found in the current directory or along the PATH."}},
    {12, {"Restore"}, 0, {"Restores all settings to original (factory) defaults."}},
    {14, {"Quit"}, 0, {"Quits the Option menu."}},
};

// The third page is written out in full because helpPage fills in a single heading, on row 1, and
// this page has three. Its item count comes from the table's size, so adding an item needs no
// change here.
constexpr HelpPage OPTIONS_PAGES[] = {
    helpPage("---- COPY OPTIONS ----", 15, COPY_OPTIONS),
    helpPage("---- COPY OPTIONS (continued)----", 15, COPY_CONTINUED),
    {{{1, "---- DIRECTORY OPTIONS ----"},
      {6, "---- COMMUNICATIONS OPTIONS ----"},
      {14, "---- MONOCHROME AND COLOR DISPLAY ----"}},
     15,
     OTHER_OPTIONS,
     sizeof OTHER_OPTIONS / sizeof OTHER_OPTIONS[0],
     nullptr},
    helpPage("---- COMMANDS IN OPTIONS MENU ----", 15, MENU_COMMANDS),
};

}  // namespace

// The 4 must match the entries of OPTIONS_PAGES, since the array is passed as a bare pointer. A
// smaller number would hide the last pages, a larger one would read past the table.
void showOptionsHelp() { showHelpPages(OPTIONS_PAGES, 4); }
