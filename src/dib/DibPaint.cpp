// DibPaint: decoding a block onto a raster, unscaled or stretched (nearest neighbour).
#include "dib/Dib.h"
#include "dib/DibBlock.h"
#include "dib/DibDecode.h"
#include "dib/RleSink.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {
// A span [nLow, nHigh) of offsets inside a rectangle; empty when nLow >= nHigh.
struct CRange {
    std::int64_t nLow = 0;
    std::int64_t nHigh = 0;
    bool Empty() const { return nLow >= nHigh; }
};

// Offsets d in [0, nLength) with nStartA + d in [0, nLimitA) and nStartB + d in [0, nLimitB).
CRange Overlap(std::int64_t nLength, std::int64_t nStartA, std::int64_t nLimitA, std::int64_t nStartB,
               std::int64_t nLimitB)
{
    return {std::max({std::int64_t(0), -nStartA, -nStartB}), std::min({nLength, nLimitA - nStartA, nLimitB - nStartB})};
}

std::int64_t Width(const RECT& r) { return std::int64_t(r.right) - r.left; }
std::int64_t Height(const RECT& r) { return std::int64_t(r.bottom) - r.top; }

bool PaintUnscaled(CRaster& target, const RECT& rcDest, const CDibBlock& block, const CDibDecoder& decoder,
                   const RECT& rcSource)
{
    const CDibFormat& f = block.format;
    const CRange xs = Overlap(Width(rcDest), rcSource.left, f.nWidth, rcDest.left, target.Width());
    const CRange ys = Overlap(Height(rcDest), rcSource.top, f.nHeight, rcDest.top, target.Height());
    if (xs.Empty() || ys.Empty())
        return true;
    const int count = int(xs.nHigh - xs.nLow);
    if (f.IsRle()) {
        // Pixels the stream leaves undefined stay black.
        const int left = int(rcDest.left + xs.nLow), top = int(rcDest.top + ys.nLow);
        target.FillSolidRect(left, top, count, int(ys.nHigh - ys.nLow), RGB(0, 0, 0));
        CRleRasterSink sink(target, decoder, f, std::int64_t(rcDest.left) - rcSource.left,
                            std::int64_t(rcDest.top) - rcSource.top, {left, top, left + count, rcDest.top + ys.nHigh});
        return DecodeRle(block, sink);
    }
    // Rows decode independently; k counts them from ys.nLow, so it stays within the target's height.
    ParallelForChunks(0, int(ys.nHigh - ys.nLow), RowsPerChunk(count), [&](int k0, int k1) {
        for (std::int64_t d = ys.nLow + k0; d < ys.nLow + k1; ++d) {
            COLORREF* out = target.row(int(rcDest.top + d)).data() + (rcDest.left + xs.nLow);
            decoder.DecodeRow(block.Row(int(rcSource.top + d)), int(rcSource.left + xs.nLow), count, out);
        }
    });
    return true;
}

// Nearest neighbour: destination offset d of nDest maps to the source offset under its centre.
std::int64_t NearestSource(std::int64_t d, std::int64_t nDest, std::int64_t nSource)
{
    return std::int64_t((__int128(2 * d + 1) * nSource) / (__int128(2) * nDest));
}

// Decodes the source rows on demand into one row buffer; RLE images are decoded whole first.
class CSourceRows {
public:
    CSourceRows(const CDibBlock& block, const CDibDecoder& decoder, CRange xs, CRange ys)
        : m_block(block), m_decoder(decoder), m_xs(xs), m_ys(ys)
    {}
    bool Prepare()
    {
        const int w = int(m_xs.nHigh - m_xs.nLow), h = int(m_ys.nHigh - m_ys.nLow);
        if (!m_block.format.IsRle()) {
            m_row.assign(std::size_t(w), 0);
            return true;
        }
        if (!m_whole.Create(w, h))
            return false;
        CRleRasterSink sink(m_whole, m_decoder, m_block.format, -m_xs.nLow, -m_ys.nLow, {0, 0, w, h});
        DecodeRle(m_block, sink);
        return true;
    }
    // Colours of source row y, indexed from m_xs.nLow.
    const COLORREF* Row(int y)
    {
        if (m_block.format.IsRle())
            return m_whole.row(int(y - m_ys.nLow)).data();
        if (y != m_nDecoded)
            m_decoder.DecodeRow(m_block.Row(y), int(m_xs.nLow), int(m_row.size()), m_row.data());
        m_nDecoded = y;
        return m_row.data();
    }

private:
    const CDibBlock& m_block;
    const CDibDecoder& m_decoder;
    CRange m_xs, m_ys;
    std::vector<COLORREF> m_row;
    CRaster m_whole;
    int m_nDecoded = -1;
};

bool PaintStretched(CRaster& target, const RECT& rcDest, const CDibBlock& block, const CDibDecoder& decoder,
                    const RECT& rcSource)
{
    const CDibFormat& f = block.format;
    const std::int64_t dw = Width(rcDest), dh = Height(rcDest), sw = Width(rcSource), sh = Height(rcSource);
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return false;
    const CRange srcX = Overlap(sw, rcSource.left, f.nWidth, 0, sw), srcY = Overlap(sh, rcSource.top, f.nHeight, 0, sh);
    const CRange dstX = Overlap(dw, rcDest.left, target.Width(), 0, dw),
                 dstY = Overlap(dh, rcDest.top, target.Height(), 0, dh);
    if (srcX.Empty() || srcY.Empty() || dstX.Empty() || dstY.Empty())
        return true;
    const CRange xs{rcSource.left + srcX.nLow, rcSource.left + srcX.nHigh};
    const CRange ys{rcSource.top + srcY.nLow, rcSource.top + srcY.nHigh};
    std::vector<std::int64_t> columns; // source column of each destination column, -1 outside
    columns.reserve(std::size_t(dstX.nHigh - dstX.nLow));
    for (std::int64_t d = dstX.nLow; d < dstX.nHigh; ++d) {
        const std::int64_t sx = rcSource.left + NearestSource(d, dw, sw);
        columns.push_back(sx >= xs.nLow && sx < xs.nHigh ? sx - xs.nLow : -1);
    }
    // An RLE picture is decoded once and shared; other rows are decoded by each band of destination
    // rows into its own buffer.
    CSourceRows shared(block, decoder, xs, ys);
    if (!shared.Prepare())
        return false;
    ParallelForChunks(0, int(dstY.nHigh - dstY.nLow), RowsPerChunk(int(columns.size())), [&](int k0, int k1) {
        CSourceRows local(block, decoder, xs, ys);
        CSourceRows* pRows = &shared;
        if (!f.IsRle()) {
            local.Prepare();
            pRows = &local;
        }
        for (std::int64_t d = dstY.nLow + k0; d < dstY.nLow + k1; ++d) {
            const std::int64_t sy = rcSource.top + NearestSource(d, dh, sh);
            if (sy < ys.nLow || sy >= ys.nHigh)
                continue;
            const COLORREF* in = pRows->Row(int(sy));
            COLORREF* out = target.row(int(rcDest.top + d)).data() + (rcDest.left + dstX.nLow);
            for (std::size_t i = 0; i < columns.size(); ++i)
                if (columns[i] >= 0)
                    out[i] = in[columns[i]];
        }
    });
    return true;
}
} // namespace

bool DibPaint(CRaster& target, const RECT& rcDest, HDIB hDib, const RECT& rcSource, const CPalette* /*pPalette*/)
{
    // The colours come from the block's own table; a display palette changes nothing on a raster.
    if (!hDib)
        return false;
    const CBlockLock lock(hDib);
    CDibBlock block;
    if (!LocateDib(lock.Bytes(), lock.Size(), block))
        return false;
    const CDibDecoder decoder(block.format, block.pTable);
    if (Width(rcDest) == Width(rcSource) && Height(rcDest) == Height(rcSource))
        return PaintUnscaled(target, rcDest, block, decoder, rcSource);
    return PaintStretched(target, rcDest, block, decoder, rcSource);
}
