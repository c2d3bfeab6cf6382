#pragma once
// The file formats the program reads and writes, by name and extension. Qt-free: the CLI's argument
// parsing and the dialogs' filters use it without decoding anything.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Formats a result can be saved in.
enum class EImageFormat { Bmp, Png, Tiff, Jpeg, Webp };

// The format a file name asks for by its extension (case-insensitive); nullopt for any other.
std::optional<EImageFormat> ImageFormatFromPath(std::string_view path);
// The format a --format value names: bmp, png, tif/tiff, jpg/jpeg, webp.
std::optional<EImageFormat> ImageFormatFromName(std::string_view name);
// The extension outputs of the format get ("png", "tif", ...), without the dot.
const char* ImageFormatExtension(EImageFormat eFormat);
// The --format names of the formats a result can be saved in, for help and messages:
// "bmp, png, tif, jpg or webp".
std::string SaveFormatNames();
// The formats the program reads, for help: "BMP, PNG, JPEG, TIFF, WebP, GIF, PBM/PGM/PPM".
std::string ReadableFormatNames();
// The message for a name whose extension is not one the program writes.
std::string UnknownSaveFormatMessage(std::string_view path);

// Where a save dialog's answer goes: the name's extension picks the format; a name without one gets
// the chosen filter's format and extension. nullopt for an extension the program does not write.
struct CSaveTarget {
    std::string strPath;
    EImageFormat eFormat;
};
std::optional<CSaveTarget> ChooseSaveTarget(const std::string& strPath, EImageFormat eFilterFormat);

// The save dialog's filters, in order, and the format of each: "PNG image (*.png)", ...
struct CSaveFilter {
    const char* pszFilter;
    EImageFormat eFormat;
};
const CSaveFilter* SaveFilters(std::size_t& nCount);

// Formats the program reads.
enum class EReadFormat { Bmp, Png, Jpeg, Tiff, Webp, Gif, Pnm };

// A format recognised from a file's first bytes, for the decoder of formats other than BMP.
struct CSniffedFormat {
    EReadFormat eFormat;
    const char* pszDisplayName; // what Properties and `info` show: "PNG", "JPEG", ...
};
// What the bytes are by their signature; nullopt when they are none of the formats read through io/.
std::optional<CSniffedFormat> SniffImageFormat(const std::uint8_t* pBytes, std::size_t nCount);
// The same with BMP ("BM") among them.
std::optional<EReadFormat> SniffReadFormat(const std::uint8_t* pBytes, std::size_t nCount);

// True when the file name has an extension of a format the program opens (folders given to a batch).
bool HasImageExtension(std::string_view path);
// "*.bmp *.png ..." for a file dialog's filter, every format the program opens.
std::string OpenableImagePatterns();
