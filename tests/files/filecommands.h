// View, Erase and Rename against the real macpartner on a pseudo-terminal:
// a temporary root with the volume "Disk", a temporary PC folder as the
// current DOS directory, the headless screen, and keys that a test can type
// when the screen shows what it waits for (typeWhen).
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../link/pc_folder.h"
#include "files/lists.h"
#include "link/requests.h"
#include "platform/dosfs.h"
#include "platform/keyboard.h"
#include "screen/commandbar.h"

// The refill of the key queue: the test's function, called when a reader
// finds no key.
inline std::function<void()>& keyRefill() {
  static std::function<void()> refill;
  return refill;
}
inline void callKeyRefill() {
  if (keyRefill()) keyRefill()();
}

class FileCommands : public PcFolderTest {
 protected:
  void SetUp() override {
    PcFolderTest::SetUp();
    if (HasFatalFailure()) return;
    activePane = previousPane = PC_PANE;
    barIndex = previousBarIndex = 0;
    paneTop[0] = paneTop[1] = paneCount[0] = paneCount[1] = 0;
    linkUp = 0;
    macPath[0] = 0;
    std::memcpy(primaryEraseWord, "Erase", 6);
  }
  void TearDown() override {
    keyRefill() = nullptr;
    keyboardWhenEmpty(nullptr);
    PcFolderTest::TearDown();
  }

  // Starts the partner, opens COM1 and enters the folder ("Disk:" by default).
  void link(const char* folder = "Disk:") {
    ASSERT_TRUE(partner.start());
    openCom1();
    ASSERT_EQ(changeMacFolder(folder), 1) << resultCode;
    linkUp = 1;
    listMacFolder();
  }

  // Types keys from f whenever the queue runs dry; f sees the screen as it
  // is at that moment.
  void typeWhen(std::function<void()> f) {
    keyRefill() = std::move(f);
    keyboardWhenEmpty(callKeyRefill);
  }

  // Lists the pane and puts the bar on the entry of that name (-1 if none).
  int16_t onPc(const std::string& name) {
    char here[1] = "";
    listPcDirectory(here);
    activePane = PC_PANE;
    barIndex = find(PC_PANE, name);
    currentPcEntry = &pcEntries[barIndex < 0 ? 0 : barIndex];
    return barIndex;
  }
  int16_t onMac(const std::string& name) {
    listMacFolder();
    activePane = MAC_PANE;
    barIndex = find(MAC_PANE, name);
    if (macPath[0] == 0) std::memcpy(primaryEraseWord, "Eject", 6);
    return barIndex;
  }
  int16_t find(int pane, const std::string& name) {
    for (int i = 0; i < paneCount[pane]; ++i) {
      if (name == (pane == PC_PANE ? pcEntries[i].name : macEntries[i].name))
        return static_cast<int16_t>(i);
    }
    return -1;
  }

  void readOnly(const std::string& hostPath) { chmod(hostPath.c_str(), 0444); }
  std::vector<std::string> names(const std::string& folder) { return folderNames(folder); }
  std::vector<std::string> pcNames() { return folderNames(pc); }
  // Rows 0-23, trailing blanks cut, one line each, empty rows at the end cut.
  std::string screenText() {
    std::string s = screenRows();
    s.erase(s.find_last_not_of('\n') + 1);
    return s;
  }
};
