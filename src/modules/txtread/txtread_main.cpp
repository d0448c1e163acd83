// txtread: the FROM module for plain text.
#include "modules/txtread/reader.h"

int main(int argc, char **argv) { return txtrRun(argc, argv); }
