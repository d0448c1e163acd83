// The help pages of the main screen (primary commands, Group mode) and of
// the Tree command.
#include "core/settings.h"
#include "screen/help.h"
#include "screen/helppage.h"
#include "screen/textscreen.h"

namespace {

// The rows are absolute, so a block of description lines must end above the row of the next entry.
// Log fills the six text slots of a HelpItem on rows 7 to 12; a seventh line would not compile.
// Slots left out of an initializer are null.
constexpr HelpItem PRIMARY_COMMANDS[] = {
    {3,
     {"Help"},
     0,
     {"Displays this help menu.",
      "Each command line has its own help: press [F1] or H there. [Esc]",
      "at the end of a page leaves the help, any other key goes on."}},
    {7,
     {"Log"},
     0,
     {"Logs new disk, drive, directory or folder.",
      "Offers the directory or folder under the bar cursor; type a drive",
      "(A: to G:), a path, \".\" for the root, or a folder name, which is",
      "taken inside the current folder. \":\" returns to the volumes.",
      "  .. <DIR> indicates parent directory on the PC",
      "  :: <FOLDR> indicates file folder on the Macintosh"}},
    {14,
     {"Tree"},
     0,
     {"Displays a directory tree of current drive; then lets you log",
      "onto, make or erase directories with the bar cursor. On the",
      "Macintosh side it shows the folders of the current volume."}},
    {18,
     {"Copy"},
     0,
     {"Copies file selected by bar cursor.",
      "It goes to the other side's current directory or folder under",
      "the name you confirm or edit; [Esc] stops the copy."}},
};

// Descriptions start at column 15 here, as set in PRIMARY_PAGES, which leaves 65 cells up to the
// right edge.
constexpr HelpItem PRIMARY_CONTINUED[] = {
    {3,
     {"X-late"},
     0,
     {"Translates the highlighted file based on the settings made",
      "with X-lators in the Options menu. CONFIG.ZTM lists the formats;",
      "the translator programs are found in this directory or the PATH."}},
    {7,
     {"Wildcopy"},
     0,
     {"Copies multiple files as you designate them by use of the",
      "wild cards * and ? (for example *.TXT): every matching file of",
      "the active pane goes to the other side, then a summary is shown."}},
    {11,
     {"Group"},
     0,
     {"Lets you copy or erase several files at once by various means",
      "of tagging; tagged PC files can also be translated."}},
    {14, {"Options"}, 0, {"Alter operation of ZANTOR Mac. See Help menu in this command."}},
    {16, {"View"}, 0, {"Displays on screen the file selected by the bar cursor."}},
    {18, {"Erase"}, 0, {"Erases file or empty directory or folder selected by bar cursor."}},
    {20, {"Rename"}, 0, {"Renames file selected by bar cursor to the name you enter."}},
    {22, {"Quit"}, 0, {"Quits ZANTOR Mac after you press [Y]."}},
};

// The longest label, "[Ctrl]-[Home]", covers columns 0 to 12 and so stays clear of the
// descriptions at column 15. The entries on rows 5 to 10 have one row apiece, with no room for a
// second line.
constexpr HelpItem OTHER_KEYS[] = {
    {3,
     {"[Arrows]"},
     0,
     {"Move bar cursor to select files, directories, and folders,",
      "[Left] and [Right] switch between the PC and Macintosh panes."}},
    {5, {"[PgUp]"}, 0, {"Moves bar cursor up 1 page of files."}},
    {6, {"[PgDn]"}, 0, {"Moves bar cursor down 1 page of files."}},
    {7, {"[Home]"}, 0, {"Moves bar cursor to first entry displayed."}},
    {8, {"[End]"}, 0, {"Moves bar cursor to last entry displayed."}},
    {9, {"[Ctrl]-[Home]"}, 0, {"Moves bar cursor to first entry in current directory/folder."}},
    {10, {"[Ctrl]-[End]"}, 0, {"Moves bar cursor to last entry in current directory/folder."}},
    {12,
     {"[Esc]"},
     0,
     {"If no command is activated, quits ZANTOR after you press [Y].",
      "At a prompt it cancels the answer; during a copy, view or erase",
      "it stops the work; in Group mode it returns to these commands."}},
    {16,
     {"[Spacebar]"},
     0,
     {"Selects a command by moving command line cursor forward one",
      "command at a time; [Backspace] moves it back one command."}},
    {19,
     {"[Enter]"},
     0,
     {"Activates command selected by bar cursor in command line. Also",
      "accepts the answer typed at a prompt."}},
};

// The example message line and the callouts hanging from its elements:
// callout k turns on row 20 - k, so the lines never cross.
constexpr int EXAMPLE_ROW = 8;
// The callout columns are absolute, so moving the example means shifting them by the same amount.
constexpr int EXAMPLE_COLUMN = 10;
// Fixed text, not built from the settings. Character n, counted from 0, stands at screen column 10
// + n: the "<" is character 10, hence column 20, and the M of MICANO is character 23, hence column
// 33. A change of spacing moves the targets of the callouts behind it.
constexpr const char* EXAMPLE_LINE = "MacWrite  <  12/05/87  MICANO COM1: 57600";
constexpr int FIRST_DIAGRAM_ROW = 9;
// The leftmost callout turns here. With eleven callouts the last one turns on row 20 - 10 = 10,
// just below the first diagram row.
constexpr int LAST_DIAGRAM_ROW = 20;

struct Callout {
  int column;
  const char* text;
};
// The columns must rise from entry to entry: drawReminders stops a row at the first callout that
// has already turned, and a text runs over the columns of the callouts to its right.
constexpr Callout CALLOUTS[] = {
    {14, "Creator set to MacWrite"},
    {20, "Copy Date Range set at < (for before 12/05/87)"},
    {26, "Copy Date set at 12/05/87"},
    {33, "Transfer Method set to MacBinary"},
    {34, "Convert International characters set to YES"},
    {35, "Perform CR/LF conversion set to Yes"},
    {36, "Convert Files to ASCII set at Yes"},
    {37, "Copy Newer Files Only set at Yes"},
    {38, "Confirm Before Overwriting set at Yes"},
    {40, "Communications Port set at 1 (COM1)"},
    {46, "Baud set at 57600"},
};
// A twelfth callout would still turn on row 9; a thirteenth would turn on row 8, above the
// diagram, and not be drawn at all.
constexpr int CALLOUT_COUNT = sizeof CALLOUTS / sizeof CALLOUTS[0];

constexpr const char* REMINDERS_TEXT[] = {
    "The message line of the ZANTOR Mac screen always tell which serial port and",
    "baud rate are in use, and reminds you of each copy option that is not at",
    "its default setting. An example, with the meaning of each part:",
};

constexpr uint8_t LINE_VERTICAL = 0xB3;
constexpr uint8_t LINE_CORNER = 0xC0;
constexpr uint8_t LINE_HORIZONTAL = 0xC4;

// Draws the body of the page that has no item table, reached through its drawMore pointer. The
// diagram is built row by row from the top, and loLightAttr is left set at the end.
void drawReminders() {
  setAttr(static_cast<uint8_t>(settings.loLightAttr));
  for (int i = 0; i < 3; ++i) {
    gotoRowCol(3 + i, 0);
    putString(REMINDERS_TEXT[i]);
  }
  setAttr(static_cast<uint8_t>(settings.hiLightAttr));
  gotoRowCol(EXAMPLE_ROW, EXAMPLE_COLUMN);
  putString(EXAMPLE_LINE);
  setAttr(static_cast<uint8_t>(settings.loLightAttr));
  for (int row = FIRST_DIAGRAM_ROW; row <= LAST_DIAGRAM_ROW; ++row) {
    // Going right, the turning rows fall by one. On row 18, callouts 0 and 1 are still vertical,
    // callout 2 turns and writes its text, and callout 3, which turned on row 17, ends the row.
    for (int k = 0; k < CALLOUT_COUNT; ++k) {
      int turn = LAST_DIAGRAM_ROW - k;
      if (turn < row) break;  // this one and those to its right have turned above
      gotoRowCol(row, CALLOUTS[k].column);
      if (turn > row) {
        putChar(LINE_VERTICAL);
        continue;
      }
      putChar(LINE_CORNER);
      putChar(LINE_HORIZONTAL);
      // The text starts two columns right of the vertical. Callout 4 reaches furthest: its 43
      // characters go from column 36 to column 78. Text past column 79 would run on into the next
      // row, since putChar does not stop at the edge.
      putString(CALLOUTS[k].text);
    }
  }
}

// The pages in the order shown. helpPage takes the item count from the array type and leaves
// drawMore null, so the last page, with no items and its own drawing routine, is spelled out by
// hand.
constexpr HelpPage PRIMARY_PAGES[] = {
    helpPage("---- PRIMARY COMMANDS ----", 10, PRIMARY_COMMANDS),
    helpPage("---- PRIMARY COMMANDS (continued)----", 15, PRIMARY_CONTINUED),
    helpPage("---- OTHER KEYS ----", 15, OTHER_KEYS),
    {{{1, "---- REMINDERS IN MESSAGE LINE ----"}, {0, nullptr}, {0, nullptr}},
     15,
     nullptr,
     0,
     drawReminders},
};

// The entries fill rows 3 to 21 without a blank row. Copy, for example, uses rows 4 to 6 and
// X-late starts on row 7, so a line added to one entry means moving those below it.
constexpr HelpItem GROUP_OPTIONS[] = {
    {3, {"Help"}, 0, {"Displays this help menu"}},
    {4,
     {"Copy"},
     0,
     {"Copies all tagged files to the other side, under default names;",
      "an existing file is replaced as the Copy options say (Confirm",
      "before Overwriting asks first). Each file copied loses its tag."}},
    {7,
     {"X-late"},
     0,
     {"Translates all tagged files according to the current translator",
      "choices (PC pane only), under default names, untagging each one.",
      "With the /E switch, untranslated codes are listed in EXCEPT.LST."}},
    {10,
     {"Erase"},
     0,
     {"Erases all tagged files.", "You are asked once, first; [Esc] stops the erasing. Folders",
      "and directories are never tagged, so they are never erased."}},
    {13, {"Tag/untag"}, 0, {"Tags--or removes tag from--file selected by bar cursor."}},
    {14,
     {"Wildtag"},
     0,
     {"Tags files as you designate them by use of the DOS wild cards.",
      "For example *.DOC tags every file whose extension is DOC."}},
    {16,
     {"Unwildtag"},
     0,
     {"Removes tags from files according to wild card specification.",
      "Files that do not match the pattern keep their tags."}},
    {18, {"Reverse"}, 0, {"Removes tags from tagged files and tags all other files."}},
    {19, {"All"}, 0, {"Tags all files."}},
    {20, {"None"}, 0, {"Removes all tags."}},
    {21, {"Quit"}, 0, {"Quits the Group command."}},
};

constexpr HelpPage GROUP_PAGES[] = {helpPage("---- GROUP OPTIONS ----", 15, GROUP_OPTIONS)};

// A two-part label needs two rows, the second part starting at the indent column: "Volume" at
// column 7 ends at column 12, right under the slash of "Change-drive/".
constexpr HelpItem TREE_OPTIONS[] = {
    {3, {"Help"}, 0, {"Displays this help menu"}},
    {5, {"Log"}, 0, {"Logs onto directory or folder selected by bar cursor"}},
    {7,
     {"Change-drive/", "Volume"},
     7,
     {"Shows the tree of the drive or volume you specify. Type a",
      "drive letter (B or B:) on the PC side, which logs onto it,",
      "or the name of a volume on the Macintosh side; Quit then goes",
      "back to the folder last logged unless you Log in the volume."}},
    {11,
     {"Reread"},
     0,
     {"Rereads disk or volume and updates the tree.",
      "Use it after the disk changed outside the Tree command; [Esc]",
      "stops the reading and keeps the part of the tree found so far."}},
    {15,
     {"Make-dir/", "Folder"},
     5,
     {"Creates a directory or folder one level below that marked by",
      "the bar cursor, under the name you type."}},
    {18,
     {"Erase-dir/", "Folder"},
     6,
     {"Erases the directory or folder selected by the bar cursor.",
      "You are asked first. It must be empty, and the directory or",
      "folder you are logged onto cannot be erased."}},
    {22, {"Quit"}, 0, {"Quits the tree option and returns to main ZANTOR Mac screen."}},
};

constexpr HelpPage TREE_PAGES[] = {helpPage("---- TREE OPTIONS ----", 15, TREE_OPTIONS)};

}  // namespace

// The count is written by hand and must match PRIMARY_PAGES: a smaller one drops the last pages, a
// larger one reads past the table.
void showPrimaryHelp() { showHelpPages(PRIMARY_PAGES, 4); }
void showGroupHelp() { showHelpPages(GROUP_PAGES, 1); }
void showTreeHelp() { showHelpPages(TREE_PAGES, 1); }
