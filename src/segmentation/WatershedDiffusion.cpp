// DiffuseWithinRegions: five sweeps, each computing every cell from the previous sweep's M around it.
// Sweep k at column c needs sweep k - 1 only at columns c - 1..c + 1, so the five sweeps run as a
// wavefront over the columns (sweep k a column behind sweep k - 1): M is read and written once per
// call, and the sweeps in between live in a few columns that stay in the cache. Every cell is a
// function of the cells around it in the sweep before, so bands of columns, each recomputing the
// few sweep columns it needs beyond its edges, give the same cells across threads.
#include "segmentation/Watershed.h"

#include "platform/Parallel.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {
constexpr int kRingColumns = 3; // a sweep's columns c - 1, c, c + 1, as the next sweep reads them

// The three columns x - 1, x, x + 1 of a plane around column x; nullptr outside the plane.
struct CColumns {
    const std::int32_t* p[3];
};

// One cell as the rule reads: n = -1 and s = -M at the centre, then every window cell with
// 1 <= u <= w - 1, 1 <= v <= h - 1 and the centre's label counts, u outer, v inner.
std::int32_t DiffusedCell(const std::uint8_t* s, const CColumns& m, const CColumns& l, int x, int y, int w, int h)
{
    const std::int32_t nLabel = l.p[1][y];
    int n = -1;
    float fSum = float(-m.p[1][y]);
    for (int du = 0; du < 3; ++du) {
        const int u = x - 1 + du;
        if (u < 1 || u > w - 1)
            continue;
        for (int v = y - 1; v <= y + 1; ++v)
            if (v >= 1 && v <= h - 1 && l.p[du][v] == nLabel) {
                ++n;
                fSum += float(m.p[du][v]);
            }
    }
    return std::int32_t(float((s[y] + kDiffusionWeight * fSum) / (kDiffusionWeight * n + 1.0)));
}

// Cells y0 <= y < y1 of a column 2..w-2, rows within 2..h-2: the whole window counts by label and the
// centre always does, so n and s are the count and sum of the same-label neighbours. The window holds
// only cells with u, v >= 1, whose M stays within 0..1020 (each new value is a weighted mean of S and
// of such cells), so the sums are exact in any order. (S + 0.5 s) / (0.5 n + 1.0) has exact operands,
// so it is the true quotient rounded, in double and then in float alike; so is (2 S + s) / (n + 2),
// the same quotient with exact integers above and below.
CORVALA_KERNEL_CLONES
void DiffuseInnerCells(const std::uint8_t* s, const std::int32_t* m0, const std::int32_t* m1, const std::int32_t* m2,
                       const std::int32_t* l0, const std::int32_t* l1, const std::int32_t* l2, std::int32_t* out,
                       int y0, int y1)
{
    for (int y = y0; y < y1; ++y) {
        const std::int32_t c = l1[y];
        std::int32_t n = 0, sum = 0;
        const auto take = [&](const std::int32_t* pl, const std::int32_t* pm, int v) {
            const std::int32_t nMask = -std::int32_t(pl[v] == c);
            n -= nMask;
            sum += pm[v] & nMask;
        };
        take(l0, m0, y - 1), take(l0, m0, y), take(l0, m0, y + 1);
        take(l1, m1, y - 1), take(l1, m1, y + 1);
        take(l2, m2, y - 1), take(l2, m2, y), take(l2, m2, y + 1);
        out[y] = std::int32_t(float(2 * s[y] + sum) / float(n + 2));
    }
}

// Column x of one sweep, truncated, from the previous sweep's columns m and the labels l.
void DiffuseColumn(const std::uint8_t* s, const CColumns& m, const CColumns& l, int x, int w, int h, std::int32_t* out)
{
    if (x < 2 || x > w - 2 || h < 5) {
        for (int y = 0; y < h; ++y)
            out[y] = DiffusedCell(s, m, l, x, y, w, h);
        return;
    }
    for (int y : {0, 1, h - 1})
        out[y] = DiffusedCell(s, m, l, x, y, w, h);
    DiffuseInnerCells(s, m.p[0], m.p[1], m.p[2], l.p[0], l.p[1], l.p[2], out, 2, h - 1);
}

CColumns ColumnsAround(const CIntPlane& plane, int x)
{
    const int w = plane.Width();
    return {{x > 0 ? plane.Column(x - 1) : nullptr, plane.Column(x), x < w - 1 ? plane.Column(x + 1) : nullptr}};
}

// Bands of columns run the wavefront each on its own. The last sweep of a band needs the first sweep
// up to four columns beyond it, and that sweep reads M one column further: those five columns on
// either side are copied before any band writes M. The recomputed columns cost 20 column sweeps a
// band, against 5 x kBandColumns of its own.
constexpr int kBandColumns = 128;
constexpr int kHaloColumns = kDiffusionSweeps;
constexpr std::size_t kColumnsPerBand = 2 * kHaloColumns + std::size_t(kDiffusionSweeps - 1) * kRingColumns;

int BandCount(int w) { return (w + kBandColumns - 1) / kBandColumns; }

// Columns x0 - 5 .. x0 - 1 and x1 .. x1 + 4 of M (those inside the plane), then the band's ring.
struct CBandScratch {
    std::int32_t* pColumns;
    int x0, x1, h;

    std::int32_t* Halo(int c) const
    {
        const int nSlot = c < x0 ? c - (x0 - kHaloColumns) : kHaloColumns + (c - x1);
        return pColumns + std::size_t(nSlot) * std::size_t(h);
    }
    // Sweeps 1..4 keep their last three columns, column c in slot c mod 3.
    std::int32_t* Ring(int nSweep, int c) const
    {
        return pColumns + (2 * kHaloColumns + std::size_t(nSweep - 1) * kRingColumns + std::size_t(c % kRingColumns)) *
                              std::size_t(h);
    }
};

void CopyHalo(const CIntPlane& M, const CBandScratch& band)
{
    const int w = M.Width();
    for (int c = std::max(0, band.x0 - kHaloColumns); c < band.x0; ++c)
        std::copy_n(M.Column(c), band.h, band.Halo(c));
    for (int c = band.x1; c < std::min(w, band.x1 + kHaloColumns); ++c)
        std::copy_n(M.Column(c), band.h, band.Halo(c));
}

// The five sweeps over columns x0..x1-1, sweep k a column behind sweep k - 1, each sweep reaching
// as far past the band as the sweeps after it read.
void DiffuseBand(const CBytePlane& S, CIntPlane& M, const CIntPlane& L, const CBandScratch& band)
{
    const int w = S.Width(), h = S.Height(), x0 = band.x0, x1 = band.x1;
    const auto sweepColumn = [&](int nSweep, int c) -> const std::int32_t* {
        if (c < 0 || c >= w)
            return nullptr;
        if (nSweep > 0)
            return band.Ring(nSweep, c);
        return c < x0 || c >= x1 ? band.Halo(c) : M.Column(c);
    };
    for (int nStep = x0 - (kDiffusionSweeps - 1); nStep < x1 + kDiffusionSweeps - 1; ++nStep)
        for (int nSweep = 1; nSweep <= kDiffusionSweeps; ++nSweep) {
            const int c = nStep - (nSweep - 1);
            const int nReach = kDiffusionSweeps - nSweep;
            if (c < std::max(0, x0 - nReach) || c >= std::min(w, x1 + nReach))
                continue;
            const CColumns m = {
                {sweepColumn(nSweep - 1, c - 1), sweepColumn(nSweep - 1, c), sweepColumn(nSweep - 1, c + 1)}};
            // Sweep 1 read column c - 1 of M for the last time a step ago, so the last sweep
            // (four columns behind) can write its result straight into M.
            std::int32_t* out = nSweep < kDiffusionSweeps ? band.Ring(nSweep, c) : M.Column(c);
            DiffuseColumn(S.Column(c), m, ColumnsAround(L, c), c, w, h, out);
        }
}
} // namespace

std::uint64_t DiffusionScratchBytes(int nWidth, int nHeight)
{
    return std::uint64_t(BandCount(nWidth)) * kColumnsPerBand * std::uint64_t(nHeight) * sizeof(std::int32_t);
}

void DiffuseWithinRegions(const CIntPlane& S, CIntPlane& M, const CIntPlane& L)
{
    CBytePlane bytes;
    NarrowToBytes(S, bytes);
    std::vector<std::int32_t> scratch;
    DiffuseWithinRegions(bytes, M, L, scratch);
}

void DiffuseWithinRegions(const CBytePlane& S, CIntPlane& M, const CIntPlane& L, std::vector<std::int32_t>& scratch)
{
    const int w = S.Width(), h = S.Height();
    const int nBands = BandCount(w);
    scratch.resize(std::size_t(nBands) * kColumnsPerBand * std::size_t(h));
    const auto bandScratch = [&](int b) {
        return CBandScratch{scratch.data() + std::size_t(b) * kColumnsPerBand * std::size_t(h), b * kBandColumns,
                            std::min(w, (b + 1) * kBandColumns), h};
    };
    ParallelForChunks(0, nBands, 1, [&](int b0, int b1) {
        for (int b = b0; b < b1; ++b)
            CopyHalo(M, bandScratch(b));
    });
    ParallelForChunks(0, nBands, 1, [&](int b0, int b1) {
        for (int b = b0; b < b1; ++b)
            DiffuseBand(S, M, L, bandScratch(b));
    });
}
