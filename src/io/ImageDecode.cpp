/*
 * Turns an image source into a DIB, or into a description of one, by sniffing its first bytes and
 * running the decoder that matches them. Decoding and describing share the sniffing and the
 * decoder table and differ in the read request, which for a description asks for the headers only.
 * A BMP is recognised but not decoded here. The EXIF orientation is applied last, to the finished
 * DIB, so the decoders deliver the picture as stored.
 */
#include "io/ImageDecode.h"

#include "io/DecodeSupport.h"
#include "io/ExifOrientation.h"
#include "io/ImageFormats.h"
#include "io/ImageReadOptions.h"

#include <algorithm>
#include <new>

namespace {
// Returns nullptr for BMP, so a caller must turn that format away before calling through the
// result, as both callers do.
FormatDecoder DecoderFor(EReadFormat eFormat)
{
    switch (eFormat) {
    case EReadFormat::Png:
        return &DecodePng;
    case EReadFormat::Jpeg:
        return &DecodeJpeg;
    case EReadFormat::Tiff:
        return &DecodeTiff;
    case EReadFormat::Webp:
        return &DecodeWebp;
    case EReadFormat::Gif:
        return &DecodeGif;
    case EReadFormat::Pnm:
        return &DecodePnm;
    case EReadFormat::Bmp:
        break;
    }
    return nullptr;
}

// The format by the source's first bytes; nullopt when they are of none the program reads.
std::optional<EReadFormat> Sniff(CBmpSource& source)
{
    std::uint8_t head[16] = {};
    // A source shorter than 16 bytes gives a smaller n, which is passed on so that the zero
    // padding is not taken for file content.
    const std::size_t n = ReadSome(source, 0, head, sizeof head);
    return SniffReadFormat(head, n);
}

std::string UnknownFormatMessage()
{
    return std::string("Error reading DIB section.\nIt is not an image format this program reads (") +
           ReadableFormatsText() + ").";
}
} // namespace

const char* ReadableFormatsText() { return "BMP, PNG, JPEG, TIFF, WebP, GIF, PBM, PGM and PPM"; }

HDIB DecodeImageSource(CBmpSource& source, std::string* pstrError, std::string* pstrFormat)
{
    const std::optional<EReadFormat> eFormat = Sniff(source);
    auto fail = [&](std::string strMessage) -> HDIB {
        if (pstrError)
            *pstrError = std::move(strMessage);
        return nullptr;
    };
    if (!eFormat)
        return fail(UnknownFormatMessage());
    if (*eFormat == EReadFormat::Bmp)
        return nullptr;
    CImageDescription description;
    std::string strError;
    CBlockOwner dib(DecoderFor(*eFormat)(source, CReadRequest{}, description, strError));
    // Done before the failure check, so the caller learns the format's name even when the decoding
    // failed after setting it.
    if (pstrFormat && !description.strFormat.empty())
        *pstrFormat = description.strFormat;
    // A decoder that returns no block and no message is taken to have run out of memory.
    if (!dib.Get())
        return fail(strError.empty() ? NoMemoryMessage(description.strFormat) : strError);
    const int orientation = description.nExifOrientation;
    // 0 means no tag and 1 is already upright, so only 2 to 8 need a turned copy.
    if (orientation >= 2 && orientation <= 8 && AutoOrientImages()) {
        HDIB hTurned = nullptr;
        try {
            // The turned picture is a second block; dib still owns the first and lets it go on
            // return. A bad_alloc leaves hTurned null and ends in the same message as a null
            // result.
            hTurned = OrientDib(dib.Get(), orientation);
        } catch (const std::bad_alloc&) {}
        if (!hTurned)
            return fail(NoMemoryMessage(description.strFormat));
        return hTurned;
    }
    return dib.Release();
}

HDIB DecodeImageBytes(const std::uint8_t* pBytes, std::size_t nCount, std::string* pstrError, std::string* pstrFormat)
{
    CBmpBytesSource source(pBytes, nCount);
    return DecodeImageSource(source, pstrError, pstrFormat);
}

std::optional<CImageDescription> DescribeImageSource(CBmpSource& source, std::string& strError)
{
    const std::optional<EReadFormat> eFormat = Sniff(source);
    if (!eFormat || *eFormat == EReadFormat::Bmp) {
        strError = UnknownFormatMessage();
        return std::nullopt;
    }
    CImageDescription description;
    CReadRequest request;
    request.bHeaderOnly = true;
    try {
        // The block is dropped at once, since only the description is wanted; the message decides
        // below whether the headers could be read.
        CBlockOwner dib(DecoderFor(*eFormat)(source, request, description, strError));
    } catch (const std::bad_alloc&) {
        strError = NoMemoryMessage(description.strFormat);
    }
    if (!strError.empty())
        return std::nullopt;
    // The pixel limit holds for a description as for an opening; the budget does not (nothing is decoded).
    if (const auto refusal = CheckDecodeSize(std::uint64_t(description.nWidth), std::uint64_t(description.nHeight), 0,
                                             description.strFormat)) {
        strError = *refusal;
        return std::nullopt;
    }
    return description;
}

const char* OrientationName(int nOrientation)
{
    // The empty entry at index 0 lets the EXIF number be the index: 6 gives "right-top". Numbers
    // outside 1 to 8 give "".
    static const char* kNames[9] = {"",         "top-left",  "top-right",    "bottom-right", "bottom-left",
                                    "left-top", "right-top", "right-bottom", "left-bottom"};
    return nOrientation >= 1 && nOrientation <= 8 ? kNames[nOrientation] : "";
}
