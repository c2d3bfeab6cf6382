/*
 * Maps file names, format names and leading bytes to image formats, and builds the texts and
 * filters that dialogs and messages show. Name lookups go through one extension table, where an
 * entry means the format can be opened and its optional value says what it is saved as. Path
 * lookups first cut out the lower-case extension. Sniffing looks at bytes alone and never at the
 * table, so a file's name and its content are judged independently.
 */
#include "io/ImageFormats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace {
struct CExtension {
    const char* pszExtension;
    std::optional<EImageFormat> eSaveFormat; // nullopt: opened, never written
};

// Entries must be lower case and without a dot, because FindExtension compares exactly against
// lowered text. The count must match the rows: a larger one would leave entries with a null
// pszExtension. The order is also that of the patterns in OpenableImagePatterns.
constexpr std::array<CExtension, 11> kExtensions{{
    {"bmp", EImageFormat::Bmp},
    {"png", EImageFormat::Png},
    {"tif", EImageFormat::Tiff},
    {"tiff", EImageFormat::Tiff},
    {"jpg", EImageFormat::Jpeg},
    {"jpeg", EImageFormat::Jpeg},
    {"webp", EImageFormat::Webp},
    {"gif", std::nullopt},
    {"pbm", std::nullopt},
    {"pgm", std::nullopt},
    {"ppm", std::nullopt},
}};

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // The parameter is unsigned char because tolower is undefined for negative values, which bytes
    // above 127 would be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

// The text after the last dot of the file name (not of a folder), lower case; empty without one.
std::string ExtensionOf(std::string_view path)
{
    // Cutting the folders off first keeps their dots out of the search: "shots.v2/scan" leaves
    // "scan", which has no extension.
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // A dot in first place marks a hidden file, so ".png" has no extension, while "a.tar.PNG"
    // gives "png".
    return dot == std::string_view::npos || dot == 0 ? std::string() : Lower(name.substr(dot + 1));
}

// The result points into the static table and stays valid for the whole run; an empty extension
// matches nothing and gives nullptr.
const CExtension* FindExtension(const std::string& extension)
{
    for (const CExtension& entry : kExtensions)
        if (extension == entry.pszExtension)
            return &entry;
    return nullptr;
}

bool StartsWith(const std::uint8_t* pBytes, std::size_t nCount, const char* pszSignature, std::size_t nLength)
{
    // The count is tested first so that memcmp stays within the buffer. The length is a parameter
    // because signatures may hold zero bytes, where strlen would stop.
    return nCount >= nLength && std::memcmp(pBytes, pszSignature, nLength) == 0;
}
} // namespace

std::optional<EImageFormat> ImageFormatFromPath(std::string_view path)
{
    const CExtension* entry = FindExtension(ExtensionOf(path));
    // A format that is only opened and an unknown extension both give nullopt here: "a.gif" and
    // "a.xyz" look the same. HasImageExtension tells them apart.
    return entry ? entry->eSaveFormat : std::nullopt;
}

std::optional<EImageFormat> ImageFormatFromName(std::string_view name)
{
    // The whole name is looked up, so "PNG" matches but ".png" does not.
    const CExtension* entry = FindExtension(Lower(name));
    return entry ? entry->eSaveFormat : std::nullopt;
}

const char* ImageFormatExtension(EImageFormat eFormat)
{
    switch (eFormat) {
    case EImageFormat::Bmp:
        return "bmp";
    case EImageFormat::Png:
        return "png";
    case EImageFormat::Tiff:
        return "tif";
    case EImageFormat::Jpeg:
        return "jpg";
    case EImageFormat::Webp:
        return "webp";
    }
    return "bmp";
}

namespace {
// Kept by hand, in the order the messages list the formats; a new EImageFormat value appears in
// them only once it is added here.
constexpr EImageFormat kSaveFormats[] = {EImageFormat::Bmp, EImageFormat::Png, EImageFormat::Tiff, EImageFormat::Jpeg,
                                         EImageFormat::Webp};

std::string SaveFormatList(const char* pszPrefix)
{
    std::string names;
    // The separator goes before each name and depends on its position: none before the first, " or
    // " before the last, a comma before those between.
    for (std::size_t i = 0; i < std::size(kSaveFormats); ++i)
        names += std::string(i == 0                             ? ""
                             : i + 1 == std::size(kSaveFormats) ? " or "
                                                                : ", ") +
                 pszPrefix + ImageFormatExtension(kSaveFormats[i]);
    return names;
}
} // namespace

std::string SaveFormatNames() { return SaveFormatList(""); }

std::string ReadableFormatNames() { return "BMP, PNG, JPEG, TIFF, WebP, GIF, PBM/PGM/PPM"; }

std::string UnknownSaveFormatMessage(std::string_view path)
{
    const std::string extension = ExtensionOf(path);
    // For "a.gif" this gives "Cannot save as .gif: use .bmp, .png, .tif, .jpg or .webp."
    return (extension.empty() ? std::string("The file name has no extension") : "Cannot save as ." + extension) +
           ": use " + SaveFormatList(".") + ".";
}

std::optional<CSniffedFormat> SniffImageFormat(const std::uint8_t* pBytes, std::size_t nCount)
{
    if (StartsWith(pBytes, nCount, "\x89PNG\r\n\x1a\n", 8))
        return CSniffedFormat{EReadFormat::Png, "PNG"};
    if (StartsWith(pBytes, nCount, "\xFF\xD8\xFF", 3))
        return CSniffedFormat{EReadFormat::Jpeg, "JPEG"};
    if (StartsWith(pBytes, nCount, "GIF87a", 6) || StartsWith(pBytes, nCount, "GIF89a", 6))
        return CSniffedFormat{EReadFormat::Gif, "GIF"};
    // TIFF comes in two byte orders: the number 42, the code of '*', is stored low byte first
    // after II and high byte first after MM.
    if (StartsWith(pBytes, nCount, "II*\0", 4) || StartsWith(pBytes, nCount, "MM\0*", 4))
        return CSniffedFormat{EReadFormat::Tiff, "TIFF"};
    // RIFF also holds sound and video, so the type at offset 8 decides, which needs 12 bytes. The
    // four bytes between are the size and are not looked at.
    if (nCount >= 12 && StartsWith(pBytes, nCount, "RIFF", 4) && std::memcmp(pBytes + 8, "WEBP", 4) == 0)
        return CSniffedFormat{EReadFormat::Webp, "WebP"};
    // P1..P6 and then white space or a comment: PBM, PGM, PPM, plain or raw.
    if (nCount >= 3 && pBytes[0] == 'P' && pBytes[1] >= '1' && pBytes[1] <= '6' &&
        (std::isspace(pBytes[2]) || pBytes[2] == '#')) {
        static constexpr CSniffedFormat kPnm[3] = {
            {EReadFormat::Pnm, "PBM"}, {EReadFormat::Pnm, "PGM"}, {EReadFormat::Pnm, "PPM"}};
        // Plain and raw variants lie three apart: '2' and '5' give 1 and 4, both 1 modulo 3, so
        // PGM.
        return kPnm[(pBytes[1] - '1') % 3];
    }
    return std::nullopt;
}

std::optional<EReadFormat> SniffReadFormat(const std::uint8_t* pBytes, std::size_t nCount)
{
    if (StartsWith(pBytes, nCount, "BM", 2))
        return EReadFormat::Bmp;
    if (const auto sniffed = SniffImageFormat(pBytes, nCount))
        return sniffed->eFormat;
    return std::nullopt;
}

std::optional<CSaveTarget> ChooseSaveTarget(const std::string& strPath, EImageFormat eFilterFormat)
{
    if (ExtensionOf(strPath).empty())
        return CSaveTarget{strPath + "." + ImageFormatExtension(eFilterFormat), eFilterFormat};
    // The typed extension wins over the filter: "a.png" with the JPEG filter chosen is saved as
    // PNG.
    if (const auto eFormat = ImageFormatFromPath(strPath))
        return CSaveTarget{strPath, *eFormat};
    return std::nullopt;
}

// The array is static and must not be freed; nCount is only written.
const CSaveFilter* SaveFilters(std::size_t& nCount)
{
    static constexpr CSaveFilter kFilters[] = {
        {"PNG image (*.png)", EImageFormat::Png},          {"BMP files (*.bmp)", EImageFormat::Bmp},
        {"TIFF image (*.tif *.tiff)", EImageFormat::Tiff}, {"JPEG image (*.jpg *.jpeg)", EImageFormat::Jpeg},
        {"WebP image (*.webp)", EImageFormat::Webp},
    };
    nCount = std::size(kFilters);
    return kFilters;
}

bool HasImageExtension(std::string_view path) { return FindExtension(ExtensionOf(path)) != nullptr; }

std::string OpenableImagePatterns()
{
    std::string patterns;
    for (const CExtension& entry : kExtensions)
        patterns += (patterns.empty() ? "*." : " *.") + std::string(entry.pszExtension);
    return patterns;
}
