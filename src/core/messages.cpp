/*
 * Supplies the fixed texts that front ends look up by number. A result code or start-up failure
 * index selects a string directly, so the order of each table is part of its meaning.
 */
#include "core/messages.h"

// Position is the code: ERR_COMMUNICATION is 8 and selects "Communication error!". A text inserted
// in the middle would shift the meaning of all later codes.
const char* const errorMessages[] = {
    "",
    "File(s) not within specified time frame. Not copied!",
    "Target disk full!",
    "Source file is older than target file. Not copied!",
    "Target file is unmodified. Not copied!",
    "File create error!",
    "Macintosh not ready!",
    "File marked as read only!",
    "Communication error!",
    "Block transfer error!",
    "File read error!",
    "File write error!",
    "Error while closing file!",
    "Error logging to volume level!",
    "Directory/Folder does not exist.",
    "Directory/Folder already exists.",
    "Could not create Directory/Folder ",
    "No files found.",
    "Rename error!",
    "Cannot rename a Directory/Folder.",
    "Copy aborted....",
    "Cannot view a Director/Folder.",
    "Cannot Find ZTMAC.EXE. Your Options settings were not saved.",
    "Directory/Folder is not empty.",
    "",
    "Erase aborted....",
    "",
    "Path or name too long!",
    "The Macintosh folder has changed. Pane read again.",
};
// This catches a missing or extra text, but not two that are swapped.
static_assert(sizeof errorMessages / sizeof errorMessages[0] == ERROR_MESSAGE_COUNT);

const char* const fatalMessages[] = {
    "Not Enough Memory, must have at least 120,000 bytes available...",
    "No Serial Port Found...",
    "Must use DOS 2.00 or higher",
};
static_assert(sizeof fatalMessages / sizeof fatalMessages[0] == FATAL_MESSAGE_COUNT);

// With digits 1 and 2 put between the pieces, the notice reads "Cannot find COM1: --Switching to
// COM2:".
const char* const portSwitchNotice[3] = {"Cannot find COM", ": --Switching to COM", ":"};
