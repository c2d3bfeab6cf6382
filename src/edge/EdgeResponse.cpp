/*
 * Computes mask responses in two ways that must agree bit for bit. EdgeResponseAt reads the nine
 * pixels of one neighbourhood directly, while ComputeEdgeResponseRow and ComputeEdgeResponses let
 * WalkStrips unpack source rows to floats and pass them to RowResponses. Float addition depends on
 * its order, so kMaskTaps and the sum in ChannelResponse have to list the taps in the same
 * sequence.
 */
#include "edge/EdgeResponse.h"

#include "edge/EdgeKernel.h"
#include "platform/Kernels.h"
#include "platform/MemoryBudget.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <cassert>

void AccumulateWeighted(float& fRed, float& fGreen, float& fBlue, float fCoefficient, COLORREF colour)
{
    fRed = fRed + fCoefficient * float(GetRValue(colour));
    fBlue = fBlue + fCoefficient * float(GetBValue(colour));
    fGreen = fGreen + fCoefficient * float(GetGValue(colour));
}

// With threshold 20, the sums 25, 10 and -30 are an edge for formula 1 only: not all exceed 20,
// and their total is 5.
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

// The Laplacian mask on a centre of 100 among eight neighbours of 90 gives 720 - 800 = -80 for
// that channel.
CEdgeResponse EdgeResponseAt(const CRaster& source, int x, int y, const float (&fMask)[9])
{
    float fRed = 0, fGreen = 0, fBlue = 0;
    for (const CMaskTap& tap : kMaskTaps)
        AccumulateWeighted(fRed, fGreen, fBlue, fMask[tap.nEntry], source.GetPixel(x + tap.dx, y + tap.dy));
    return {TruncateToInt(fRed), TruncateToInt(fGreen), TruncateToInt(fBlue)};
}

namespace {
using namespace edge_kernel;

// n responses centred on columns 1..n of the three rows, into pRed[i], pGreen[i], pBlue[i].
CORVALA_KERNEL_CLONES void RowResponses(const CUnpackedRow& up, const CUnpackedRow& mid, const CUnpackedRow& down,
                                        int n, const CTapWeights& weights, int* __restrict pRed, int* __restrict pGreen,
                                        int* __restrict pBlue)
{
    const CTapWeights w = weights;
    // Response i reads entries i to i + 2 of each row, so the rows must be filled up to entry n +
    // 1.
    for (int i = 0; i < n; ++i)
        pRed[i] = ChannelResponse(up.red, mid.red, down.red, i, w);
    for (int i = 0; i < n; ++i)
        pGreen[i] = ChannelResponse(up.green, mid.green, down.green, i, w);
    for (int i = 0; i < n; ++i)
        pBlue[i] = ChannelResponse(up.blue, mid.blue, down.blue, i, w);
}
} // namespace

void ComputeEdgeResponseRow(const CRaster& source, int x0, int y, const float (&fMask)[9], std::span<int> red,
                            std::span<int> green, std::span<int> blue)
{
    const int n = int(red.size());
    assert(x0 >= 1 && x0 + n <= source.Width() - 1 && y >= 1 && y <= source.Height() - 2);
    assert(green.size() >= red.size() && blue.size() >= red.size());
    const CTapWeights weights = TapWeights(fMask);
    WalkStrips(source, x0, x0 + n - 1, y, y, 1,
               [&](int x, int, int nStrip, const CUnpackedRow& up, const CUnpackedRow& mid, const CUnpackedRow& down) {
                   // Strips arrive with image columns, while the spans start at x0. With x0 = 1
                   // and 600 pixels, the strips start at columns 1 and 513 and write from entries
                   // 0 and 512.
                   const int i = x - x0;
                   RowResponses(up, mid, down, nStrip, weights, red.data() + i, green.data() + i, blue.data() + i);
               });
}

bool ComputeEdgeResponses(const CRaster& source, const float (&fMask)[9], CEdgeResponsePlanes& planes)
{
    // Emptied before the budget check, so that a refusal cannot leave the responses of an earlier
    // image behind.
    planes.nWidth = planes.nHeight = 0;
    planes.red.clear(); // keeps the capacity of an earlier run
    planes.green.clear();
    planes.blue.clear();
    const int w = source.Width(), h = source.Height();
    const std::uint64_t nPixels = std::uint64_t(w) * std::uint64_t(h);
    if (!FitsMemoryBudget(nPixels, 3 * sizeof(int)))
        return false;
    planes.nWidth = w;
    planes.nHeight = h;
    // The strips write interior pixels only, so these zeros are what remains on the outer frame.
    planes.red.assign(nPixels, 0);
    planes.green.assign(nPixels, 0);
    planes.blue.assign(nPixels, 0);
    const CTapWeights weights = TapWeights(fMask);
    // Rows of responses are independent, so bands of them run across threads.
    ParallelForChunks(1, h - 1, RowsPerChunk(w), [&](int y0, int y1) {
        // The chunk's y1 is exclusive but WalkStrips takes an inclusive last row, hence y1 - 1.
        // Each chunk writes only its own rows of the shared planes.
        WalkStrips(source, 1, w - 2, y0, y1 - 1, 1,
                   [&](int x, int y, int n, const CUnpackedRow& up, const CUnpackedRow& mid, const CUnpackedRow& down) {
                       const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
                       RowResponses(up, mid, down, n, weights, &planes.red[i], &planes.green[i], &planes.blue[i]);
                   });
    });
    return true;
}
