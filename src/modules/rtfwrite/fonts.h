// The fonts an intermediate file names with SFT codes, gathered before the
// conversion, because an RTF document lists its fonts in its header.
#pragma once

#include <cstdint>

// Fonts named by SFT codes beyond this many keep the default font.
constexpr int RTFW_MAX_FONTS = 32;

// Reads the file at hostPath for SFT codes and keeps each distinct font name
// (at most RTFW_MAX_FONTS, each cut to SCAN_TEXT bytes). A file that cannot
// be read gives no fonts (the conversion then reports the failure).
void rtfwGatherFonts(const char *hostPath);
// Fonts gathered; font i (0-based) is RTF font i + 1, font 0 the default.
int rtfwFontCount();
const uint8_t *rtfwFontName(int index, int *length);
// The RTF font number of the name (1 on), 0 when it was not gathered.
int rtfwFontNumber(const uint8_t *name, int length);
