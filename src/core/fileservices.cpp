// File search along PATH, file stamps and the settings save.
#include "core/fileservices.h"

#include <cstring>

#include "core/settings.h"
#include "core/state.h"
#include "platform/dosfs.h"
#include "platform/install.h"

namespace {

constexpr int PATH_VALUE_BYTES = 4096;
constexpr int SAVE_PATH_BYTES = 80;  // the path of the file to save into

// The terminator needs a place too, so a size of 80 admits at most 79 characters. A text that does
// not fit leaves result as it was, which lets inFolders go on to the next element.
int copyIfFits(const char* text, char* result, int size) {
  size_t length = std::strlen(text);
  if (size <= 0 || length >= static_cast<size_t>(size)) return 0;
  std::memcpy(result, text, length + 1);
  return 1;
}

int isNormalFile(const char* name) {
  DosFindRecord record;
  return dosFindFirst(name, 0, &record);
}

// 1 if the open file holds length bytes of marker at offset.
int markerAt(int handle, uint32_t offset, const char* marker, int length) {
  // The length test comes first in the chain below because it bounds the read to this array. A
  // short read counts as no marker.
  char found[SETTINGS_MARKER_BYTES];
  uint32_t position = 0, got = 0;
  return length <= SETTINGS_MARKER_BYTES &&
         dosSeek(handle, static_cast<int32_t>(offset), DOS_SEEK_START, &position) &&
         dosRead(handle, found, static_cast<uint32_t>(length), &got) &&
         got == static_cast<uint32_t>(length) &&
         std::memcmp(found, marker, static_cast<size_t>(length)) == 0;
}

// Looks for name in each element of a ";"-separated folder list, from the
// left; 1 with the first path found in result.
int inFolders(const char* list, const char* name, char* result, int size) {
  const char* element = list;
  for (;;) {
    const char* end = std::strchr(element, ';');
    size_t length = end ? static_cast<size_t>(end - element) : std::strlen(element);
    char candidate[CANDIDATE_BYTES];
    // The count covers the folder, the backslash and the name, and the strict comparison leaves
    // one byte for the NUL: 127 characters pass, 128 do not.
    if (length + 1 + std::strlen(name) < sizeof candidate) {
      std::memcpy(candidate, element, length);
      candidate[length] = '\\';
      std::strcpy(candidate + length + 1, name);
      if (isNormalFile(candidate) && copyIfFits(candidate, result, size)) return 1;
    }
    // The last element has no semicolon after it, so a null end means the list is used up.
    if (!end) return 0;
    element = end + 1;
  }
}

}  // namespace

int findOnPath(const char* name, char* result, int size) {
  if (size > 0) result[0] = '\0';
  if (isNormalFile(name)) return copyIfFits(name, result, size);
  // One static buffer serves both lists. The installed folders overwrite PATH only once its search
  // has failed, so a match along PATH wins.
  static char folders[PATH_VALUE_BYTES];
  if (dosGetPath(folders, sizeof folders) && inFolders(folders, name, result, size)) return 1;
  return installGetFolders(folders, sizeof folders) && folders[0] != '\0' &&
         inFolders(folders, name, result, size);
}

int getFileStamp(int handle, uint16_t* time, uint16_t* date) {
  return dosGetFileStamp(handle, time, date);
}

int setFileStamp(int handle, uint16_t time, uint16_t date) {
  return dosSetFileStamp(handle, time, date);
}

int readFileStamp(const char* name, uint16_t* time, uint16_t* date) {
  int handle;
  if (!dosOpen(name, DOS_OPEN_READ, &handle)) return 0;
  int ok = getFileStamp(handle, time, date);
  // The handle is closed whether or not the stamp could be read, hence the result kept in ok.
  dosClose(handle);
  return ok;
}

uint32_t settingsBlockOffset = 0;

// Only success is remembered: a failed attempt is made again at the next call. settingsBlockOffset
// stays 0 until the marker has been seen at the computed place, so callers must get 1 before using
// it.
int locateSettingsBlock() {
  static int located = 0;
  if (located) return 1;
  uint32_t offset;
  int handle;
  if (!dosProgramFileOffset(&settings, &offset) || !dosOpenProgramFile(&handle)) return 0;
  located = markerAt(handle, offset, settings.marker, SETTINGS_MARKER_BYTES);
  dosClose(handle);
  if (located) settingsBlockOffset = offset;
  return located;
}

int saveSettings(const char* name, uint32_t offset, const void* source, int length) {
  char found[SAVE_PATH_BYTES];
  if (findOnPath(name, found, sizeof found) &&
      dosPatchFile(found, offset, settings.marker, SETTINGS_MARKER_BYTES, source, length))
    return 1;
  resultCode = ERR_SETTINGS_NOT_SAVED;
  return 0;
}

// The per-user record is written only when the search finds no program file or the one found is
// not the user's own. Once the program file is chosen, a failure there is reported and does not
// fall back to the other record.
int saveSettingsRecord() {
  char found[SAVE_PATH_BYTES];
  if (findOnPath(PROGRAM_FILE_NAME, found, sizeof found) && installFileIsUsersOwn(found)) {
    if (!locateSettingsBlock()) {
      resultCode = ERR_SETTINGS_NOT_SAVED;
      return 0;
    }
    // The words follow the marker without padding (10 + 36 bytes, asserted in settings.h), so one
    // run from baudCode covers them through toTranslator.
    if (!saveSettings(PROGRAM_FILE_NAME, settingsBlockOffset, &settings.baudCode,
                      SETTINGS_WORDS_BYTES))
      return 0;
    // A record kept for the user would otherwise stand in for this one.
    userSettingsRemove();
    return 1;
  }
  if (userSettingsWrite(&settings.baudCode, SETTINGS_WORDS_BYTES)) return 1;
  resultCode = ERR_SETTINGS_NOT_SAVED;
  return 0;
}

int loadUserSettings() {
  // Reading into a copy keeps the live settings whole when the read fails or a word is out of
  // range. The copy also brings the marker along, which the read does not touch.
  SettingsBlock kept = settings;
  if (!userSettingsRead(&kept.baudCode, SETTINGS_WORDS_BYTES) || !settingsValid(kept)) return 0;
  settings = kept;
  return 1;
}
