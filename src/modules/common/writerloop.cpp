/*
 * Defines the one code record that loop and routines share, overwritten at each code.
 */
#include "modules/common/writerloop.h"

ScannedCode writerScanned;
