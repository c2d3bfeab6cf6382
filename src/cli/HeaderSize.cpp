/*
 * Finds a picture's width and height from its headers alone. A file that starts with "BM" is
 * measured here from its BMP fields; the others go through DescribeImageSource, whose sides are
 * exchanged when the EXIF orientation calls for it.
 */
#include "cli/HeaderSize.h"

#include "dib/BmpSource.h"
#include "io/ImageDecode.h"
#include "platform/File.h"

#include <cstdlib>

namespace {
std::int32_t Int32At(const std::uint8_t* p)
{
    // The top byte is made unsigned before the shift, because 0x80 or more shifted by 24 does not
    // fit an int.
    return std::int32_t(p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24);
}
int Int16At(const std::uint8_t* p) { return p[0] | p[1] << 8; }

// The BMP file header and the start of the information header: the core header's 16-bit sides or
// the later headers' 32-bit ones (a negative height is a top-down picture).
std::optional<CHeaderSize> BmpHeaderSize(CBmpSource& source)
{
    std::uint8_t h[26] = {};
    if (!source.ReadAt(0, h, 22))
        return std::nullopt;
    const std::int32_t nInfoSize = Int32At(h + 14);
    if (nInfoSize == 12)
        return CHeaderSize{Int16At(h + 18), Int16At(h + 20)};
    if (nInfoSize < 40 || !source.ReadAt(0, h, 26))
        return std::nullopt;
    const std::int32_t w = Int32At(h + 18), y = Int32At(h + 22);
    // INT32_MIN is refused because its absolute value does not fit 32 bits.
    if (w <= 0 || y == 0 || y == INT32_MIN)
        return std::nullopt;
    return CHeaderSize{w, std::abs(y)};
}
} // namespace

std::optional<CHeaderSize> ReadHeaderSize(const std::string& strPath)
{
    CFile file;
    if (!file.Open(strPath, CFile::modeRead))
        return std::nullopt;
    CBmpFileSource source(file);
    std::uint8_t magic[2] = {};
    if (source.Size() >= 2 && source.ReadAt(0, magic, 2) && magic[0] == 'B' && magic[1] == 'M')
        return BmpHeaderSize(source);
    std::string strError;
    const auto d = DescribeImageSource(source, strError);
    if (!d || d->nWidth <= 0 || d->nHeight <= 0)
        return std::nullopt;
    // Orientations 5 to 8 exchange rows and columns: 4000 x 3000 stored with orientation 6 is
    // shown as 3000 x 4000.
    const bool bTurned = d->nExifOrientation >= 5;
    return CHeaderSize{bTurned ? d->nHeight : d->nWidth, bTurned ? d->nWidth : d->nHeight};
}
