// The BMP reader: checks the headers, then reads only the parts the picture needs (the colour table
// and the pixels, never what trails behind them) straight into a packed DIB block, the pixels right
// behind the colour table, so that every block in the program has the one layout the DIB routines
// expect.
#include "dib/BmpNotes.h"
#include "dib/BmpSource.h"
#include "dib/ByteReader.h"
#include "dib/DibFormat.h"
#include "dib/ForeignImage.h"
#include "dib/Myfile.h"
#include "dib/RleWalk.h"
#include "platform/MemoryBudget.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {
inline constexpr std::uint64_t kFileHeaderSize = 14;
// Enough for the file header, the longest info header and four masks.
inline constexpr std::size_t kPrefixSize = kFileHeaderSize + 124 + 16;
inline constexpr std::size_t kFirstRleChunk = 64 * 1024;

// Where the parts lie in the file's DIB (offsets from its first byte, behind the file header).
struct CFileParts {
    std::uint64_t nBits = 0;
    std::uint32_t nEntries = 0;    // table entries present in the file (the rest read as black)
    std::uint64_t nCopyBytes = 0;  // pixel bytes taken from the file
    std::uint64_t nBlockBytes = 0; // pixel bytes in the block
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

class CReader {
public:
    CReader(CBmpSource& source, std::string* pstrError) : m_source(source), m_pstrError(pstrError) {}
    HDIB Read();

private:
    HDIB Fail(const std::string& strWhy) { return Refuse(std::string(kDibReadError) + "\n" + strWhy); }
    HDIB Refuse(std::string strMessage)
    {
        if (m_pstrError)
            *m_pstrError = std::move(strMessage);
        return nullptr;
    }
    HDIB HeaderProblem(const CDibProblem& problem, std::size_t nDibPrefix);
    HDIB ReadRleStream(std::uint64_t nAvailable);
    HDIB BuildBlock(const std::uint8_t* pStream);

    CBmpSource& m_source;
    std::string* m_pstrError;
    std::uint64_t m_nSize = 0;
    std::uint8_t m_prefix[kPrefixSize] = {};
    CDibFormat m_format;
    CFileParts m_parts;
};

HDIB CReader::HeaderProblem(const CDibProblem& problem, std::size_t nDibPrefix)
{
    if (problem.nOffset >= nDibPrefix) {
        const std::uint64_t headerSize = CByteReader(m_prefix + kFileHeaderSize, nDibPrefix).U32Or0(0);
        const std::uint64_t promised =
            kFileHeaderSize + std::max<std::uint64_t>(4, std::min<std::uint64_t>(headerSize, 124));
        return Fail(m_nSize < promised ? EndsEarlyReason(m_nSize, promised) : "The file ends inside its headers.");
    }
    return Fail("Its header is damaged at byte " + std::to_string(kFileHeaderSize + problem.nOffset) + ": " +
                problem.strWhat + ".");
}

HDIB CReader::Read()
{
    m_nSize = m_source.Size();
    if (m_nSize == 0)
        return Fail("The file is empty.");
    const std::size_t prefixSize = std::size_t(std::min<std::uint64_t>(m_nSize, kPrefixSize));
    if (!m_source.ReadAt(0, m_prefix, prefixSize))
        return Fail("The file could not be read.");
    if (prefixSize < 2 || m_prefix[0] != 'B' || m_prefix[1] != 'M')
        return Fail(m_nSize == 1 && m_prefix[0] == 'B' ? EndsEarlyReason(1, kFileHeaderSize + 4)
                                                       : NotBmpReason(m_prefix, prefixSize));
    if (m_nSize <= kFileHeaderSize)
        return Fail(EndsEarlyReason(m_nSize, kFileHeaderSize + 4));
    const std::size_t dibPrefix = prefixSize - kFileHeaderSize;
    CDibProblem problem;
    const EDibParse parsed = ParseDibHeader(m_prefix + kFileHeaderSize, dibPrefix, m_format, &problem);
    if (parsed == EDibParse::TooLarge)
        return Refuse(DibParseMessage(parsed, m_format));
    if (parsed != EDibParse::Ok)
        return HeaderProblem(problem, dibPrefix);

    const CDibFormat& f = m_format;
    const std::uint64_t dibBytes = m_nSize - kFileHeaderSize;
    m_parts.nBits = BitsStart(f, CByteReader(m_prefix, prefixSize).U32Or0(10), dibBytes);
    if (m_parts.nBits > dibBytes)
        return Fail(EndsEarlyReason(m_nSize, kFileHeaderSize + m_parts.nBits));
    // BitsStart never lies before the table, so neither subtraction wraps.
    m_parts.nEntries =
        std::uint32_t(std::min<std::uint64_t>(f.nColourCount, (m_parts.nBits - f.TableOffset()) / f.nEntrySize));
    const std::uint64_t available = dibBytes - m_parts.nBits;
    if (f.IsRle())
        return ReadRleStream(available);
    // A missing pad after the last row is tolerated; missing pixels are not.
    if (available < f.PixelBytesNeeded())
        return Fail(EndsEarlyReason(m_nSize, kFileHeaderSize + m_parts.nBits + f.PixelBytesNeeded()));
    m_parts.nBlockBytes = f.PixelBytesPadded();
    m_parts.nCopyBytes = std::min(available, m_parts.nBlockBytes);
    return BuildBlock(nullptr);
}

// The stream's length is known only at its end code: read in growing chunks until the walk finds
// it, never more than the header's image size or the file holds.
HDIB CReader::ReadRleStream(std::uint64_t nAvailable)
{
    const CDibFormat& f = m_format;
    std::uint64_t limit = nAvailable;
    if (f.nImageSizeField != 0 && f.nImageSizeField < limit)
        limit = f.nImageSizeField;
    if (limit > SIZE_MAX || !FitsMemoryBudget(std::min<std::uint64_t>(limit, kFirstRleChunk), 1))
        return Fail("There is not enough memory to hold it.");
    std::vector<std::uint8_t> stream;
    std::size_t consumed = 0;
    ERleResult walked = ERleResult::Ended;
    for (std::uint64_t length = std::min<std::uint64_t>(limit, kFirstRleChunk);; length = std::min(limit, length * 4)) {
        const std::size_t have = stream.size();
        if (!FitsMemoryBudget(length, 1))
            return Fail("There is not enough memory to hold it.");
        try {
            stream.resize(std::size_t(length));
        } catch (const std::bad_alloc&) {
            return Fail("There is not enough memory to hold it.");
        }
        if (!m_source.ReadAt(kFileHeaderSize + m_parts.nBits + have, stream.data() + have, stream.size() - have))
            return Fail("The file could not be read.");
        CRleNullSink sink;
        walked = WalkRle(stream.data(), stream.size(), f.eEncoding == EDibEncoding::Rle4, f.nWidth, f.nHeight, sink,
                         &consumed);
        if (walked == ERleResult::Complete || walked == ERleResult::Overrun || length == limit)
            break;
    }
    const std::uint64_t at = kFileHeaderSize + m_parts.nBits + consumed;
    if (walked == ERleResult::Overrun)
        return Fail("The run-length-encoded pixels at byte " + std::to_string(at) + " run outside the picture.");
    if (walked == ERleResult::Truncated)
        return Fail("The run-length-encoded pixels end inside a code at byte " + std::to_string(at) + ".");
    m_parts.nCopyBytes = m_parts.nBlockBytes = consumed;
    return BuildBlock(stream.data());
}

// The block: the header as read, the table entries the file holds (the rest black), then the pixels
// (from pStream when they are already in memory, else from the source), the missing last pad zero.
HDIB CReader::BuildBlock(const std::uint8_t* pStream)
{
    const CDibFormat& f = m_format;
    const std::uint64_t size = f.BitsOffset() + m_parts.nBlockBytes;
    if (size > SIZE_MAX)
        return Fail("There is not enough memory to hold it.");
    CBlockOwner owner(GlobalAllocForOverwrite(std::size_t(size)));
    if (!owner.Get())
        return Fail("There is not enough memory to hold it.");
    const CBlockLock lock(owner.Get());
    std::uint8_t* out = lock.Bytes();
    const std::uint8_t* header = m_prefix + kFileHeaderSize;
    // ParseDibHeader found the header and its masks inside the prefix.
    std::memcpy(out, header, std::size_t(f.TableOffset()));
    const std::size_t tableBytes = std::size_t(m_parts.nEntries) * f.nEntrySize;
    std::uint8_t* table = out + f.TableOffset();
    std::uint8_t* bits = out + f.BitsOffset();
    if (!m_source.ReadAt(kFileHeaderSize + f.TableOffset(), table, tableBytes))
        return Fail("The file could not be read.");
    std::memset(table + tableBytes, 0, std::size_t(f.TableBytes()) - tableBytes);
    const std::size_t copy = std::size_t(m_parts.nCopyBytes);
    if (pStream)
        std::memcpy(bits, pStream, copy);
    else if (!m_source.ReadAt(kFileHeaderSize + m_parts.nBits, bits, copy))
        return Fail("The file could not be read.");
    std::memset(bits + copy, 0, std::size_t(m_parts.nBlockBytes) - copy);
    // Make the header tell the block's own table length and stream length.
    if (f.nHeaderSize >= 36 && CByteReader(header, 36).U32Or0(32) != 0)
        PutU32(out + 32, f.nColourCount);
    if (f.IsRle())
        PutU32(out + 20, std::uint32_t(m_parts.nBlockBytes));
    return owner.Release();
}
} // namespace

namespace {
// Not a BMP: the decoder of other formats, when one is registered, reads the source itself, as far as
// its picture needs.
HDIB ReadForeign(CBmpSource& source, std::string* pstrError, std::string* pstrFormat, bool& bTaken)
{
    bTaken = false;
    std::string strForeignError;
    if (HDIB hForeign = DecodeForeignImage(source, &strForeignError, pstrFormat)) {
        bTaken = true;
        return hForeign;
    }
    if (!strForeignError.empty()) {
        bTaken = true;
        if (pstrError)
            *pstrError = std::move(strForeignError);
    }
    return nullptr;
}
} // namespace

HDIB ReadBmpFrom(CBmpSource& source, std::string* pstrError, std::string* pstrFormat)
{
    std::uint8_t magic[2] = {};
    if (HasForeignImageDecoder() && source.Size() >= 2 && source.ReadAt(0, magic, 2) &&
        !(magic[0] == 'B' && magic[1] == 'M')) {
        bool bTaken = false;
        HDIB hForeign = ReadForeign(source, pstrError, pstrFormat, bTaken);
        if (bTaken)
            return hForeign;
    }
    return CReader(source, pstrError).Read();
}

HDIB ReadBmpBytes(const std::uint8_t* pBytes, std::size_t nCount, std::string* pstrError, std::string* pstrFormat)
{
    CBmpBytesSource source(pBytes, nCount);
    return ReadBmpFrom(source, pstrError, pstrFormat);
}
