// wp3read: the FROM module for WordPerfect 3.0 documents.
#include "modules/common/frame.h"
#include "modules/wp3read/reader.h"

int main(int argc, char **argv) {
  return moduleRun(argc, argv, WP3R_FORMAT_NAME, MODULE_FROM, wp3rConvert);
}
