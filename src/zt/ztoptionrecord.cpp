/*
 * Holds the one options record, all zero until it is filled.
 */
#include "zt/ztoptionrecord.h"

ZtOptions ztOptions;
