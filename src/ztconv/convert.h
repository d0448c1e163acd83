// One document through the FROM and TO modules: the modules work in a
// private folder of their own (the document linked into it, the
// intermediate file named there with "/T="), so that no two runs, and no
// ztmac in the same folder, share an intermediate file; the result takes
// its place beside the document (or in the output folder) only when both
// modules succeeded.
#pragma once

#include "translate/translators.h"

constexpr int ZTCONV_PATH_BYTES = 4096;

// Converts the document at path from the format from (nullptr: by its
// signature) to the format to. 1 when it was converted, the output in place
// (a warning of a module is named on stderr and still counts); 0 with the
// reason on stderr: the document cannot be read, no translator for its
// format, the output exists (without force) or would replace the document or
// an output of this run, a module failed (its message), the output could
// not be put in place. A failed document leaves no output and no private
// folder behind.
int convertDocument(const char* path, const TranslatorEntry* from, const TranslatorEntry* to,
                    const char* outputDir, int force);

// 1 once a conversion was stopped by Ctrl-C (the run should end).
int conversionInterrupted();
