#pragma once
// What every decoder of io/ shares: the request, the size checks made before anything is allocated,
// and the messages.
#include "dib/BmpSource.h"
#include "io/ImageDescription.h"
#include "platform/MemoryBlock.h"

#include <cstdint>
#include <optional>
#include <string>

struct CReadRequest {
    bool bHeaderOnly = false; // fill the description and stop (info)
};

// A decoder of one format: the picture as a new DIB in stored order (orientation is applied by the
// caller), or nullptr with the user's message in strError. With bHeaderOnly, nullptr and an empty
// strError when the headers were read.
using FormatDecoder = HDIB (*)(CBmpSource& source, const CReadRequest& request, CImageDescription& description,
                               std::string& strError);

HDIB DecodePng(CBmpSource&, const CReadRequest&, CImageDescription&, std::string&);
HDIB DecodeJpeg(CBmpSource&, const CReadRequest&, CImageDescription&, std::string&);
HDIB DecodeTiff(CBmpSource&, const CReadRequest&, CImageDescription&, std::string&);
HDIB DecodeWebp(CBmpSource&, const CReadRequest&, CImageDescription&, std::string&);
HDIB DecodeGif(CBmpSource&, const CReadRequest&, CImageDescription&, std::string&);
HDIB DecodePnm(CBmpSource&, const CReadRequest&, CImageDescription&, std::string&);

// Nothing when a w x h picture, needing nBytesPerPixel bytes a pixel while it is decoded, is within
// the pixel limit and the memory budget; else the message (too large, naming the limit, or not
// enough memory).
std::optional<std::string> CheckDecodeSize(std::uint64_t nWidth, std::uint64_t nHeight, std::uint64_t nBytesPerPixel,
                                           const std::string& strFormat);
// "Cannot read this PNG file: " + strWhy (a library's text gets its final full stop).
std::string DamagedMessage(const std::string& strFormat, std::string strWhy);
std::string NoMemoryMessage(const std::string& strFormat);

// Reads up to nCount bytes at nOffset; how many it read (fewer at the end of the source).
std::size_t ReadSome(CBmpSource& source, std::uint64_t nOffset, std::uint8_t* pOut, std::size_t nCount);
