#include "files/commandkey.h"

#include "screen/criticalerror.h"
#include "screen/keyinput.h"

KeyCode getCommandKey(int probeLink) {
  (void)probeLink;
  KeyCode key;
  criticalErrorFlag = 0;
  do {
    key = waitKeyTimed();
  } while (isNoKey(key));
  return foldKey(key);
}
