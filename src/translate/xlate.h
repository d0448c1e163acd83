// X-late: a PC document through the FROM module into the intermediate file
// QVL99INT.TMP and through the TO module into the target document, the two
// modules run one after the other as child programs. resultCode holds
// MODULE_RESULT codes here (moduleResultTexts), not errorMessages indexes.
#pragma once
#include <cstdint>

#include "translate/modulerun.h"

constexpr int XLATE_TEXT_BYTES = 128;    // names, message texts, module paths
constexpr int XLATE_TARGET_LENGTH = 56;  // the longest target name typed
constexpr const char* INTERMEDIATE_FILE = "QVL99INT.TMP";

constexpr int16_t XLATE_DECLINED = 15;  // the overwrite question answered No (no text)

// The default target of a source name: the name before its first dot, ".",
// and the extension (an empty one leaves the dot). out holds
// XLATE_TEXT_BYTES.
void defaultTargetName(const char* source, const char* extension, char* out);

// Translates the PC entry currentPcEntry points at (the PC pane must list
// it; a directory is passed over with 0 and resultCode -1). noPrompt 0 asks
// for the target name on the message line (Esc or an empty name: 0,
// resultCode -1) and opens the progress screen; 1 takes the default name on
// the progress screen already open. Without a usable FROM and TO choice it
// says so and returns 0 (resultCode -1). An existing target, with Confirm
// before Overwriting on, is replaced only after Y to "File exists!
// Overwrite it? (Y/N)" (else 0, resultCode 15, nothing run). Otherwise runs
// both modules with their lines on the progress screen: 1 when both ended
// with 0 (resultCode 0); else 0 with the failing module's code, shown as
// "SOURCE: text". A failing FROM module's intermediate file is deleted; a
// failing TO module's output is deleted when the target did not exist
// before (a warning's is kept).
int translateFile(int noPrompt);
// Group X-late: translateFile(1) for every tagged entry of the PC pane, in
// list order, untagging each one translated. A source whose target the run
// has already written (MEMO.RTF and MEMO.TXT to MEMO.WP) fails with code 1
// and a line naming both. Then the count of entries the pane left out, if
// any, showTranslatedCount, and barIndex back where it was.
void translateTagged();
// The closing line with the count, a key, then the main screen drawn again
// with the PC pane read anew.
void showTranslatedCount(int count);
