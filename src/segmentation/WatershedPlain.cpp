/*
 * Splits each colour channel of a raster into regions and gives every inner pixel its region's
 * mean. PlainWatershed fills S per channel; PlainChannelPass smooths it into M, takes gradients
 * into G, labels L by descent and merges regions under rising thresholds. G is also the
 * diffusion's scratch, so gradients have to be made again before each merge. Counts and sums come
 * once, from the first smoothed M, and merges only add them together: diffusion steers the merging
 * but not the means.
 */
#include "segmentation/WatershedPlain.h"

#include "segmentation/PlaneOps.h"

#include <cmath>

void CPlainTables::AddBoundaryPair(std::int32_t p, std::int32_t q, float g)
{
    const std::int32_t a = p > q ? p : q, b = p > q ? q : p;
    // Records are never removed singly, so the first empty slot proves that the pair is not
    // further on. Pair (7, 3) starts at slot 35 and lands later if other pairs hold that slot.
    for (std::size_t nSlot = HomeSlot(a); nSlot < boundaries.size(); ++nSlot) {
        CBoundaryRecord& record = boundaries[nSlot];
        if (record.nCount == 0) {
            record = {a, b, 1, g};
            return;
        }
        if (record.nLarger == a && record.nSmaller == b) {
            ++record.nCount;
            record.fGradientSum += g;
            return;
        }
    }
}

std::int32_t CPlainTables::FindRootRegion(std::int32_t p) const
{
    while (parent[std::size_t(p)] > 0)
        p = parent[std::size_t(p)];
    return p;
}

void CPlainTables::UniteRegions(std::int32_t p, std::int32_t q)
{
    p = FindRootRegion(p);
    q = FindRootRegion(q);
    if (p == q)
        return;
    // Each link leads to a smaller label, so links cannot form a cycle and FindRootRegion ends.
    // The larger label's own count and sum are stale from here on: read them at the root.
    const std::int32_t nLarger = p > q ? p : q, nSmaller = p > q ? q : p;
    parent[std::size_t(nLarger)] = nSmaller;
    count[std::size_t(nSmaller)] += count[std::size_t(nLarger)];
    sum[std::size_t(nSmaller)] += sum[std::size_t(nLarger)];
}

void PlainSmooth(const CIntPlane& S, CIntPlane& M)
{
    const int w = S.Width(), h = S.Height();
    for (int x = 1; x <= w - 2; ++x)
        for (int y = 1; y <= h - 2; ++y) {
            int nSum = 0;
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j)
                    nSum += S(x + i, y + j);
            M(x, y) = nSum / 9;
        }
    // Corners are doubled twice, as the next loop reads the rows that this one has just doubled:
    // M(0, 0) = 2 * M(1, 0) = 4 * M(1, 1).
    for (int x = 0; x < w; ++x) {
        M(x, 0) = 2 * M(x, 1);
        M(x, h - 1) = 2 * M(x, h - 2);
    }
    for (int y = 0; y < h; ++y) {
        M(0, y) = 2 * M(1, y);
        M(w - 1, y) = 2 * M(w - 2, y);
    }
}

void PlainGradient(const CIntPlane& M, CFloatPlane& G)
{
    const int w = M.Width(), h = M.Height();
    for (int x = 1; x <= w - 2; ++x)
        for (int y = 1; y <= h - 2; ++y) {
            const float gx = float(((M(x + 1, y - 1) + 2 * M(x + 1, y) + M(x + 1, y + 1)) -
                                    (M(x - 1, y - 1) + 2 * M(x - 1, y) + M(x - 1, y + 1))) /
                                   8.0);
            const float gy = float(((M(x - 1, y + 1) + 2 * M(x, y + 1) + M(x + 1, y + 1)) -
                                    (M(x - 1, y - 1) + 2 * M(x, y - 1) + M(x + 1, y - 1))) /
                                   8.0);
            G(x, y) = float(std::sqrt(double(gx * gx + gy * gy)));
        }
    for (int y = 0; y < h; ++y) {
        G(0, y) = G(1, y);
        G(w - 1, y) = G(w - 2, y);
    }
    for (int x = 0; x < w; ++x) {
        G(x, 0) = G(x, 1);
        G(x, h - 1) = G(x, h - 2);
    }
}

std::vector<std::int32_t> PlainLabels(const CIntPlane& M, const CFloatPlane& G, CIntPlane& L,
                                          CPlainTables& tables)
{
    const int w = G.Width(), h = G.Height();
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                L(x, y) = kBorderLabel;
    int nCounter = kBorderLabel;
    for (int x = 1; x <= w - 2; ++x)
        for (int y = 1; y <= h - 2; ++y) {
            float v = G(x, y);
            int cdx = 0, cdy = 0;
            // On ties the last cell in this order wins, so a step goes to a lower gradient or to
            // an equal one later in the scan, and no descent can loop. On flat ground the step is
            // (+1, +1).
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (G(x + dx, y + dy) <= v) {
                        v = G(x + dx, y + dy);
                        cdx = dx, cdy = dy;
                    }
            // Steps are stored as 0 to -8 and labels are positive, so the sign tells them apart.
            // Step (+1, 0) becomes -(3 * 2 + 1) = -7; the walk below decodes 7 / 3 - 1 = 1 and 7 %
            // 3 - 1 = 0.
            L(x, y) = cdx == 0 && cdy == 0 ? ++nCounter : -(3 * (cdx + 1) + (cdy + 1));
        }
    tables.count.assign(std::size_t(nCounter) + 1, 0);
    tables.parent.assign(std::size_t(nCounter) + 1, 0);
    tables.sum.assign(std::size_t(nCounter) + 1, 0.0f);
    tables.boundaries.assign(BoundarySlotCount(nCounter), CBoundaryRecord{});
    std::vector<std::int32_t> labels;
    for (int x = 1; x <= w - 2; ++x)
        for (int y = 1; y <= h - 2; ++y) {
            int u = x, v = y;
            while (L(u, v) <= 0) {
                const int k = -L(u, v);
                u += k / 3 - 1, v += k % 3 - 1;
            }
            const std::int32_t nLabel = L(u, v);
            L(x, y) = nLabel;
            labels.push_back(nLabel);
            ++tables.count[std::size_t(nLabel)];
            tables.parent[std::size_t(nLabel)] = -1;
            tables.sum[std::size_t(nLabel)] += float(M(x, y));
        }
    return labels;
}

void PlainDiffuse(const CIntPlane& S, CIntPlane& M, const CIntPlane& L, CFloatPlane& G)
{
    const int w = S.Width(), h = S.Height();
    for (int nSweep = 0; nSweep < kDiffusionSweeps; ++nSweep) {
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                // Starting from -1 and -M(x, y) takes out the cell itself, which the loop counts
                // when x and y are at least 1. With S = M = 100 and two matching neighbours of 130
                // and 100, n = 2 and s = 230: G = (100 + 115) / 2 = 107.5, and M becomes 107.
                int n = -1;
                float s = float(-M(x, y));
                for (int u = x - 1; u <= x + 1; ++u)
                    for (int v = y - 1; v <= y + 1; ++v)
                        if (u >= 1 && u <= w - 1 && v >= 1 && v <= h - 1 && L(u, v) == L(x, y)) {
                            ++n;
                            s += float(M(u, v));
                        }
                G(x, y) = float((S(x, y) + kDiffusionWeight * s) / (kDiffusionWeight * n + 1.0));
            }
        // M changes only after the whole sweep, so that every cell averages values of the sweep
        // before.
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                M(x, y) = int(G(x, y));
    }
}

void PlainMerge(CIntPlane& L, const CFloatPlane& G, float t, CPlainTables& tables)
{
    const int w = L.Width(), h = L.Height();
    for (CBoundaryRecord& record : tables.boundaries)
        record = CBoundaryRecord{};
    for (int x = 1; x <= w - 1; ++x)
        for (int y = 1; y <= h - 1; ++y) {
            if (L(x, y) != L(x - 1, y))
                tables.AddBoundaryPair(L(x, y), L(x - 1, y), G(x, y));
            if (L(x, y) != L(x, y - 1))
                tables.AddBoundaryPair(L(x, y), L(x, y - 1), G(x, y));
        }
    // Records stay as counted for this level, but roots are looked up afresh, since an earlier
    // union in this loop may have joined the two already. With t = 1, 6 pairs summing to 5.4 have
    // a mean of 0.9 and merge; 5 pairs do not, whatever their mean.
    for (const CBoundaryRecord& record : tables.boundaries)
        if (record.nCount > kShortestMergingBoundary && tables.FindRootRegion(record.nLarger) != tables.FindRootRegion(record.nSmaller) &&
            record.fGradientSum / record.nCount < t)
            tables.UniteRegions(record.nLarger, record.nSmaller);
    // Without this, the next level's diffusion and pair scan would still see boundaries inside
    // merged regions.
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            L(x, y) = tables.FindRootRegion(L(x, y));
}

bool PlainChannelPass(const CIntPlane& S, CIntPlane& M, CFloatPlane& G, CIntPlane& L, CPlainTables& tables,
                      const CProgress& progress)
{
    PlainSmooth(S, M);
    PlainGradient(M, G);
    PlainLabels(M, G, L, tables);
    for (int k = 1; k <= kMergeLevels; ++k) {
        if (progress.IsCancelRequested())
            return false;
        PlainDiffuse(S, M, L, G);
        PlainGradient(M, G);
        PlainMerge(L, G, LevelThreshold(k), tables);
    }
    for (int x = 0; x < S.Width(); ++x)
        for (int y = 0; y < S.Height(); ++y) {
            // L holds roots after the last merge, and only a root's count and sum cover its whole
            // region. The border label's count is 0 when no inner cell drained to it or merged
            // with it.
            const std::size_t r = std::size_t(L(x, y));
            // The sum may pass 2^31 on a large region: truncated through 64 bits.
            M(x, y) = tables.count[r] > 0 ? std::int32_t(std::int64_t(tables.sum[r]) / tables.count[r]) : 0;
        }
    return true;
}

bool PlainWatershed(const CRaster& source, CRaster& result, CProgress& progress, CRegionLabelPlane* pLabels)
{
    const int w = source.Width(), h = source.Height();
    if (w < 2 || h < 2)
        return true;
    CIntPlane S, M, L;
    CFloatPlane G;
    S.Create(w, h), M.Create(w, h), L.Create(w, h), G.Create(w, h);
    CRegionIntersection regions(w, h);
    for (int c = 0; c < 3; ++c) {
        if (progress.IsCancelRequested())
            return false;
        progress.SetStatusPaneText(kChannelPassTexts[c]);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                S(x, y) = std::int32_t((source.GetPixel(x, y) >> (8 * c)) & 0xFF);
        CPlainTables tables;
        // A cancel in a later channel leaves the earlier ones already written to the result.
        if (!PlainChannelPass(S, M, G, L, tables, progress))
            return false;
        if (pLabels)
            regions.Add(L);
        if (c == 2)
            progress.SetStatusPaneText(kPreparingResultsText);
        // Channel c of every inner pixel: the low 8 bits of its region mean.
        for (int x = 1; x <= w - 2; ++x)
            for (int y = 1; y <= h - 2; ++y) {
                // Channel 0 starts from zero, dropping the pixel's old value; later channels clear
                // only their own byte, 0xFF00 at c = 1.
                const COLORREF nOthers = c == 0 ? 0 : result.GetPixel(x, y) & ~(COLORREF(0xFF) << (8 * c));
                result.SetPixel(x, y, nOthers | COLORREF(M(x, y) & 0xFF) << (8 * c));
            }
    }
    if (pLabels)
        regions.Finish(*pLabels);
    return true;
}
