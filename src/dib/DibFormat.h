#pragma once
// The checked reading of a packed DIB's header: what the pixels are, where each part of the
// block lies and how many bytes each needs. Everything that decodes or measures a block goes through
// ParseDibHeader, which refuses any header whose fields do not hold together.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

enum class EDibEncoding { Indexed, Rle8, Rle4, Direct16, Direct24, Direct32 };

enum : std::uint32_t {
    BI_RGB = 0,
    BI_RLE8 = 1,
    BI_RLE4 = 2,
    BI_BITFIELDS = 3,
    BI_JPEG = 4,
    BI_PNG = 5,
    BI_ALPHABITFIELDS = 6,
};

inline constexpr std::uint32_t kCoreHeaderSize = 12;
inline constexpr std::uint32_t kInfoHeaderSize = 40;

struct CDibFormat {
    std::uint32_t nHeaderSize = 0;
    bool bCore = false; // 12-byte header: 16-bit sizes, 3-byte colour-table entries
    int nWidth = 0;
    int nHeight = 0; // positive
    bool bTopDown = false;
    int nBitCount = 0;
    std::uint32_t nCompression = BI_RGB;
    EDibEncoding eEncoding = EDibEncoding::Indexed;
    std::array<std::uint32_t, 3> masks{}; // red, green, blue of the direct encodings
    std::uint32_t nMaskBytes = 0;         // masks stored right behind a 40-byte header
    std::uint32_t nEntrySize = 4;         // bytes per colour-table entry
    std::uint32_t nColourCount = 0;       // entries the block's table holds (at most 256)
    std::uint64_t nDeclaredEntries = 0;   // entries the header says a file's table occupies
    std::uint32_t nImageSizeField = 0;
    std::uint64_t nStride = 0;   // bytes per stored row, padded to 4
    std::uint64_t nRowBytes = 0; // bytes per row without the padding

    std::uint64_t TableOffset() const { return std::uint64_t(nHeaderSize) + nMaskBytes; }
    std::uint64_t TableBytes() const { return std::uint64_t(nColourCount) * nEntrySize; }
    // Bits right after the table, as in a block.
    std::uint64_t BitsOffset() const { return TableOffset() + TableBytes(); }
    bool IsRle() const { return eEncoding == EDibEncoding::Rle8 || eEncoding == EDibEncoding::Rle4; }
    // Bytes an uncompressed image needs: every row, the last one without its padding.
    std::uint64_t PixelBytesNeeded() const { return nStride * std::uint64_t(nHeight - 1) + nRowBytes; }
    std::uint64_t PixelBytesPadded() const { return nStride * std::uint64_t(nHeight); }
};

enum class EDibParse { Ok, Malformed, TooLarge };

// Why a header was refused as Malformed: the field's offset from the header's start and what is
// wrong with it, in words for the user ("the bit count is 7"). nOffset is nCount when the bytes end
// before the header does.
struct CDibProblem {
    std::uint64_t nOffset = 0;
    std::string strWhat;
};

// Reads the header at the start of pBytes (nCount bytes available) and the masks behind it, and checks
// them: a known header size, positive sizes, planes 1, a bit count and compression this program
// decodes, and a picture small enough to hold (ImagePixelLimit()). Does not look at the colour table
// or the pixels. pProblem, when given, receives why a Malformed header was refused. A block that is
// already in memory (the writer's) is measured with eLimits None: no pixel or memory limit.
enum class EDibLimits { Reader, None };
EDibParse ParseDibHeader(const std::uint8_t* pBytes, std::size_t nCount, CDibFormat& format,
                         CDibProblem* pProblem = nullptr, EDibLimits eLimits = EDibLimits::Reader);

// The message for a refused header: the size of an image too large to hold, else the read error.
std::string DibParseMessage(EDibParse eResult, const CDibFormat& format);
inline constexpr const char* kDibReadError = "Error reading DIB section.";

// Entries a colour table holds for this header: a colours-used field (0 when absent) clamped to what
// the pixels can index, or to 256 for images that do not index it.
std::uint32_t ColourTableEntries(int nBitCount, std::uint32_t nColoursUsed, bool bCore);

// Names for `corvala-cli info`.
std::string HeaderKindName(std::uint32_t nHeaderSize);
std::string CompressionName(std::uint32_t nCompression, std::uint32_t nHeaderSize);
