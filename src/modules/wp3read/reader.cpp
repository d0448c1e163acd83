#include "modules/wp3read/reader.h"

#include "modules/common/codeio.h"
#include "modules/common/codes.h"
#include "modules/common/exitcode.h"
#include "modules/common/input.h"
#include "modules/common/output.h"
#include "modules/wp3read/functions.h"

#include <cstddef>

namespace {

constexpr uint8_t PAGE_NUMBER = 0x0E;  // "#" inside header and footnote text
constexpr uint8_t MERGE_END = '^';     // ends the text of MG0
constexpr uint8_t HEADER_TEXT_END = 0xFF;
constexpr uint8_t HEADER_BYTE = 0xD1;
constexpr uint8_t FOOTNOTE_BYTE = 0xD2;
constexpr uint8_t LRT_BYTE = 0xE0;
constexpr uint8_t HEADER_NO_TEXT = 0xFF; // fifth header byte of an empty header
constexpr int EMPTY_HEADER_LEFT = 10;    // margins supplied for an empty header
constexpr int EMPTY_HEADER_RIGHT = 74;

// What a rule leaves to do: the caller writes the code's RS, or nothing.
enum RuleResult { RULE_FAILED = 0, RULE_DONE = 1, RULE_FINISHED = 2 };

// Set once a read found the end of the input (or failed): every loop stops.
bool inputEnded = false;

inline bool isText(uint8_t c)
{
    return static_cast<uint8_t>(c - 0x20) < 0x60;
}

// Reads the next byte: 1, or 0 at the end of the input or after a failed read.
inline int next(uint8_t *c)
{
    if (inputEnded)
        return 0;
    if (readInputByte(c))
        return 1;
    inputEnded = true;
    return 0;
}

// Copies the run of characters that stands in the input buffer straight into
// the output buffer, as far as both buffers reach.
void copyTextRun()
{
    const uint8_t *in = inputNext;
    uint8_t *out = outputNext;
    size_t room = static_cast<size_t>(outputLimit - out);
    size_t avail = static_cast<size_t>(inputLimit - in);
    const uint8_t *stop = in + (avail < room ? avail : room);
    while (in < stop && isText(*in))
        *out++ = *in++;
    inputNext = in;
    outputNext = out;
}

int convertFunction(uint8_t b, int depth);

// The parameter bytes up to the closing byte (or the end of the input), as
// decimal numbers or hex bytes; CEP and STP halve each, SFL the second and
// the fourth.
int byteList(uint8_t closing, Wp3rRule rule)
{
    uint8_t c;
    for (int index = 0; next(&c) && c != closing; index++) {
        int value = c;
        int ok;
        if (rule == WP3R_HEX) {
            ok = writeHexParameter(value);
        } else {
            if (rule == WP3R_HALVED || (rule == WP3R_SFL && (index == 1 || index == 3)))
                value /= 2;
            ok = writeDecimalParameter(value);
        }
        if (!ok)
            return 0;
    }
    return moduleExitCode == 0;
}

// Reads count parameter bytes into p; returns how many the input still held.
int readFixed(uint8_t *p, int count)
{
    int n = 0;
    while (n < count && next(&p[n]))
        n++;
    return n;
}

// LRT: the two parameter bytes themselves are carried as the two numbers, so
// that the writer puts the same bytes back; the rest up to 0xE0 is skipped.
int lrtRule()
{
    uint8_t p[2];
    int n = readFixed(p, 2);
    for (int i = 0; i < n; i++)
        if (!writeDecimalParameter(p[i]))
            return 0;
    uint8_t c;
    while (next(&c) && c != LRT_BYTE) {
    }
    return moduleExitCode == 0;
}

// The bytes that build the codes of the intermediate file cannot stand in a
// text parameter.
inline bool isCodeControl(uint8_t c)
{
    return c == CTL_ESC || c == CTL_GS || c == CTL_US || c == CTL_RS;
}

// MG0: the bytes up to "^" unchanged, then US. ESC, GS, US and RS are left
// out: in the parameter they would break the code (the writer drops a US
// there anyway).
int mergeNameRule()
{
    uint8_t c;
    while (next(&c) && c != MERGE_END)
        if (!isCodeControl(c) && !writeOutputByte(c))
            return 0;
    return moduleExitCode == 0 && writeOutputByte(CTL_US);
}

// One byte of enclosed or merge text: a character, or a nested function.
inline int textOrFunction(uint8_t c, int depth)
{
    return isText(c) ? writeOutputByte(c) : convertFunction(c, depth + 1);
}

// MG3, MG6, MG9: characters and nested functions up to the closing byte b,
// then US.
int mergeTextRule(uint8_t b, int depth)
{
    uint8_t c;
    while (next(&c) && c != b)
        if (!textOrFunction(c, depth))
            return 0;
    return moduleExitCode == 0 && writeOutputByte(CTL_US);
}

// SPS, SBS: every character of a run carries the function byte b in front;
// the run becomes one SPS ... EPS (SBS ... EBS) pair.
int scriptRule(uint8_t b, int closing, int depth)
{
    if (!writeCodeEnd())
        return RULE_FAILED;
    uint8_t c;
    while (next(&c)) {
        if (!textOrFunction(c, depth))
            return RULE_FAILED;
        if (!next(&c))
            break;
        if (c != b) {
            if (!pushBackInput(c))
                return RULE_FAILED;
            break;
        }
    }
    if (moduleExitCode != 0 || !writeCode(closing))
        return RULE_FAILED;
    return RULE_FINISHED;
}

// Footnote and header text: RS ends the opening code; characters, "#" for
// 0x0E and nested functions follow up to the closing byte; then ESC GS and
// the closing code's name (its parameters and RS are the caller's).
int enclosedText(uint8_t closingByte, int closingCode, int depth)
{
    if (!writeCodeEnd())
        return 0;
    uint8_t c;
    while (next(&c) && c != closingByte) {
        int ok = c == PAGE_NUMBER ? writeOutputByte('#') : textOrFunction(c, depth);
        if (!ok)
            return 0;
    }
    return moduleExitCode == 0 && writeCodeStart(closingCode);
}

// FTN: five parameter bytes, the third left out, then the footnote text up to
// 0xD2 and EFT.
int footnoteRule(int depth)
{
    uint8_t p[5];
    int n = readFixed(p, 5);
    for (int i = 0; i < n; i++)
        if (i != 2 && !writeDecimalParameter(p[i]))
            return RULE_FAILED;
    return enclosedText(FOOTNOTE_BYTE, CODE_EFT, depth) ? RULE_DONE : RULE_FAILED;
}

// 0xD1: a header (HF1) or footer (HF2) with its text up to 0xFF, then HFX
// with the bytes up to the closing 0xD1. An empty one (fifth byte 0xFF) is
// announced by HFD and gets the default margins. The caller writes the final
// RS.
int headerRule(int depth)
{
    uint8_t p[6];
    int n = readFixed(p, 5);
    bool empty = n == 5 && p[4] == HEADER_NO_TEXT;
    if (empty) {
        if (!writeCode(CODE_HFD))
            return RULE_FAILED;
        p[4] = EMPTY_HEADER_LEFT;
        p[5] = EMPTY_HEADER_RIGHT;
        n = 6;
    } else if (n == 5 && next(&p[5])) {
        n = 6;
    }
    bool footer = n == 0 || (p[0] & 3) < 2;
    if (!writeCodeStart(footer ? CODE_HF2 : CODE_HF1))
        return RULE_FAILED;
    int ok = 1;
    if (n > 0)
        ok = writeHexParameter(p[0]);
    if (ok && n > 1)
        ok = writeDecimalParameter(p[1] / 2);
    for (int i = 4; ok && i < n; i++)
        ok = writeDecimalParameter(p[i]);
    ok = ok && writeDecimalParameter(0) && writeTextParameter(
        reinterpret_cast<const uint8_t *>(footer ? "02" : "64"), 2);
    if (!ok)
        return RULE_FAILED;
    if (empty)
        ok = writeCodeEnd() && writeCodeStart(CODE_HFX);
    else
        ok = enclosedText(HEADER_TEXT_END, CODE_HFX, depth);
    uint8_t c;
    if (ok && next(&c))
        ok = writeDecimalParameter(c / 2);
    if (ok && next(&c))
        ok = writeHexParameter(c);
    return ok && byteList(HEADER_BYTE, WP3R_DECIMAL) ? RULE_DONE : RULE_FAILED;
}

inline bool nests(Wp3rRule rule)
{
    return rule == WP3R_MERGE_TEXT || rule == WP3R_SCRIPT || rule == WP3R_HEADER ||
           rule == WP3R_FOOTNOTE;
}

// Converts the function b (already read) with its parameters and enclosed
// text. 1, or 0 with the exit code.
int convertFunction(uint8_t b, int depth)
{
    const Wp3rFunction &f = wp3rFunctions[b];
    if (f.rule == WP3R_HYPHEN)
        return writeOutputByte('-');
    if (f.rule == WP3R_NO_ENTRY || (nests(f.rule) && depth >= WP3R_MAX_NESTING))
        return writeHexCode(b);
    int result;
    if (f.rule == WP3R_HEADER) {
        result = headerRule(depth);
    } else {
        if (!writeCodeStart(f.code))
            return 0;
        switch (f.rule) {
        case WP3R_DECIMAL:
        case WP3R_HEX:
        case WP3R_HALVED:
        case WP3R_SFL:
            result = byteList(b, f.rule);
            break;
        case WP3R_LRT:
            result = lrtRule();
            break;
        case WP3R_MERGE_NAME:
            result = mergeNameRule();
            break;
        case WP3R_MERGE_TEXT:
            result = mergeTextRule(b, depth);
            break;
        case WP3R_SCRIPT:
            result = scriptRule(b, f.closing, depth);
            break;
        case WP3R_FOOTNOTE:
            result = footnoteRule(depth);
            break;
        default: // WP3R_SINGLE
            result = RULE_DONE;
            break;
        }
    }
    if (result == RULE_FAILED)
        return 0;
    return result == RULE_FINISHED || writeCodeEnd();
}

} // namespace

int wp3rConvert()
{
    inputEnded = false;
    if (!writeOpeningCodes())
        return 0;
    for (;;) {
        copyTextRun();
        uint8_t b;
        if (!next(&b))
            break;
        int ok = isText(b) ? writeOutputByte(b) : convertFunction(b, 0);
        if (!ok)
            return 0;
    }
    return moduleExitCode == 0;
}
