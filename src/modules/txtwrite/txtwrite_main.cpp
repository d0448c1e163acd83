// txtwrite: the TO module for plain text.
#include "modules/common/frame.h"
#include "modules/txtwrite/writer.h"

int main(int argc, char **argv) {
  return moduleRun(argc, argv, TXTW_FORMAT_NAME, MODULE_TO, txtwConvert);
}
