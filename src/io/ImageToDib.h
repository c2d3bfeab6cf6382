#pragma once
// A decoded picture as a packed DIB with a 40-byte header: grey pictures 8-bit with a grey palette,
// palette pictures 8-bit with their palette, everything else 24-bit. Transparent pixels are laid
// over white; 16-bit channels are rounded to 8 bits.
#include "platform/MemoryBlock.h"

#include <cstdint>

class QImage;

// A new block, or nullptr when the picture is empty or the block cannot be had. bPaletteFormat: the
// file's format holds palette pictures only (GIF), so a reader's 32-bit result is turned back into one.
HDIB DibFromImage(const QImage& image, bool bPaletteFormat = false);

// The rounding used for every channel and for compositing, shared with the tests.
inline unsigned Round16To8(unsigned nValue) { return (nValue + 128) / 257; }
inline unsigned OverWhite8(unsigned nValue, unsigned nAlpha) { return (nValue * nAlpha + 255 * (255 - nAlpha) + 127) / 255; }
inline unsigned OverWhite16(unsigned nValue, unsigned nAlpha)
{
    return unsigned((std::uint64_t(nValue) * nAlpha + std::uint64_t(65535) * (65535 - nAlpha) + 32767) / 65535);
}
