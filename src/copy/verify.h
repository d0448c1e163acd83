// Reading a copy back. The link's 8-bit additive checksum misses two errors
// in one frame that cancel out (one bit set, the same bit cleared in another
// byte), so a copy can arrive changed with no error seen. With verifyCopies
// set, every copy is read again through the link and compared with what it
// should hold; a difference makes the copy engine copy the file again
// (copy/copyone.h). The comparison runs the copy loops of copy/conversions.h
// a second time, so the conversions of the copy apply to it as well.
#pragma once
#include <cstdint>

// Copies of one file after the first, when each read-back differs.
constexpr int VERIFY_RECOPIES = 3;

// 1 when every copy is read back and compared (zt --verify, ZTMAC_VERIFY=on).
extern int verifyCopies;

// After a copy from the Macintosh, before the PC target takes its place:
// pcTarget is its handle, open for reading and writing, with its last
// pcIndex bytes still in transferBuffer. Reads source again from the
// current Macintosh folder as the copy read it and compares the converted
// bytes with every byte of the target. 1 the same; 0 with resultCode 27 (a
// difference) or the code of the failed read. The target stays open, its
// position at its end.
int verifyPcTarget(const char* source, uint16_t pcTarget, uint16_t date, uint16_t time);
// After a copy from the PC, once the Macintosh target is closed: reads the
// target back from the current Macintosh folder in the form it was sent
// (isMacBinaryTransfer, convertIntlChars) and compares it with the PC
// source read again through the copy's conversion. A MacBinary stream is
// compared by what the partner keeps of it, since it writes a header of
// its own: type, creator, both fork lengths and both forks byte for byte.
// With convertIntlChars a character above 7Fh may come back as any other
// (the partner gives a character without a counterpart its nearest one,
// often plain ASCII); the other bytes are compared exactly. 1 the same; 0
// with resultCode 27 or the code of the failure.
int verifyMacTarget(const char* source, const char* target, uint16_t date, uint16_t time);
