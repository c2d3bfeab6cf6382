#pragma once
// The inner workings of the edge response, shared by the row functions of EdgeResponse.cpp and the
// edge-detection kernel: source rows unpacked to float channels, the weighted sum of one channel,
// and the walk over an image block in strips.
#include "edge/EdgeResponse.h"

#include <algorithm>

namespace edge_kernel {

// Columns per strip: three unpacked rows of a strip stay in the first-level caches.
inline constexpr int kStripColumns = 512;
// Rows per band when the output is one raster: few enough pages per strip for the address
// translation caches. Outputs of several planes are written faster band by band of one row.
inline constexpr int kBandRows = 64;

// One source row of a strip, its channels as floats; entry i is column x - 1 + i of the strip at x.
struct CUnpackedRow {
    float red[kStripColumns + 2];
    float green[kStripColumns + 2];
    float blue[kStripColumns + 2];
};

inline void UnpackRow(const COLORREF* __restrict pRow, int n, CUnpackedRow& row)
{
    for (int i = 0; i < n; ++i) {
        const COLORREF c = pRow[i];
        row.red[i] = float(c & 0xFFu);
        row.green[i] = float((c >> 8) & 0xFFu);
        row.blue[i] = float((c >> 16) & 0xFFu);
    }
}

// The mask as the nine weights of the taps, in summation order.
struct CTapWeights {
    float fCentre, fLeft, fRight, fAbove, fBelow, fAboveLeft, fAboveRight, fBelowLeft, fBelowRight;
};

inline CTapWeights TapWeights(const float (&fMask)[9])
{
    return {fMask[4], fMask[0], fMask[2], fMask[6], fMask[8], fMask[1], fMask[3], fMask[5], fMask[7]};
}

// The response of one channel at centre column i + 1 of the three rows: the taps in the program's
// order, each product rounded to float before it is added, so the sum is that of AccumulateWeighted.
// Starting from the centre's product instead of 0 + it changes at most the sign of a zero sum,
// which truncates to 0 anyway.
inline int ChannelResponse(const float* up, const float* mid, const float* down, int i, const CTapWeights& w)
{
    float s = w.fCentre * mid[i + 1];
    s = s + w.fLeft * mid[i];
    s = s + w.fRight * mid[i + 2];
    s = s + w.fAbove * up[i + 1];
    s = s + w.fBelow * down[i + 1];
    s = s + w.fAboveLeft * up[i];
    s = s + w.fAboveRight * up[i + 2];
    s = s + w.fBelowLeft * down[i];
    s = s + w.fBelowRight * down[i + 2];
    return TruncateToInt(s);
}

// Calls row(x, y, n, up, mid, down) for the interior block x0..x1, y0..y1 in bands of nBandRows rows,
// each band in strips of kStripColumns, each strip from the top down, where up, mid and down hold the
// source rows y-1, y, y+1 from column x-1 on; within a band each source row is unpacked once.
template <class RowFn>
void WalkStrips(const CRaster& source, int x0, int x1, int y0, int y1, int nBandRows, RowFn&& row)
{
    CUnpackedRow ring[3];
    for (int yBand = y0; yBand <= y1; yBand += nBandRows) {
        const int yLast = std::min(y1, yBand + nBandRows - 1);
        for (int x = x0; x <= x1; x += kStripColumns) {
            const int n = std::min(kStripColumns, x1 + 1 - x);
            UnpackRow(source.row(yBand - 1).data() + (x - 1), n + 2, ring[0]);
            UnpackRow(source.row(yBand).data() + (x - 1), n + 2, ring[1]);
            for (int y = yBand; y <= yLast; ++y) {
                const int k = y - yBand;
                UnpackRow(source.row(y + 1).data() + (x - 1), n + 2, ring[(k + 2) % 3]);
                row(x, y, n, ring[k % 3], ring[(k + 1) % 3], ring[(k + 2) % 3]);
            }
        }
    }
}

} // namespace edge_kernel
