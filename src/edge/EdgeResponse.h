#pragma once
// The edge response shared by edge detection and the genetic optimisation: three single-precision
// channel sums of a pixel's 3x3 neighbourhood weighted by the mask, each truncated toward zero.
#include "platform/Colour.h"
#include "platform/Raster.h"

#include <climits>
#include <cstdint>
#include <span>
#include <vector>

// Adds coefficient x each channel byte of `colour` to its single-precision sum.
void AccumulateWeighted(float& fRed, float& fGreen, float& fBlue, float fCoefficient, COLORREF colour);

// The decision of the combination formula (0 Difference-AND, 1 Difference-OR, 2 Summation) on three
// channel sums; every comparison is strictly greater than the threshold. Any other formula: false.
bool IsEdge(int a, int b, int c, int nThreshold, int nFormula);

// The three formulas one by one, branch-free so that row loops over them vectorise. The Summation
// total is formed in 64 bits: three large responses must not wrap around to a negative total.
inline bool IsEdgeAnd(int a, int b, int c, int t) { return (a > t) & (b > t) & (c > t); }
inline bool IsEdgeOr(int a, int b, int c, int t) { return (a > t) | (b > t) | (c > t); }
inline bool IsEdgeSum(int a, int b, int c, int t) { return std::int64_t(a) + b + c > t; }

// Truncation toward zero to a 32-bit integer. A mask with huge (or infinite) coefficients gives sums
// beyond that range: they saturate, and NaN (inf - inf) counts as the lowest value, so the conversion
// is always defined.
inline int TruncateToInt(float f)
{
    constexpr float kLow = -2147483648.0f;       // -2^31
    constexpr float kHigh = 2147483520.0f;       // the largest float below 2^31
    const float fAboveLow = f > kLow ? f : kLow; // NaN fails the comparison
    const float fClamped = fAboveLow < kHigh ? fAboveLow : kHigh;
    const int n = int(fClamped);
    return f > kHigh ? INT_MAX : n;
}

struct CEdgeResponse {
    int nRed = 0;
    int nGreen = 0;
    int nBlue = 0;
    bool operator==(const CEdgeResponse&) const = default;
};

// The response of pixel (x, y) of `source`; mask entries weight the neighbours as the program does
// (entry 4 the centre, 0 left, 2 right, 6 above, 8 below, 1 top-left, 3 top-right, 5 bottom-left,
// 7 bottom-right), summed in that order. The reference: one pixel, nine reads.
CEdgeResponse EdgeResponseAt(const CRaster& source, int x, int y, const float (&fMask)[9]);

// The responses of the n = red.size() pixels x0..x0+n-1 of row y, all interior (1 <= x0, x0 + n <= w-1,
// 1 <= y <= h-2), into red[i], green[i], blue[i] for pixel x0 + i (green and blue at least n long).
// Bit for bit EdgeResponseAt's values, computed along the row with vector instructions.
void ComputeEdgeResponseRow(const CRaster& source, int x0, int y, const float (&fMask)[9], std::span<int> red,
                            std::span<int> green, std::span<int> blue);

// The responses of a whole image: w x h planes, row-major, 0 on the outer frame.
struct CEdgeResponsePlanes {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<int> red;
    std::vector<int> green;
    std::vector<int> blue;

    CEdgeResponse At(int x, int y) const
    {
        const std::size_t i = std::size_t(y) * std::size_t(nWidth) + std::size_t(x);
        return {red[i], green[i], blue[i]};
    }
};

// Fills `planes` with the response of every interior pixel of `source`. Returns false, leaving the
// planes empty, when they would not fit the memory budget.
bool ComputeEdgeResponses(const CRaster& source, const float (&fMask)[9], CEdgeResponsePlanes& planes);

// The neighbour offsets in summation order, with the mask entry each takes.
struct CMaskTap {
    int dx;
    int dy;
    int nEntry;
};
inline constexpr CMaskTap kMaskTaps[9] = {{0, 0, 4},   {-1, 0, 0}, {1, 0, 2},  {0, -1, 6}, {0, 1, 8},
                                          {-1, -1, 1}, {1, -1, 3}, {-1, 1, 5}, {1, 1, 7}};
