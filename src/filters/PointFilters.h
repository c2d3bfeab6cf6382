#pragma once
// Point operations: colour to grey and colour inversion.
#include "platform/Progress.h"
#include "platform/Raster.h"
#include "platform/RgbBytes.h"

#include <cstdint>

// Grey level trunc(0.299 R + 0.589 G + 0.114 B), in double, into all three channels of every pixel with
// 1 <= x <= w-2, 1 <= y <= h-2 of `result` (at least w x h); other pixels are left as they are.
// Reports x / w * 100 after each column x = 1..w-2; the progress control is not stepped.
// Runs its plain version (ColourToGreyPlain.cpp) when UsePlainCode() is true at the call.
bool ColourToGrey(const CRaster& source, CRaster& result, CProgress& progress);
// The same picture and reports, computed as the rule reads, one pixel at a time on this thread.
bool ColourToGreyPlain(const CRaster& source, CRaster& result, CProgress& progress);

// Inverts every pixel of `source` against the largest red, green and blue found outside the last
// column and row: each channel becomes |max - value| (low 8 bits), written to all w x h of `result`.
// Reports x / w * 100 and steps the progress control after each column x = 0..w-1.
bool InvertColours(const CRaster& source, CRaster& result, CProgress& progress);

// The invert command's whole picture, InvertColours in the frame's black border, from `source`'s bytes
// into the w x h x 3 packed bytes at `out`, across threads. Reports nothing; false when it stopped at
// a cancel request (some rows then unwritten).
bool InvertColoursBytes(const CRgbBytesView& source, std::uint8_t* out, const CProgress& progress);

// The per-channel maxima (as a colour) over x = 0..w-2, y = 0..h-2; black when that range is empty.
COLORREF InversionMaxima(const CRaster& source);
