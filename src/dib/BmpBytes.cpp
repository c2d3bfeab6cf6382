// ReadBmpBytes: checks a whole .bmp file and builds its packed DIB, with the pixels right behind the
// colour table, so that every block in the program has the one layout the DIB routines expect.
#include "dib/ByteReader.h"
#include "dib/DibFormat.h"
#include "dib/ForeignImage.h"
#include "dib/Myfile.h"
#include "dib/RleWalk.h"

#include <algorithm>
#include <cstring>

namespace {
inline constexpr std::uint64_t kFileHeaderSize = 14;

// Where the parts lie in the file's DIB (offsets from its first byte, behind the file header).
struct CFileParts {
    std::uint64_t nBits = 0;
    std::uint32_t nEntries = 0;       // table entries present in the file (the rest read as black)
    std::uint64_t nCopyBytes = 0;     // pixel bytes taken from the file
    std::uint64_t nBlockBytes = 0;    // pixel bytes in the block
};

// The pixels start at the file's bits offset when it points behind the header and inside the file
// (a short colour table when it points into the table); otherwise right behind the declared table.
std::uint64_t BitsStart(const CDibFormat& f, std::uint32_t nFileOffset, std::uint64_t nDibBytes)
{
    const std::uint64_t tableStart = f.TableOffset();
    if (nFileOffset >= kFileHeaderSize) {
        const std::uint64_t at = nFileOffset - kFileHeaderSize;
        if (at >= tableStart && at < nDibBytes)
            return at;
    }
    // nDeclaredEntries < 2^32, so this stays far below 2^64.
    return tableStart + f.nDeclaredEntries * f.nEntrySize;
}

bool PlaceParts(const CDibFormat& f, std::uint32_t nFileOffset, const std::uint8_t* pDib, std::uint64_t nDibBytes,
                CFileParts& parts)
{
    parts.nBits = BitsStart(f, nFileOffset, nDibBytes);
    if (parts.nBits > nDibBytes)
        return false;
    // BitsStart never lies before the table, so neither subtraction wraps.
    parts.nEntries = std::uint32_t(std::min<std::uint64_t>(f.nColourCount, (parts.nBits - f.TableOffset()) / f.nEntrySize));
    const std::uint64_t available = nDibBytes - parts.nBits;
    if (!f.IsRle()) {
        // A missing pad after the last row is tolerated; missing pixels are not.
        if (available < f.PixelBytesNeeded())
            return false;
        parts.nBlockBytes = f.PixelBytesPadded();
        parts.nCopyBytes = std::min(available, parts.nBlockBytes);
        return true;
    }
    std::uint64_t stream = available;
    if (f.nImageSizeField != 0 && f.nImageSizeField < available)
        stream = f.nImageSizeField;
    CRleNullSink sink;
    std::size_t consumed = 0;
    if (WalkRle(pDib + parts.nBits, std::size_t(stream), f.eEncoding == EDibEncoding::Rle4, f.nWidth, f.nHeight, sink,
                &consumed) != ERleResult::Complete)
        return false;
    parts.nCopyBytes = parts.nBlockBytes = consumed;
    return true;
}

HDIB BuildBlock(const CDibFormat& f, const std::uint8_t* pDib, const CFileParts& parts)
{
    const std::uint64_t size = f.BitsOffset() + parts.nBlockBytes;
    if (size > SIZE_MAX)
        return nullptr;
    CBlockOwner owner(GlobalAlloc(std::size_t(size)));
    if (!owner.Get())
        return nullptr;
    const CBlockLock lock(owner.Get());
    std::uint8_t* out = lock.Bytes();
    std::memcpy(out, pDib, std::size_t(f.TableOffset()));
    std::memcpy(out + f.TableOffset(), pDib + f.TableOffset(), std::size_t(parts.nEntries) * f.nEntrySize);
    std::memcpy(out + f.BitsOffset(), pDib + parts.nBits, std::size_t(parts.nCopyBytes));
    // Make the header tell the block's own table length and stream length.
    if (f.nHeaderSize >= 36 && CByteReader(pDib, 36).U32Or0(32) != 0)
        PutU32(out + 32, f.nColourCount);
    if (f.IsRle())
        PutU32(out + 20, std::uint32_t(parts.nBlockBytes));
    return owner.Release();
}
} // namespace

HDIB ReadBmpBytes(const std::uint8_t* pBytes, std::size_t nCount, std::string* pstrError, std::string* pstrFormat)
{
    auto fail = [pstrError](std::string strMessage) -> HDIB {
        if (pstrError)
            *pstrError = std::move(strMessage);
        return nullptr;
    };
    // Not a BMP: the decoder of other formats takes it when it knows the format; otherwise the BMP
    // reader's own message stands.
    if (nCount >= 2 && !(pBytes[0] == 'B' && pBytes[1] == 'M') && HasForeignImageDecoder()) {
        std::string strForeignError;
        if (HDIB hForeign = DecodeForeignImage(pBytes, nCount, &strForeignError, pstrFormat))
            return hForeign;
        if (!strForeignError.empty())
            return fail(strForeignError);
    }
    const CByteReader file(pBytes, nCount);
    std::uint16_t type = 0;
    std::uint32_t offset = 0;
    if (!file.U16(0, type) || type != 0x4D42 || !file.U32(10, offset) || nCount <= kFileHeaderSize)
        return fail(kDibReadError);
    const std::uint8_t* dib = pBytes + kFileHeaderSize;
    const std::uint64_t dibBytes = nCount - kFileHeaderSize;
    CDibFormat format;
    const EDibParse parsed = ParseDibHeader(dib, std::size_t(dibBytes), format);
    if (parsed != EDibParse::Ok)
        return fail(DibParseMessage(parsed, format));
    CFileParts parts;
    if (!PlaceParts(format, offset, dib, dibBytes, parts))
        return fail(kDibReadError);
    HDIB hDib = BuildBlock(format, dib, parts);
    if (!hDib)
        return fail(kDibReadError);
    return hDib;
}
