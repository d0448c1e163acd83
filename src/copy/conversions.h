// The two copy loops: every byte of a copy goes from the source transfer
// file to the target (link/transfer.h), converting line ends or filtering to
// plain ASCII on the way. The direction follows the source handle: a PC
// handle copies to the Macintosh, MAC_HANDLE to the PC. Once per 128 bytes
// the loops report the block being copied and ask whether to stop
// (link/copyhooks.h); a stop gives resultCode 20 and transferError. They end
// at the source's end or at the first transferError and report nothing
// else themselves.
#pragma once
#include <cstdint>

// A target that is no file: the loops hand each byte to copySink instead
// (the read-back comparison of copy/verify.h). No DOS handle has this value.
constexpr uint16_t SINK_HANDLE = 0xFFFF;
extern void (*copySink)(uint8_t byte);

// Every byte unchanged; with convertCrLf (and not MacBinary) PC to
// Macintosh drops the LF of each CR LF, Macintosh to PC adds an LF after
// each CR that is not followed by one, the file's last CR included.
void copyPlain(uint16_t source, uint16_t target);
// Drops the soft characters 8Dh, 89h and A0h (and an LF right after 8Dh),
// strips bit 7, drops control characters but TAB, CR and LF, and DEL; then
// with convertCrLf converts the line ends of the bytes left as copyPlain
// (41 0D 07 42 reaches the PC as 41 0D 0A 42). Every byte read counts
// towards the block number. A MacBinary stream is copied as copyPlain
// copies it, unfiltered.
void copyAscii(uint16_t source, uint16_t target);
