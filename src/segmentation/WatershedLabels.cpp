// The catchment basins: every inner cell's descent to the lowest cell around it, followed to a
// minimum, whose label the cell takes.
#include "segmentation/Watershed.h"

#include "platform/Parallel.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace {
constexpr std::int32_t kMinimumMark = -4; // the centre's descent code: the cell is a minimum

// The code of the last window cell, in dx-outer, dy-inner order, that holds the window's minimum;
// kMinimumMark when that is the centre. Written as nine selects so that it runs across cells.
CORVALA_KERNEL_CLONES
void DescentCodesOfColumn(const float* g0, const float* g1, const float* g2, std::int32_t* l, int h)
{
    for (int y = 1; y <= h - 2; ++y) {
        float v = g1[y];
        std::int32_t nCode = kMinimumMark;
        const auto take = [&](float g, std::int32_t nNeighbourCode) {
            const bool bLower = g <= v;
            v = bLower ? g : v;
            nCode = bLower ? nNeighbourCode : nCode;
        };
        take(g0[y - 1], 0), take(g0[y], -1), take(g0[y + 1], -2);
        take(g1[y - 1], -3), take(g1[y], -4), take(g1[y + 1], -5);
        take(g2[y - 1], -6), take(g2[y], -7), take(g2[y + 1], -8);
        l[y] = nCode;
    }
}

void LabelBorderRing(CIntPlane& L)
{
    const int w = L.Width(), h = L.Height();
    for (int x = 0; x < w; ++x) {
        std::int32_t* l = L.Column(x);
        if (x == 0 || x == w - 1) {
            for (int y = 0; y < h; ++y)
                l[y] = kBorderLabel;
        } else {
            l[0] = kBorderLabel;
            l[h - 1] = kBorderLabel;
        }
    }
}

// A descent code, or the code of a cell whose descent leaves its band of columns, marked as such
// (kLeavingMark + code) so that no later walk follows it again within the band.
constexpr std::int32_t kLeavingMark = -16;
std::int32_t DescentCode(std::int32_t nCell) { return nCell <= kLeavingMark ? nCell - kLeavingMark : nCell; }

// Follows the descent codes from cell i to a label, then writes that label along the path, so that
// no path is walked twice (a later cell on it finds the label at once). For a descent that leaves
// the cells iBegin..iEnd-1, marks its path as leaving instead, and returns false.
bool ResolveDescentWithin(std::int32_t* L, std::ptrdiff_t i, const std::ptrdiff_t (&offsets)[9], std::ptrdiff_t iBegin,
                          std::ptrdiff_t iEnd)
{
    std::ptrdiff_t j = i;
    bool bLeaves = false;
    while (!bLeaves && L[j] <= 0) {
        bLeaves = L[j] <= kLeavingMark;
        j += offsets[-DescentCode(L[j])];
        bLeaves = bLeaves || j < iBegin || j >= iEnd;
    }
    if (bLeaves) {
        for (std::ptrdiff_t k = i; k >= iBegin && k < iEnd && L[k] <= 0 && L[k] > kLeavingMark;
             k += offsets[-DescentCode(L[k])])
            L[k] += kLeavingMark;
        return false;
    }
    const std::int32_t nLabel = L[j];
    while (L[i] <= 0) {
        const std::ptrdiff_t next = i + offsets[-L[i]];
        L[i] = nLabel;
        i = next;
    }
    return true;
}

// The same while other threads resolve other descents: a cell holds its code (marked or not) or
// its label, and either leads to that label, so only the loads and stores need to be whole.
void ResolveDescentShared(std::int32_t* L, std::ptrdiff_t i, const std::ptrdiff_t (&offsets)[9])
{
    const auto load = [L](std::ptrdiff_t k) {
        return std::atomic_ref<std::int32_t>(L[k]).load(std::memory_order_relaxed);
    };
    std::ptrdiff_t j = i;
    std::int32_t nCell;
    while ((nCell = load(j)) <= 0)
        j += offsets[-DescentCode(nCell)];
    const std::int32_t nLabel = nCell;
    while ((nCell = load(i)) <= 0) {
        std::atomic_ref<std::int32_t>(L[i]).store(nLabel, std::memory_order_relaxed);
        i += offsets[-DescentCode(nCell)];
    }
}

// The ring labelled, the other cells given their descent codes and the minima their labels, in
// column order: bands of nBandColumns columns count their minima, and then number them from the
// total of the bands before. Returns the label before each band's first, and the highest label.
std::vector<std::int32_t> NumberMinima(const CFloatPlane& G, CIntPlane& L, int nBandColumns)
{
    const int w = L.Width(), h = L.Height();
    LabelBorderRing(L);
    const std::size_t nInnerColumns = std::size_t(std::max(0, w - 2));
    std::vector<std::int32_t> firstLabel{kBorderLabel}; // band b numbers from firstLabel[b] + 1 on
    ReduceInOrder(
        nInnerColumns, std::size_t(nBandColumns),
        [&](std::size_t, std::size_t i0, std::size_t i1) {
            std::int32_t nMinima = 0;
            for (int x = int(i0) + 1; x < int(i1) + 1; ++x) {
                std::int32_t* l = L.Column(x);
                DescentCodesOfColumn(G.Column(x - 1), G.Column(x), G.Column(x + 1), l, h);
                for (int y = 1; y <= h - 2; ++y)
                    nMinima += l[y] == kMinimumMark;
            }
            return nMinima;
        },
        [&](std::int32_t nMinima) { firstLabel.push_back(firstLabel.back() + nMinima); });
    ForEachIndexedRange(nInnerColumns, std::size_t(nBandColumns), [&](std::size_t b, std::size_t i0, std::size_t i1) {
        std::int32_t nCounter = firstLabel[b];
        for (int x = int(i0) + 1; x < int(i1) + 1; ++x) {
            std::int32_t* l = L.Column(x);
            for (int y = 1; y <= h - 2; ++y) {
                const bool bMinimum = l[y] == kMinimumMark;
                nCounter += bMinimum;
                l[y] = bMinimum ? nCounter : l[y];
            }
        }
    });
    return firstLabel;
}

// A cell's label is where its descent ends, whatever order the cells are resolved in. Bands of
// columns resolve the descents that stay among their own columns; those that leave go after, the
// bands again side by side.
void ResolveDescents(CIntPlane& L, int nBandColumns, int nBands)
{
    const int w = L.Width(), h = L.Height();
    std::ptrdiff_t offsets[9];
    for (int k = 0; k < 9; ++k)
        offsets[k] = std::ptrdiff_t(k / 3 - 1) * h + (k % 3 - 1);
    std::int32_t* pL = L.data();
    std::vector<std::vector<std::ptrdiff_t>> leaving(static_cast<std::size_t>(nBands));
    ParallelForChunks(1, w - 1, nBandColumns, [&](int x0, int x1) {
        std::vector<std::ptrdiff_t>& cells = leaving[std::size_t((x0 - 1) / nBandColumns)];
        const std::ptrdiff_t iBegin = std::ptrdiff_t(x0) * h, iEnd = std::ptrdiff_t(x1) * h;
        for (int x = x0; x < x1; ++x)
            for (int y = 1; y <= h - 2; ++y) {
                const std::ptrdiff_t i = std::ptrdiff_t(x) * h + y;
                if (pL[i] <= 0 && !ResolveDescentWithin(pL, i, offsets, iBegin, iEnd))
                    cells.push_back(i);
            }
    });
    ParallelForChunks(0, nBands, 1, [&](int b0, int b1) {
        for (int b = b0; b < b1; ++b)
            for (const std::ptrdiff_t i : leaving[std::size_t(b)])
                ResolveDescentShared(pL, i, offsets);
    });
}
} // namespace

void LabelCatchmentBasins(const CIntPlane& M, const CFloatPlane& G, CIntPlane& L, CWatershedTables& tables)
{
    const int nBandColumns = RowsPerChunk(L.Height());
    const std::vector<std::int32_t> firstLabel = NumberMinima(G, L, nBandColumns);
    tables.Create(firstLabel.back());
    ResolveDescents(L, nBandColumns, int(firstLabel.size()) - 1);
    tables.AddInnerPixels(L, M);
}
