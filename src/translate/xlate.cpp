#include "translate/xlate.h"

#include <cstdio>
#include <cstring>

#include "copy/copyscreen.h"
#include "core/fileservices.h"
#include "core/settings.h"
#include "core/state.h"
#include "files/lists.h"
#include "files/log.h"
#include "files/names.h"
#include "files/panes.h"
#include "platform/dosfs.h"
#include "platform/timing.h"
#include "screen/mainscreen.h"
#include "screen/prompts.h"
#include "screen/teletype.h"
#include "screen/textscreen.h"
#include "translate/modulerun.h"
#include "translate/translatormenu.h"
#include "translate/translators.h"

namespace {

constexpr uint8_t TTY_ATTR = 0x07;
constexpr uint8_t NAME_ATTR = 0x0F;

// Appends text to out (XLATE_TEXT_BYTES), cutting what does not fit.
void append(char* out, const char* text) {
  size_t used = std::strlen(out);
  std::snprintf(out + used, XLATE_TEXT_BYTES - used, "%s", text);
}

// The targets a group X-late has written: no later source may give one
// of them again.
char runTargets[MAX_ENTRIES][XLATE_TEXT_BYTES];
int runTargetCount = 0;
int runActive = 0;

// Beep and, on a line of its own in the teletype area, the document's name
// and the text.
void showFailure(const char* document, const char* text) {
  beep();
  setAttr(TTY_ATTR);
  ttyPutChar('\n');
  ttyPutString(document);
  ttyPutString(": ");
  ttyPutString(text);
  ttyPutChar('\n');
}

void showModuleResult(const char* document, int16_t code) {
  showFailure(document, moduleResultTexts[code]);
}

// "Translating from/to NAME file -> " and the document name, three line
// feeds, and the hardware cursor on that line's start: the module draws its
// progress display on the two rows below it.
void announceStep(const char* lead, const char* format, const char* document) {
  setAttr(TTY_ATTR);
  ttyPutString(lead);
  ttyPutString(format);
  ttyPutString(" file -> ");
  setAttr(NAME_ATTR);
  ttyPutString(document);
  setAttr(TTY_ATTR);
  for (int i = 0; i < 3; ++i) ttyPutChar('\n');
  setCursor(ttyRow - 3, ttyColumn);
}

// The same DOS name, "NAME." being "NAME".
int namesSameFile(const char* a, const char* b) {
  size_t la = std::strlen(a), lb = std::strlen(b);
  if (la > 0 && a[la - 1] == '.') --la;
  if (lb > 0 && b[lb - 1] == '.') --lb;
  return la == lb && std::strncmp(a, b, la) == 0;
}

int fileExists(const char* name) {
  uint8_t attr = 0;
  return dosGetAttributes(name, &attr) && attr != DOS_ATTR_DIRECTORY;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The same DOS name, case aside, "NAME." being "NAME".
int namesSameFileAnyCase(const char* a, const char* b) {
  char ua[XLATE_TEXT_BYTES], ub[XLATE_TEXT_BYTES];
  int i = 0;
  for (; a[i] != '\0' && i < XLATE_TEXT_BYTES - 1; ++i) ua[i] = upper(a[i]);
  ua[i] = '\0';
  for (i = 0; b[i] != '\0' && i < XLATE_TEXT_BYTES - 1; ++i) ub[i] = upper(b[i]);
  ub[i] = '\0';
  return namesSameFile(ua, ub);
}

int writtenByRun(const char* target) {
  for (int i = 0; i < runTargetCount; ++i) {
    if (namesSameFileAnyCase(runTargets[i], target)) return 1;
  }
  return 0;
}

void noteRunTarget(const char* target) {
  if (!runActive || runTargetCount >= MAX_ENTRIES) return;
  std::snprintf(runTargets[runTargetCount++], XLATE_TEXT_BYTES, "%s", target);
}

// With Confirm before Overwriting on, an existing target is replaced only
// after a Y to the question of the copies; 0 when declined.
int overwriteAllowed(const char* target) {
  if (!settings.confirmOverwrite || !fileExists(target)) return 1;
  return askOverwrite() == 'Y';
}

// Asks for the target name with the default in target. 1 with a legal PC
// name; 0 for Esc or an empty answer.
int askTargetName(const char* source, char* target) {
  const TranslatorEntry& from = translatorTable[settings.fromTranslator];
  const TranslatorEntry& to = translatorTable[settings.toTranslator];
  char prompt[XLATE_TEXT_BYTES] = "Translate ";
  append(prompt, from.name);
  append(prompt, " file ");
  append(prompt, source);
  append(prompt, " to ");
  append(prompt, to.name);
  append(prompt, " file as  ");
  showPrompt(prompt);
  if (!editLine(target, XLATE_TARGET_LENGTH) || target[0] == 0) return 0;
  toTargetName(target, 1);
  const char* name = target[0] != 0 && target[1] == ':' ? target + 2 : target;
  return name[0] != 0;
}

int fromStep(const char* source) {
  const TranslatorEntry& from = translatorTable[settings.fromTranslator];
  announceStep("Translating from ", from.name, source);
  const char* args[] = {source, "/B", from.option, nullptr};
  int16_t code = moduleResultOf(runTranslatorModule(from, "F.EXE", args));
  if (code == 0) return 1;
  dosDelete(INTERMEDIATE_FILE);
  resultCode = code;
  showModuleResult(source, code);
  return 0;
}

int toStep(const char* source, const char* target) {
  const TranslatorEntry& to = translatorTable[settings.toTranslator];
  announceStep("Translating to ", to.name, target);
  int existed = fileExists(target);
  const char* args[] = {target, "/B", to.option, exceptionListRequested ? "/PE" : nullptr, nullptr};
  int16_t code = moduleResultOf(runTranslatorModule(to, "T.EXE", args));
  if (code == 0 || code == MODULE_RESULT_WARNING) noteRunTarget(target);
  if (code == 0) return 1;
  // A failed run leaves no new document that could pass for a result; a
  // warning's document is complete and stays.
  if (code != MODULE_RESULT_WARNING && !existed && fileExists(target)) dosDelete(target);
  resultCode = code;
  showModuleResult(source, code);
  return 0;
}

// The refusal when the table is empty or the choice lies outside it.
int refuseWithoutTranslators() {
  if (translatorsChosen()) return 0;
  showPrompt(NO_TRANSLATORS_TEXT);
  getPromptKey();
  return 1;
}

}  // namespace

void defaultTargetName(const char* source, const char* extension, char* out) {
  size_t base = std::strcspn(source, ".");
  if (base > XLATE_TEXT_BYTES - 1) base = XLATE_TEXT_BYTES - 1;
  std::memcpy(out, source, base);
  out[base] = 0;
  append(out, ".");
  append(out, extension);
}

int translateFile(int noPrompt) {
  resultCode = RESULT_NONE;
  if (paneCount[PC_PANE] <= 0 || currentPcEntry == nullptr) return 0;
  if (currentPcEntry->attr == ATTR_DIRECTORY) return 0;
  if (refuseWithoutTranslators()) return 0;
  char source[XLATE_TEXT_BYTES];
  std::snprintf(source, sizeof source, "%s", currentPcEntry->name);
  char target[XLATE_TEXT_BYTES];
  defaultTargetName(source, translatorTable[settings.toTranslator].extension, target);
  if (!noPrompt) {
    if (!askTargetName(source, target)) return 0;
    openProgressScreen();
  }
  resultCode = RESULT_OK;
  setAttr(TTY_ATTR);
  ttyPutChar('\n');
  // Unasked, a file with the TO extension would be replaced by its own
  // translation: it is refused as a document that cannot be opened.
  if (noPrompt && namesSameFile(source, target)) {
    resultCode = MODULE_RESULT_OPEN_FAILED;
    showModuleResult(source, resultCode);
    return 0;
  }
  // No document of a group X-late replaces another one it has written.
  if (runActive && writtenByRun(target)) {
    resultCode = MODULE_RESULT_OPEN_FAILED;
    char text[XLATE_TEXT_BYTES] = "";
    append(text, target);
    append(text, " is the translation of another file");
    showFailure(source, text);
    return 0;
  }
  if (!overwriteAllowed(target)) {
    resultCode = XLATE_DECLINED;
    return 0;
  }
  return fromStep(source) && toStep(source, target);
}

void translateTagged() {
  if (refuseWithoutTranslators()) return;
  openProgressScreen();
  int16_t saved = barIndex;
  int count = 0;
  runTargetCount = 0;
  runActive = 1;
  for (int16_t i = 0; i < paneCount[PC_PANE]; ++i) {
    barIndex = i;
    currentPcEntry = &pcEntries[i];
    if (currentPcEntry->tagged == 0) continue;
    if (translateFile(1)) {
      currentPcEntry->tagged = 0;
      ++count;
    }
  }
  runActive = 0;
  runTargetCount = 0;
  if (paneLeftOut[PC_PANE] > 0) {
    char line[LEFT_OUT_TEXT_BYTES];
    leftOutText(paneLeftOut[PC_PANE], line, sizeof line);
    setAttr(NAME_ATTR);
    ttyPutChar('\n');
    ttyPutString(line);
  }
  showTranslatedCount(count);
  barIndex = saved;
}

void showTranslatedCount(int count) {
  beep();
  setAttr(NAME_ATTR);
  ttyPutChar('\n');
  ttyPutChar('\n');
  char line[XLATE_TEXT_BYTES];
  std::snprintf(line, sizeof line, "%d File(s) Translated. Press any key to continue...", count);
  ttyPutString(line);
  ttyPutChar('\n');
  getPromptKey();
  drawMainFrame();
  char here[1] = "";
  logPcDirectory(here);
  drawPane(MAC_PANE);
}
