#include "files/commandkey.h"

#include "screen/keyinput.h"

KeyCode getCommandKey(int probeLink) {
  (void)probeLink;
  KeyCode key;
  do {
    key = waitKeyTimed();
  } while (isNoKey(key));
  return foldKey(key);
}
