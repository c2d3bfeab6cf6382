#pragma once
// Decoding image files other than BMP through the codec libraries into the program's packed DIB.
#include "dib/BmpSource.h"
#include "io/ImageDescription.h"
#include "platform/MemoryBlock.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The source's picture as a new DIB block (see io/DibCanvas.h), the type taken from the content and
// the EXIF orientation applied unless AutoOrientImages() is off. nullptr with the user's message in
// *pstrError for a damaged file, one too large for the pixel limit or the memory budget (refused
// before its pixels are allocated) or one of no format the program reads; nullptr with *pstrError
// untouched for a BMP, left to the BMP reader. *pstrFormat receives the format's name. Thread-safe;
// the signature of a ForeignImageDecoder.
HDIB DecodeImageSource(CBmpSource& source, std::string* pstrError, std::string* pstrFormat);
// The same for bytes in memory.
HDIB DecodeImageBytes(const std::uint8_t* pBytes, std::size_t nCount, std::string* pstrError, std::string* pstrFormat);

// What the headers of a file in a format of io/ say, reading no more than them; nullopt with the
// message in strError for a damaged file or one of no such format (BMP included).
std::optional<CImageDescription> DescribeImageSource(CBmpSource& source, std::string& strError);

// The formats the program reads, for messages: "BMP, PNG, JPEG, TIFF, WebP, GIF, PBM, PGM and PPM".
const char* ReadableFormatsText();
