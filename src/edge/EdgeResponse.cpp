#include "edge/EdgeResponse.h"

#include "platform/MemoryBudget.h"

#include <algorithm>
#include <cassert>

void AccumulateWeighted(float& fRed, float& fGreen, float& fBlue, float fCoefficient, COLORREF colour)
{
    fRed = fRed + fCoefficient * float(GetRValue(colour));
    fBlue = fBlue + fCoefficient * float(GetBValue(colour));
    fGreen = fGreen + fCoefficient * float(GetGValue(colour));
}

bool IsEdge(int a, int b, int c, int nThreshold, int nFormula)
{
    switch (nFormula) {
    case 0:
        return IsEdgeAnd(a, b, c, nThreshold);
    case 1:
        return IsEdgeOr(a, b, c, nThreshold);
    case 2:
        return IsEdgeSum(a, b, c, nThreshold);
    default:
        return false;
    }
}

CEdgeResponse EdgeResponseAt(const CRaster& source, int x, int y, const float (&fMask)[9])
{
    float fRed = 0, fGreen = 0, fBlue = 0;
    for (const CMaskTap& tap : kMaskTaps)
        AccumulateWeighted(fRed, fGreen, fBlue, fMask[tap.nEntry], source.GetPixel(x + tap.dx, y + tap.dy));
    return {TruncateToInt(fRed), TruncateToInt(fGreen), TruncateToInt(fBlue)};
}

namespace {
// Pixels per chunk: three rows of three float channels stay in the first-level cache.
constexpr int kChunk = 256;

struct CChannelRows {
    float up[kChunk + 2];
    float mid[kChunk + 2];
    float down[kChunk + 2];
};

inline void Unpack(const COLORREF* __restrict pRow, int n, float* __restrict pRed, float* __restrict pGreen,
                   float* __restrict pBlue)
{
    for (int i = 0; i < n; ++i) {
        const COLORREF c = pRow[i];
        pRed[i] = float(c & 0xFFu);
        pGreen[i] = float((c >> 8) & 0xFFu);
        pBlue[i] = float((c >> 16) & 0xFFu);
    }
}

// One channel of n pixels; pixel i is the centre of columns i..i+2. The taps go in the program's
// order (centre, left, right, above, below, then the corners), each product rounded to float
// before it is added, so the sums are those of AccumulateWeighted. Starting from the centre's
// product instead of 0 + it changes at most the sign of a zero sum, which truncates to 0 anyway.
inline void ChannelResponses(const CChannelRows& rows, const float (&w)[9], int n, int* __restrict pOut)
{
    const float w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3], w4 = w[4], w5 = w[5], w6 = w[6], w7 = w[7],
                w8 = w[8];
    const float* __restrict up = rows.up;
    const float* __restrict mid = rows.mid;
    const float* __restrict down = rows.down;
    for (int i = 0; i < n; ++i) {
        float s = w4 * mid[i + 1];
        s = s + w0 * mid[i];
        s = s + w2 * mid[i + 2];
        s = s + w6 * up[i + 1];
        s = s + w8 * down[i + 1];
        s = s + w1 * up[i];
        s = s + w3 * up[i + 2];
        s = s + w5 * down[i];
        s = s + w7 * down[i + 2];
        pOut[i] = TruncateToInt(s);
    }
}

// n <= kChunk responses centred on pMid[1..n]; pUp, pMid and pDown each hold n + 2 pixels.
__attribute__((target_clones("avx2", "default"))) void ResponseChunk(const COLORREF* pUp, const COLORREF* pMid,
                                                                     const COLORREF* pDown, int n,
                                                                     const float (&fMask)[9], int* pRed,
                                                                     int* pGreen, int* pBlue)
{
    CChannelRows red, green, blue;
    Unpack(pUp, n + 2, red.up, green.up, blue.up);
    Unpack(pMid, n + 2, red.mid, green.mid, blue.mid);
    Unpack(pDown, n + 2, red.down, green.down, blue.down);
    ChannelResponses(red, fMask, n, pRed);
    ChannelResponses(green, fMask, n, pGreen);
    ChannelResponses(blue, fMask, n, pBlue);
}
} // namespace

void ComputeEdgeResponseRow(const CRaster& source, int x0, int y, const float (&fMask)[9], std::span<int> red,
                            std::span<int> green, std::span<int> blue)
{
    const int n = int(red.size());
    assert(x0 >= 1 && x0 + n <= source.Width() - 1 && y >= 1 && y <= source.Height() - 2);
    assert(green.size() >= red.size() && blue.size() >= red.size());
    const COLORREF* pUp = source.row(y - 1).data() + (x0 - 1);
    const COLORREF* pMid = source.row(y).data() + (x0 - 1);
    const COLORREF* pDown = source.row(y + 1).data() + (x0 - 1);
    for (int i = 0; i < n; i += kChunk) {
        const int nChunk = std::min(kChunk, n - i);
        ResponseChunk(pUp + i, pMid + i, pDown + i, nChunk, fMask, red.data() + i, green.data() + i,
                      blue.data() + i);
    }
}

bool ComputeEdgeResponses(const CRaster& source, const float (&fMask)[9], CEdgeResponsePlanes& planes)
{
    planes = {};
    const int w = source.Width(), h = source.Height();
    const std::uint64_t nPixels = std::uint64_t(w) * std::uint64_t(h);
    if (!FitsMemoryBudget(nPixels, 3 * sizeof(int)))
        return false;
    planes.nWidth = w;
    planes.nHeight = h;
    planes.red.assign(nPixels, 0);
    planes.green.assign(nPixels, 0);
    planes.blue.assign(nPixels, 0);
    if (w < 3 || h < 3)
        return true;
    for (int y = 1; y <= h - 2; ++y) {
        const std::size_t nRow = std::size_t(y) * std::size_t(w) + 1;
        ComputeEdgeResponseRow(source, 1, y, fMask, std::span(planes.red).subspan(nRow, w - 2),
                               std::span(planes.green).subspan(nRow, w - 2),
                               std::span(planes.blue).subspan(nRow, w - 2));
    }
    return true;
}
