// rtfwrite: the TO module for RTF documents.
#include "modules/common/frame.h"
#include "modules/rtfwrite/writer.h"

int main(int argc, char **argv) {
  return moduleRun(argc, argv, RTFW_FORMAT_NAME, MODULE_TO, rtfwConvert);
}
