#include "edge/EdgeDetect.h"

#include "edge/ColumnProgress.h"
#include "edge/EdgeResponse.h"

#include <algorithm>
#include <cassert>
#include <span>

namespace {
constexpr int kChunk = 256;

struct CEdgeColours {
    COLORREF crBackground;
    COLORREF crKeep;  // all ones with colour output: an edge keeps the source colour
    COLORREF crFixed; // m_crEdge in monochrome output
};

template <bool (*IsEdgeOf)(int, int, int, int)>
inline void DecideRow(const int* __restrict pRed, const int* __restrict pGreen, const int* __restrict pBlue,
                      const COLORREF* __restrict pSource, int n, const CEdgeColours& colours,
                      COLORREF* __restrict pOut)
{
    const COLORREF crBackground = colours.crBackground, crKeep = colours.crKeep, crFixed = colours.crFixed;
    for (int i = 0; i < n; ++i) {
        // The program's argument order: red, blue, green.
        const COLORREF crEdgeMask = -COLORREF(IsEdgeOf(pRed[i], pBlue[i], pGreen[i], kEdgeThreshold));
        // Reading the source whatever the decision keeps the loop free of masked loads.
        const COLORREF crEdge = (pSource[i] & crKeep) | crFixed;
        pOut[i] = (crEdge & crEdgeMask) | (crBackground & ~crEdgeMask);
    }
}

bool IsEdgeNever(int, int, int, int) { return false; }

// Colours n pixels from their responses; pSource and pOut start at the first of them.
__attribute__((target_clones("avx2", "default"))) void DecideChunk(const int* pRed, const int* pGreen,
                                                                   const int* pBlue, const COLORREF* pSource,
                                                                   int n, int nFormula,
                                                                   const CEdgeColours& colours, COLORREF* pOut)
{
    switch (nFormula) {
    case 0:
        DecideRow<IsEdgeAnd>(pRed, pGreen, pBlue, pSource, n, colours, pOut);
        break;
    case 1:
        DecideRow<IsEdgeOr>(pRed, pGreen, pBlue, pSource, n, colours, pOut);
        break;
    case 2:
        DecideRow<IsEdgeSum>(pRed, pGreen, pBlue, pSource, n, colours, pOut);
        break;
    default:
        DecideRow<IsEdgeNever>(pRed, pGreen, pBlue, pSource, n, colours, pOut);
        break;
    }
}
} // namespace

void EdgeDetect(const CRaster& source, const CViewSettings& settings, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    assert(result.Width() == w && result.Height() >= h);
    const CEdgeColours colours{settings.m_crBackground, settings.m_bColourOutput ? ~COLORREF(0) : COLORREF(0),
                               settings.m_bColourOutput ? COLORREF(0) : settings.m_crEdge};
    int red[kChunk], green[kChunk], blue[kChunk];
    for (int y = 1; y <= h - 2; ++y) {
        const COLORREF* pSource = source.row(y).data();
        COLORREF* pOut = result.row(y).data();
        for (int x = 1; x <= w - 2; x += kChunk) {
            const int n = std::min(kChunk, w - 1 - x);
            ComputeEdgeResponseRow(source, x, y, settings.m_fMask, std::span(red, n), std::span(green, n),
                                   std::span(blue, n));
            DecideChunk(red, green, blue, pSource + x, n, settings.m_nFormula, colours, pOut + x);
        }
    }
    ReportInteriorColumns(progress, w);
}
