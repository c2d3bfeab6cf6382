#pragma once
// Painting an RLE stream onto a raster: each run's indices become colours and land, clipped, at the
// run's place shifted by an offset.
#include "dib/DibBlock.h"
#include "dib/DibDecode.h"
#include "dib/RleWalk.h"
#include "platform/Raster.h"

#include <algorithm>
#include <cstdint>

class CRleRasterSink {
public:
    struct CClip {
        std::int64_t nLeft, nTop, nRight, nBottom; // in raster coordinates, right and bottom exclusive
    };
    // Picture pixel (x, y), y from the top, goes to raster pixel (x + nOffsetX, y + nOffsetY) when
    // that lies inside rcClip (which must lie inside the raster).
    CRleRasterSink(CRaster& out, const CDibDecoder& decoder, const CDibFormat& format, std::int64_t nOffsetX,
                   std::int64_t nOffsetY, CClip clip)
        : m_out(out), m_decoder(decoder), m_bRle4(format.eEncoding == EDibEncoding::Rle4), m_nHeight(format.nHeight),
          m_nOffsetX(nOffsetX), m_nOffsetY(nOffsetY), m_clip(clip)
    {}

    void Fill(int x, int row, int nCount, std::uint8_t a, std::uint8_t b)
    {
        const COLORREF colours[2] = {m_decoder.IndexColour(a), m_decoder.IndexColour(b)};
        Span(x, row, nCount, [&](int i) { return colours[i & 1]; });
    }
    void Literal(int x, int row, int nCount, const std::uint8_t* pIndices)
    {
        if (m_bRle4)
            Span(x, row, nCount, [&](int i) {
                return m_decoder.IndexColour(std::uint8_t((pIndices[i >> 1] >> ((i & 1) ? 0 : 4)) & 15));
            });
        else
            Span(x, row, nCount, [&](int i) { return m_decoder.IndexColour(pIndices[i]); });
    }

private:
    // Writes colourOf(i) for the run's pixels i in [0, nCount) that fall inside the clip.
    template <class TColour>
    void Span(int x, int row, int nCount, TColour colourOf)
    {
        const std::int64_t y = std::int64_t(m_nHeight - 1 - row) + m_nOffsetY;
        if (y < m_clip.nTop || y >= m_clip.nBottom)
            return;
        const std::int64_t left = x + m_nOffsetX;
        const std::int64_t low = std::max<std::int64_t>(0, m_clip.nLeft - left);
        const std::int64_t high = std::min<std::int64_t>(nCount, m_clip.nRight - left);
        COLORREF* out = m_out.row(int(y)).data();
        for (std::int64_t i = low; i < high; ++i)
            out[left + i] = colourOf(int(i));
    }

    CRaster& m_out;
    const CDibDecoder& m_decoder;
    bool m_bRle4;
    int m_nHeight;
    std::int64_t m_nOffsetX, m_nOffsetY;
    CClip m_clip;
};

// Walks the block's stream into the sink; true when the stream paints.
template <class TSink>
bool DecodeRle(const CDibBlock& block, TSink& sink)
{
    const CDibFormat& f = block.format;
    return RleStreamUsable(
        WalkRle(block.pBits, block.nBitsBytes, f.eEncoding == EDibEncoding::Rle4, f.nWidth, f.nHeight, sink));
}
