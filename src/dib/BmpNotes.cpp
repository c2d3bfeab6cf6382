/*
 * Puts into words why a file cannot be read as a BMP. NotBmpReason compares the first bytes with
 * known signatures, then tries plain text, then falls back to a general sentence; EndsEarlyReason
 * only formats two counts.
 */
#include "dib/BmpNotes.h"

#include <cstring>

namespace {
bool StartsWith(const std::uint8_t* p, std::size_t n, const char* pszMagic, std::size_t nMagic)
{
    return n >= nMagic && std::memcmp(p, pszMagic, nMagic) == 0;
}

// Printable text, whitespace and UTF-8, without the control bytes binary files are full of.
bool LooksLikeText(const std::uint8_t* p, std::size_t n)
{
    // Bytes from 0x80 up pass, which lets UTF-8 through; a single zero byte is enough to fail.
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] < 0x20 && p[i] != '\n' && p[i] != '\r' && p[i] != '\t')
            return false;
    return n > 0;
}
} // namespace

std::string NotBmpReason(const std::uint8_t* p, std::size_t n)
{
    static const struct {
        const char* pszMagic;
        // Given explicitly because the TIFF signatures contain a zero byte, where strlen would
        // stop.
        std::size_t nLength;
        const char* pszKind;
    } kinds[] = {
        {"\x89PNG\r\n\x1a\n", 8, "a PNG image"},
        {"\xff\xd8\xff", 3, "a JPEG image"},
        {"GIF8", 4, "a GIF image"},
        {"II*\0", 4, "a TIFF image"},
        {"MM\0*", 4, "a TIFF image"},
        {"%PDF", 4, "a PDF document"},
    };
    for (const auto& kind : kinds)
        if (StartsWith(p, n, kind.pszMagic, kind.nLength))
            return std::string("It is ") + kind.pszKind + ", not a BMP file.";
    // RIFF also holds other formats, such as WAV, so bytes 8 to 11 decide.
    if (StartsWith(p, n, "RIFF", 4) && n >= 12 && std::memcmp(p + 8, "WEBP", 4) == 0)
        return "It is a WebP image, not a BMP file.";
    // Comes after the signatures, since GIF8 and %PDF are printable too.
    if (LooksLikeText(p, n))
        return "It is a text file, not a BMP file.";
    return "It does not start with \"BM\", as a BMP file does.";
}

std::string EndsEarlyReason(std::uint64_t nHave, std::uint64_t nPromised)
{
    return "The file ends after " + std::to_string(nHave) + " of the " + std::to_string(nPromised) +
           " bytes its header promises.";
}
