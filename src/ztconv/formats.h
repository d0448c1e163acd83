// The formats ztconv converts between: the translator table of CONFIG.ZTM,
// looked up by name or code, and the FROM format a document's first bytes
// point to.
#pragma once

#include <cstdint>

#include "translate/translators.h"

constexpr const char* WORDPERFECT_ALL_CODE = "WPD";  // FF "WPC": every version, libwpd
constexpr const char* WORDPERFECT_3_CODE = "WP3";    // WordPerfect 4.x and 3.0
constexpr const char* TEXT_CODE = "TXT";
constexpr int SIGNATURE_BYTES = 4096;  // the start of a document looked at

// The entry whose name (case aside) or else code (case aside; the first of
// the table with it) is format; nullptr when none is.
const TranslatorEntry* findFormat(const char* format);
// The first entry with code (case aside); nullptr when none has it.
const TranslatorEntry* findCode(const char* code);
// 1 when the entry's module "QVL" + code + suffix is found as X-late finds it.
int moduleInstalled(const TranslatorEntry* entry, const char* suffix);

// The code of the FROM format the first count bytes of a document point
// to: WORDPERFECT_ALL_CODE for FF "WPC"; WORDPERFECT_3_CODE for bytes that
// are no UTF-8 and hold a WordPerfect function (a byte C0h-FEh coming again
// within 64 bytes, a control byte other than tab, line and page ends
// between, as parameters are); TEXT_CODE for anything else.
const char* signatureCode(const uint8_t* bytes, int count);
