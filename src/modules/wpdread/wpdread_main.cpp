// wpdread: the FROM module for every WordPerfect version libwpd reads.
#include "modules/wpdread/reader.h"

int main(int argc, char **argv) { return wpdrRun(argc, argv); }
