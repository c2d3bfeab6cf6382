/*
 * Encodes a picture as an 8-bit PNG by cutting it into bands of rows that are filtered and
 * deflated in parallel, then written in order as one zlib stream. EncodeBand needs nothing from
 * other bands: it filters the rows above its own again and primes the compressor with them.
 * WriteBand must then run from the first band to the last, because the stream's Adler-32 is built
 * up along the way and only the last band carries it. Failures on any thread are shared through
 * atomic flags, which also stop the loop.
 */
#include "io/PngBandEncoder.h"

#include "io/PngRowFilter.h"
#include "platform/Parallel.h"
#include "platform/UninitialisedAllocator.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>

namespace {
using CBytes = std::vector<std::uint8_t, CUninitialisedAllocator<std::uint8_t>>;

// Raw bytes in a band: large enough that the bands' flush markers and set-up cost nothing, small
// enough that a 12-megapixel picture keeps every core busy.
constexpr std::size_t kBandBytes = std::size_t(512) << 10;
// The furthest back a deflate match can reach, so a longer dictionary would bring nothing.
constexpr std::size_t kWindowBytes = 32768;
// Kept well below the format's 2^31 - 1 so that the last band's Adler-32 still fits.
constexpr std::size_t kMaxIdatBytes = std::size_t(1) << 30;
// zlib counts in unsigned int.
constexpr std::size_t kMaxZlibStep = std::size_t(1) << 30;

// Shared by the band workers and only read. It refers to the caller's picture, which must outlive
// the encoding.
struct CLayout {
    const CPngPicture& picture;
    std::size_t nRowBytes; // packed, without the filter type
    int nBandRows;
    int nBands;
    int nLevel;
};

// One band's deflated bytes (the first band's begin with the zlib header), the CRC of each IDAT
// piece they are cut into, and the Adler-32 and length of the filtered bytes they hold.
struct CEncodedBand {
    CBytes data;
    std::vector<uLong> pieceCrcs;
    uLong nAdler = 0;
    std::size_t nFilteredBytes = 0;
};

void PutBigEndian(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24), p[1] = std::uint8_t(v >> 16), p[2] = std::uint8_t(v >> 8), p[3] = std::uint8_t(v);
}

uLong IdatCrc(const std::uint8_t* p, std::size_t n)
{
    // A chunk's CRC covers its type and its data but not its length, so it starts with the four
    // letters.
    return crc32_z(crc32(0L, reinterpret_cast<const Bytef*>("IDAT"), 4), p, n);
}

// Takes the CRC ready-made, so that for IDAT it can be computed by the band workers. Empty data
// never reaches the sink, as its pointer may be null.
bool WriteChunk(const PngSink& sink, const char* pszType, const std::uint8_t* pData, std::size_t nCount, uLong nCrc)
{
    std::uint8_t head[8], tail[4];
    PutBigEndian(head, std::uint32_t(nCount));
    std::memcpy(head + 4, pszType, 4);
    PutBigEndian(tail, std::uint32_t(nCrc));
    return sink(head, 8) && (nCount == 0 || sink(pData, nCount)) && sink(tail, 4);
}

bool WriteSmallChunk(const PngSink& sink, const char* pszType, const std::uint8_t* pData, std::size_t nCount)
{
    // zlib's CRC of a null pointer is its initial value, not the CRC so far: IEND's data is empty.
    uLong nCrc = crc32(0L, reinterpret_cast<const Bytef*>(pszType), 4);
    if (nCount > 0)
        nCrc = crc32_z(nCrc, pData, nCount);
    return WriteChunk(sink, pszType, pData, nCount, nCrc);
}

// Packed rows of the picture, read in place when its pixels are packed already.
class CRowReader {
public:
    explicit CRowReader(const CLayout& layout) : m_layout(layout), m_zeros(layout.nRowBytes, 0) {}

    // Row y (-1 gives zeros); valid until the next call with the same slot.
    const std::uint8_t* Row(int y, int nSlot)
    {
        // PNG filters treat the row above the first one as zeros.
        if (y < 0)
            return m_zeros.data();
        const CPngPicture& p = m_layout.picture;
        // The stride may be negative, for pictures stored bottom row first; the offset is computed
        // in ptrdiff_t because it can exceed an int.
        const std::uint8_t* pSource = p.pFirstRow + std::ptrdiff_t(y) * p.nStride;
        // Packed pixels need no copy: the pointer leads into the picture itself and the slot is
        // not used.
        if (p.nPixelBytes == p.nChannels)
            return pSource;
        std::vector<std::uint8_t>& row = m_rows[nSlot];
        row.resize(m_layout.nRowBytes);
        const std::size_t nWidth = std::size_t(p.nWidth);
        std::uint8_t* pOut = row.data();
        // The same copy as the general one below with its counts fixed; the fourth byte of each
        // pixel is dropped.
        if (p.nChannels == 3 && p.nPixelBytes == 4) { // a raster's memory
            for (std::size_t x = 0; x < nWidth; ++x)
                for (std::size_t c = 0; c < 3; ++c)
                    pOut[x * 3 + c] = pSource[x * 4 + c];
        } else {
            const std::size_t nChannels = std::size_t(p.nChannels), nStep = std::size_t(p.nPixelBytes);
            for (std::size_t x = 0; x < nWidth; ++x)
                for (std::size_t c = 0; c < nChannels; ++c)
                    pOut[x * nChannels + c] = pSource[x * nStep + c];
        }
        return pOut;
    }

private:
    const CLayout& m_layout;
    std::vector<std::uint8_t> m_zeros;
    std::vector<std::uint8_t> m_rows[2];
};

// Filters rows [y0, y1) into pOut, (row bytes + 1) each.
void FilterRows(CRowReader& reader, const CLayout& layout, int y0, int y1, std::uint8_t* pOut)
{
    std::vector<std::uint8_t> scratch(layout.nRowBytes + 1);
    // The row above is taken from the picture even when it belongs to another band, since filters
    // refer to unfiltered pixels. That is why no band has to wait for the one before it.
    const std::uint8_t* pPrev = reader.Row(y0 - 1, 0);
    for (int y = y0; y < y1; ++y) {
        // The slots alternate: the row above the first is in slot 0, row y0 goes to slot 1, the
        // next to slot 0. So the row pPrev points to is not overwritten while it is needed.
        const std::uint8_t* pCur = reader.Row(y, (y - y0 + 1) & 1);
        FilterPngRow(pCur, pPrev, layout.nRowBytes, layout.picture.nChannels, pOut, scratch.data());
        pOut += layout.nRowBytes + 1;
        pPrev = pCur;
    }
}

class CDeflater {
public:
    explicit CDeflater(int nLevel)
    {
        // Raw deflate: the header and the Adler-32 are written once for all bands.
        m_bOk = deflateInit2(&m_stream, nLevel, Z_DEFLATED, -15, 8, Z_FILTERED) == Z_OK;
    }
    ~CDeflater()
    {
        if (m_bOk)
            deflateEnd(&m_stream);
    }
    CDeflater(const CDeflater&) = delete;
    CDeflater& operator=(const CDeflater&) = delete;

    bool Ok() const { return m_bOk; }
    std::size_t Bound(std::size_t nIn) { return std::size_t(deflateBound(&m_stream, uLong(nIn))); }
    // Sets the history that matches may point into, without producing output. It must come before
    // the band's data, and the decoder must hold the same bytes at that point.
    bool Prime(const std::uint8_t* p, std::size_t n) { return deflateSetDictionary(&m_stream, p, uInt(n)) == Z_OK; }
    // Deflates pIn and ends with nFlush, appending to out from nUsed on; false on a zlib failure.
    bool Deflate(const std::uint8_t* pIn, std::size_t nIn, int nFlush, CBytes& out, std::size_t& nUsed);

private:
    z_stream m_stream{};
    bool m_bOk = false;
};

// The outer loop hands zlib the input in steps that fit its counters; the inner one empties its
// output, growing out when needed. Only the last step uses nFlush. With nIn = 0 the loop still
// runs once, so the flush takes place.
bool CDeflater::Deflate(const std::uint8_t* pIn, std::size_t nIn, int nFlush, CBytes& out, std::size_t& nUsed)
{
    std::size_t nDone = 0;
    for (;;) {
        const std::size_t nStep = std::min(nIn - nDone, kMaxZlibStep);
        const bool bLast = nDone + nStep == nIn;
        const int nMode = bLast ? nFlush : Z_NO_FLUSH;
        m_stream.next_in = const_cast<Bytef*>(pIn + nDone);
        m_stream.avail_in = uInt(nStep);
        int nResult = Z_OK;
        do {
            // Keeps room in hand before each call: with only a few bytes left, zlib could write
            // the flush marker more than once.
            if (out.size() - nUsed < 64)
                out.resize(out.size() + std::max<std::size_t>(out.size() / 2, 4096));
            const std::size_t nRoom = std::min(out.size() - nUsed, kMaxZlibStep);
            m_stream.next_out = out.data() + nUsed;
            m_stream.avail_out = uInt(nRoom);
            nResult = deflate(&m_stream, nMode);
            // Z_BUF_ERROR is not a failure: it only says that a further call had nothing left to
            // do, which happens when the output was filled exactly. Output space then remains and
            // the loop ends.
            if (nResult == Z_STREAM_ERROR)
                return false;
            nUsed += nRoom - m_stream.avail_out;
        } while (m_stream.avail_out == 0 || (nMode == Z_FINISH && nResult != Z_STREAM_END));
        nDone += nStep;
        if (bLast)
            return true;
    }
}

// The second byte of the zlib header: the level's class in the top two bits and a check that makes
// both bytes, read as one number, a multiple of 31. Level 6 gives 128; 30720 + 128 leaves 3, so 28
// is added and the byte is 0x9C. Level -1 is zlib's default and counts as 6.
std::uint8_t ZlibHeaderFlags(int nLevel)
{
    const int nEffective = nLevel < 0 ? 6 : nLevel;
    const int nFlevel = nEffective < 2 ? 0 : nEffective < 6 ? 1 : nEffective == 6 ? 2 : 3;
    const int nFlags = nFlevel << 6;
    return std::uint8_t(nFlags + 31 - (0x78 * 256 + nFlags) % 31);
}

// Filters and deflates band k; false when zlib fails (out of memory).
bool EncodeBand(const CLayout& layout, int k, CEncodedBand& band)
{
    const int nHeight = layout.picture.nHeight;
    const int y0 = k * layout.nBandRows, y1 = std::min(nHeight, y0 + layout.nBandRows);
    const std::size_t nLine = layout.nRowBytes + 1;
    CRowReader reader(layout);
    CDeflater deflater(layout.nLevel);
    if (!deflater.Ok())
        return false;
    if (y0 > 0) {
        // The decoder's window holds the stream before this band: start with the same dictionary.
        const int nPrimeRows = int(std::min<std::size_t>(std::size_t(y0), (kWindowBytes + nLine - 1) / nLine));
        CBytes prime(std::size_t(nPrimeRows) * nLine);
        // These must be the very bytes the band before deflates; otherwise matches into the
        // dictionary would decode to something else.
        FilterRows(reader, layout, y0 - nPrimeRows, y0, prime.data());
        const std::size_t nDictionary = std::min(prime.size(), kWindowBytes);
        if (!deflater.Prime(prime.data() + prime.size() - nDictionary, nDictionary))
            return false;
    }
    CBytes filtered(std::size_t(y1 - y0) * nLine);
    FilterRows(reader, layout, y0, y1, filtered.data());
    band.nFilteredBytes = filtered.size();
    // The checksum covers the filtered bytes before compression; the inner call returns its
    // starting value, 1.
    band.nAdler = adler32_z(adler32(0L, Z_NULL, 0), filtered.data(), filtered.size());

    std::size_t nUsed = 0;
    // Room for the worst case (the flush marker and the header included), so the output is never moved.
    band.data.resize(deflater.Bound(filtered.size()) + 64);
    // The first band alone carries the two header bytes, written by hand because the deflater is
    // raw.
    if (k == 0) {
        band.data[0] = 0x78;
        band.data[1] = ZlibHeaderFlags(layout.nLevel);
        nUsed = 2;
    }
    // A full flush ends on a byte boundary without marking the stream's last block, so the next
    // band's bytes can simply follow. Only Z_FINISH sets that mark, and it may appear just once,
    // at the very end.
    const int nFlush = k == layout.nBands - 1 ? Z_FINISH : Z_FULL_FLUSH;
    if (!deflater.Deflate(filtered.data(), filtered.size(), nFlush, band.data, nUsed))
        return false;
    band.data.resize(nUsed);
    for (std::size_t nAt = 0; nAt < nUsed; nAt += kMaxIdatBytes)
        band.pieceCrcs.push_back(IdatCrc(band.data.data() + nAt, std::min(kMaxIdatBytes, nUsed - nAt)));
    return true;
}

// Writes band k's IDAT chunks; the last band's carry the stream's Adler-32 at their end.
bool WriteBand(const PngSink& sink, CEncodedBand& band, bool bLast, uLong nAdler)
{
    if (bLast) {
        std::uint8_t trailer[4];
        PutBigEndian(trailer, std::uint32_t(nAdler));
        band.data.insert(band.data.end(), trailer, trailer + 4);
        // The four bytes join the last piece, whose CRC is carried on over them instead of being
        // computed anew.
        band.pieceCrcs.back() = crc32(band.pieceCrcs.back(), trailer, 4);
    }
    const std::size_t nSize = band.data.size();
    for (std::size_t i = 0; i < band.pieceCrcs.size(); ++i) {
        const std::size_t nAt = i * kMaxIdatBytes;
        // The last piece takes all that remains, the trailer included, so it may exceed
        // kMaxIdatBytes by four bytes.
        const std::size_t nCount = i + 1 == band.pieceCrcs.size() ? nSize - nAt : kMaxIdatBytes;
        if (!WriteChunk(sink, "IDAT", band.data.data() + nAt, nCount, band.pieceCrcs[i]))
            return false;
    }
    // Swapping with an empty vector gives the memory back at once, where clear() would keep it
    // until all bands are done.
    CBytes().swap(band.data);
    return true;
}

// The caller's cancel request, or a failure seen here: either stops the loop over the bands.
class CStopProgress : public CProgress {
public:
    CStopProgress(const CProgress& outer, const std::atomic<bool>& bFailed) : m_outer(outer), m_bFailed(bFailed) {}
    void ShowProgressPercent(float) override {}
    void SetStatusPaneText(const std::string&) override {}
    bool IsCancelRequested() const override { return m_bFailed.load() || m_outer.IsCancelRequested(); }

private:
    const CProgress& m_outer;
    const std::atomic<bool>& m_bFailed;
};

std::string CheckPicture(const CPngPicture& p, int nLevel)
{
    if (!p.pFirstRow || p.nWidth <= 0 || p.nHeight <= 0)
        return "There is no picture to encode as PNG.";
    if (p.nChannels != 1 && p.nChannels != 3 && p.nChannels != 4)
        return "PNG pictures here have 1, 3 or 4 channels.";
    if (p.nPixelBytes < p.nChannels)
        return "A pixel cannot be shorter than its channels.";
    const std::uint64_t nRowSpan = std::uint64_t(p.nWidth) * std::uint64_t(p.nPixelBytes);
    // Negated as an unsigned number, which is defined even for the lowest value: a stride of -4096
    // becomes 4096.
    const std::uint64_t nStride = p.nStride < 0 ? 0 - std::uint64_t(p.nStride) : std::uint64_t(p.nStride);
    // A single row has no neighbour to overlap, so its stride does not matter.
    if (nStride < nRowSpan && p.nHeight > 1)
        return "The picture's rows overlap.";
    if (nLevel < -1 || nLevel > 9)
        return "The compression level must be -1 to 9.";
    return {};
}
} // namespace

int PngBandRows(int nWidth, int nChannels)
{
    // The extra byte is the filter type. A picture 4000 wide with 3 channels has lines of 12001
    // bytes, so a band gets 524288 / 12001 = 43 rows. A line longer than a band still gets one
    // row.
    const std::size_t nLine = std::size_t(std::max(nWidth, 1)) * std::size_t(std::max(nChannels, 1)) + 1;
    return int(std::clamp<std::size_t>(kBandBytes / nLine, 1, std::size_t(std::numeric_limits<int>::max())));
}

bool EncodePngBands(const CPngPicture& picture, const PngSink& sink, std::string& strError, const CProgress& progress,
                    int nLevel)
{
    if (strError = CheckPicture(picture, nLevel); !strError.empty())
        return false;
    const int nBandRows = PngBandRows(picture.nWidth, picture.nChannels);
    // The number of bands is rounded up, in 64 bits because the sum can exceed an int: 3000 rows
    // in bands of 43 give 3042 / 43 = 70, the last with 33 rows.
    const CLayout layout{picture, std::size_t(picture.nWidth) * std::size_t(picture.nChannels), nBandRows,
                         int((std::int64_t(picture.nHeight) + nBandRows - 1) / nBandRows), nLevel};
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::uint8_t header[13];
    PutBigEndian(header, std::uint32_t(picture.nWidth));
    PutBigEndian(header + 4, std::uint32_t(picture.nHeight));
    header[8] = 8;
    // PNG's colour types: 0 is grey, 2 is RGB and 6 is RGB with alpha.
    header[9] = picture.nChannels == 1 ? 0 : picture.nChannels == 3 ? 2 : 6;
    header[10] = header[11] = header[12] = 0;
    // bFailed stops the work, while the other two remember why for the message. They are atomic
    // because bands are encoded on several threads.
    std::atomic<bool> bNoMemory{false}, bSinkFailed{false}, bFailed{false};
    try {
        std::uint8_t resolution[9] = {};
        PutBigEndian(resolution, picture.nPixelsPerMetre);
        PutBigEndian(resolution + 4, picture.nPixelsPerMetre);
        resolution[8] = 1; // the unit is the metre
        // The resolution must come before the first IDAT; a density of 0 means unknown and leaves
        // the chunk out.
        if (!sink(kSignature, 8) || !WriteSmallChunk(sink, "IHDR", header, 13) ||
            (picture.nPixelsPerMetre != 0 && !WriteSmallChunk(sink, "pHYs", resolution, 9))) {
            strError = "Cannot write the PNG file.";
            return false;
        }
        // One slot for each band, created up front, so workers fill different elements and need no
        // lock.
        std::vector<CEncodedBand> bands(std::size_t(layout.nBands));
        uLong nAdler = 1;
        const CStopProgress stop(progress, bFailed);
        // The first function may run for several bands at once. The second relies on being called
        // for one chunk at a time in ascending order: nAdler is a plain variable and the sink
        // receives the file from front to back.
        const bool bAll = ParallelForChunks(
            0, layout.nBands, 1, stop,
            [&](int a, int b) {
                for (int k = a; k < b; ++k)
                    if (!EncodeBand(layout, k, bands[std::size_t(k)]))
                        bNoMemory = bFailed = true;
            },
            [&](int a, int b) {
                // Checking bFailed keeps a band whose encoding failed from being written.
                for (int k = a; k < b && !bFailed; ++k) {
                    CEncodedBand& band = bands[std::size_t(k)];
                    // Joins two checksums into that of the combined data without reading it again;
                    // for this it needs the length of the second part.
                    nAdler = k == 0 ? band.nAdler : adler32_combine(nAdler, band.nAdler, z_off_t(band.nFilteredBytes));
                    if (!WriteBand(sink, band, k == layout.nBands - 1, nAdler))
                        bSinkFailed = bFailed = true;
                }
            });
        if (bAll && !bFailed && WriteSmallChunk(sink, "IEND", nullptr, 0))
            return true;
        // A failure stops the loop through CStopProgress as well, so an incomplete run counts as
        // cancelled only when no failure was noted.
        if (!bAll && !bFailed)
            strError = "Cancelled.";
        else if (bNoMemory)
            strError = "Not enough memory to encode the picture as PNG.";
        else
            strError = "Cannot write the PNG file.";
        return false;
    } catch (const std::bad_alloc&) {
        strError = "Not enough memory to encode the picture as PNG.";
        return false;
    }
}

bool EncodePngBands(const CPngPicture& picture, const PngSink& sink, std::string& strError, int nLevel)
{
    return EncodePngBands(picture, sink, strError, CNullProgress(), nLevel);
}

bool EncodePngBands(const CPngPicture& picture, std::vector<std::uint8_t>& bytes, std::string& strError, int nLevel)
{
    // Adds to whatever the vector already holds; after a failure the part written so far stays in
    // it.
    const PngSink append = [&bytes](const std::uint8_t* p, std::size_t n) {
        bytes.insert(bytes.end(), p, p + n);
        return true;
    };
    return EncodePngBands(picture, append, strError, nLevel);
}
