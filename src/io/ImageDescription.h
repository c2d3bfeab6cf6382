#pragma once
// What a file's headers say about its picture, before any pixel is decoded: what `info` prints and
// what the decoders check against the pixel limit and the memory budget.
#include <optional>
#include <string>

struct CImageDescription {
    std::string strFormat;       // "PNG", "JPEG", ...
    int nWidth = 0, nHeight = 0; // as stored, before any orientation is applied
    int nBitsPerChannel = 0;     // as stored (16 for 16-bit PNG, TIFF, PNM)
    int nChannels = 0;           // stored channels, alpha included
    bool bAlpha = false;         // an alpha channel or a transparent colour
    std::string strColourType;   // "grey", "RGB", "palette", "CMYK", ...
    int nPaletteEntries = 0;     // entries of a stored palette, 0 without one
    std::string strCompression;  // "deflate", "baseline DCT", "LZW", ...
    bool bIcc = false;           // an embedded ICC profile
    bool bInterlaced = false;    // PNG Adam7, GIF interlace, progressive JPEG
    std::optional<double> dResolutionX, dResolutionY;
    std::string strResolutionUnit; // "dpi", "dots per cm", "" (aspect ratio only)
    int nExifOrientation = 0;      // 1..8 when the file has the tag, else 0
    int nFrames = 1;               // GIF frames, TIFF pages (the first is read)
};

// The orientation's name as EXIF gives it ("top-left", "right-top", ...); "" for none.
const char* OrientationName(int nOrientation);
