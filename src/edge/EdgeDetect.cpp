#include "edge/EdgeDetect.h"

#include "edge/ColumnProgress.h"
#include "edge/EdgeKernel.h"
#include "platform/Kernels.h"

#include <cassert>
#include <cmath>

namespace {
using namespace edge_kernel;

struct CEdgeColours {
    COLORREF crBackground;
    COLORREF crKeep;  // all ones with colour output: an edge keeps the source colour
    COLORREF crFixed; // m_crEdge in monochrome output
};

template <bool (*IsEdgeOf)(int, int, int, int)>
inline void DecideRow(const CUnpackedRow& up, const CUnpackedRow& mid, const CUnpackedRow& down, int n,
                      const CTapWeights& w, const COLORREF* __restrict pSource, const CEdgeColours& colours,
                      COLORREF* __restrict pOut)
{
    const COLORREF crBackground = colours.crBackground, crKeep = colours.crKeep, crFixed = colours.crFixed;
    for (int i = 0; i < n; ++i) {
        const int nRed = ChannelResponse(up.red, mid.red, down.red, i, w);
        const int nGreen = ChannelResponse(up.green, mid.green, down.green, i, w);
        const int nBlue = ChannelResponse(up.blue, mid.blue, down.blue, i, w);
        // The program's argument order: red, blue, green.
        const COLORREF crEdgeMask = -COLORREF(IsEdgeOf(nRed, nBlue, nGreen, kEdgeThreshold));
        // Reading the source whatever the decision keeps the loop free of masked loads.
        const COLORREF crEdge = (pSource[i] & crKeep) | crFixed;
        pOut[i] = (crEdge & crEdgeMask) | (crBackground & ~crEdgeMask);
    }
}

bool IsEdgeNever(int, int, int, int) { return false; }

// Summation in 32 bits, for masks whose responses stay below 2^29 in size (see SumFits32Bits).
bool IsEdgeSum32(int a, int b, int c, int t) { return a + b + c > t; }

// Every response is at most 255 x the sum of the mask's magnitudes (float rounding adds far less than
// a factor of 2), so below 2^28 here the three responses stay below 2^29 and their total fits 32 bits.
// Huge, infinite or NaN coefficients fail the test and take the 64-bit total.
bool SumFits32Bits(const float (&fMask)[9])
{
    double dTotal = 0;
    for (float f : fMask)
        dTotal += std::fabs(double(f));
    return dTotal * 255 <= double(1 << 28);
}

// The formulas the row kernel knows: 0, 1, 2 as the program numbers them, 3 Summation in 32 bits.
constexpr int kSummation32 = 3;

// Colours the n pixels centred on columns 1..n of the three rows; pSource and pOut start at the
// first of them.
CORVALA_KERNEL_CLONES void EdgeRow(const CUnpackedRow& up, const CUnpackedRow& mid, const CUnpackedRow& down, int n,
                                   const CTapWeights& weights, int nFormula, const COLORREF* pSource,
                                   const CEdgeColours& colours, COLORREF* pOut)
{
    const CTapWeights w = weights;
    switch (nFormula) {
    case 0:
        DecideRow<IsEdgeAnd>(up, mid, down, n, w, pSource, colours, pOut);
        break;
    case 1:
        DecideRow<IsEdgeOr>(up, mid, down, n, w, pSource, colours, pOut);
        break;
    case 2:
        DecideRow<IsEdgeSum>(up, mid, down, n, w, pSource, colours, pOut);
        break;
    case kSummation32:
        DecideRow<IsEdgeSum32>(up, mid, down, n, w, pSource, colours, pOut);
        break;
    default:
        DecideRow<IsEdgeNever>(up, mid, down, n, w, pSource, colours, pOut);
        break;
    }
}
} // namespace

bool EdgeDetect(const CRaster& source, const CViewSettings& settings, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    assert(result.Width() == w && result.Height() >= h);
    const CTapWeights weights = TapWeights(settings.m_fMask);
    const CEdgeColours colours{settings.m_crBackground, settings.m_bColourOutput ? ~COLORREF(0) : COLORREF(0),
                               settings.m_bColourOutput ? COLORREF(0) : settings.m_crEdge};
    const int nFormula =
        settings.m_nFormula == 2 && SumFits32Bits(settings.m_fMask) ? kSummation32 : settings.m_nFormula;
    const bool bDone = ParallelForChunks(1, h - 1, kBandRows, progress, [&](int y0, int y1) {
        WalkStrips(source, 1, w - 2, y0, y1 - 1, kBandRows,
                   [&](int x, int y, int n, const CUnpackedRow& up, const CUnpackedRow& mid, const CUnpackedRow& down) {
                       EdgeRow(up, mid, down, n, weights, nFormula, source.row(y).data() + x, colours,
                               result.row(y).data() + x);
                   });
    });
    return bDone && ReportInteriorColumns(progress, w);
}
