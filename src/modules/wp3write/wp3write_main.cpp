// wp3write: the TO module for WordPerfect 3.0 documents.
#include "modules/common/frame.h"
#include "modules/wp3write/writer.h"

int main(int argc, char **argv) {
  return moduleRun(argc, argv, WP3W_FORMAT_NAME, MODULE_TO, wp3wConvert);
}
