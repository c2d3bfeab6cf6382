#pragma once
// The EXIF orientation tag and turning a decoded picture upright by it.
#include "platform/MemoryBlock.h"

#include <cstddef>
#include <cstdint>

// The Orientation (0x0112) of IFD0 in EXIF data laid out as TIFF ("II*\0" or "MM\0*" first), read
// with every offset checked; 0 when it is absent or out of 1..8.
int ExifOrientation(const std::uint8_t* pBytes, std::size_t nCount);

// A new DIB holding the 8- or 24-bit DIB turned as the orientation asks (2..8; its table kept), or
// nullptr when no memory is left. The caller keeps hDib.
HDIB OrientDib(HDIB hDib, int nOrientation);
