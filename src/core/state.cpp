/*
 * Defines the shared globals with their start-up values and takes the four large buffers from the
 * heap. The buffers start out null, and allocateBuffers must succeed before they are used.
 */
#include "core/state.h"

#include <cstdlib>

int16_t resultCode = 0;
uint16_t activePane = PC_PANE;
uint16_t previousPane = PC_PANE;
int16_t barIndex = 0;
int16_t previousBarIndex = 0;
int16_t paneTop[2] = {0, 0};
int16_t paneCount[2] = {0, 0};
int16_t paneSavedBar[2] = {0, 0};
int32_t paneLeftOut[2] = {0, 0};
uint16_t linkUp = 0;
uint8_t commandLetter = 'H';
uint16_t exceptionListRequested = 0;
char startDirectory[PATH_BYTES] = "";
char pcDirectory[PATH_BYTES] = "";
char macPath[PATH_BYTES] = "";
uint16_t macPathCut = 0;
char macPaneFolder[PATH_BYTES] = "";
uint32_t pcFreeBytes = 0;
uint32_t pcFreeKilobytes = 0;
uint32_t macFreeBytes = 0;
PcEntry* currentPcEntry = nullptr;
uint16_t criticalErrorFlag = 0;

PcEntry* pcEntries = nullptr;
MacEntry* macEntries = nullptr;
uint8_t* transferBuffer = nullptr;
uint8_t* screenSaveBuffer = nullptr;

namespace {

template <typename T>
int take(T*& buffer, int bytes) {
  // The null test makes a repeated call harmless: after a partial failure only the buffers still
  // lacking are requested. New memory comes zeroed, so fresh entries start untagged with empty
  // names.
  if (buffer == nullptr) buffer = static_cast<T*>(std::calloc(1, static_cast<size_t>(bytes)));
  return buffer != nullptr;
}

}  // namespace

int allocateBuffers() {
  return take(pcEntries, PC_ENTRIES_BYTES) && take(macEntries, MAC_ENTRIES_BYTES) &&
         take(transferBuffer, TRANSFER_BUFFER_BYTES) && take(screenSaveBuffer, SCREEN_SAVE_BYTES);
}
