// Split and merge as the rules read. A block whose mean channel variance (float sums in the order
// x outer, y inner) exceeds the threshold splits into quarters, which are done first; then the regions
// on either side of each of its split lines, pixel by pixel, join when their union's variance is
// below the merge threshold. Every pixel shows its region's mean colour.
#include "platform/UnionFind.h"
#include "segmentation/Plane.h"
#include "segmentation/SplitMergeForms.h"
#include "segmentation/SplitMergeRules.h"

#include <vector>

namespace {
class CPlainSplitMerge {
public:
    CPlainSplitMerge(const CRaster& source, const CProgress& progress) : m_source(source), m_progress(progress)
    {
        m_labels.Create(source.Width(), source.Height());
        // Every leaf holds a pixel: room for the most, so that growing never copies the table.
        m_regions.reserve(m_labels.Size());
        m_roots.Reserve(m_labels.Size());
    }

    // False when it stopped at a cancel request.
    bool Split(const CBlock& block)
    {
        if (block.Empty())
            return true;
        const int n = block.Pixels();
        if (n >= kPollPixels && m_progress.IsCancelRequested())
            return false;
        float s[3] = {}, q[3] = {}, mean[3], v[3] = {};
        for (int x = block.x0; x < block.x1; ++x)
            for (int y = block.y0; y < block.y1; ++y)
                for (int c = 0; c < 3; ++c) {
                    s[c] += Channel(x, y, c);
                    q[c] += Channel(x, y, c) * Channel(x, y, c);
                }
        for (int c = 0; c < 3; ++c)
            mean[c] = s[c] / n;
        for (int x = block.x0; x < block.x1; ++x)
            for (int y = block.y0; y < block.y1; ++y)
                for (int c = 0; c < 3; ++c) {
                    const float d = Channel(x, y, c) - mean[c];
                    v[c] += d * d;
                }
        for (int c = 0; c < 3; ++c)
            v[c] = v[c] / n;
        if ((v[0] + v[1] + v[2]) / 3.0 <= kSplitThreshold) {
            AddLeaf(block, CRegionSums{{s[0], s[1], s[2]}, {q[0], q[1], q[2]}, n});
            return true;
        }
        CBlock quarters[4];
        Quarters(block, quarters);
        for (const CBlock& quarter : quarters)
            if (!Split(quarter))
                return false;
        const int mx = quarters[2].x0, my = quarters[0].y1;
        if (mx > 0)
            for (int y = block.y0; y < block.y1; ++y)
                Merge(m_labels(mx, y), m_labels(mx - 1, y));
        if (my > 0)
            for (int x = block.x0; x < block.x1; ++x)
                Merge(m_labels(x, my), m_labels(x, my - 1));
        return true;
    }

    void Paint(CRaster& result)
    {
        for (int x = 0; x < m_source.Width(); ++x)
            for (int y = 0; y < m_source.Height(); ++y)
                result.SetPixel(x, y, RegionColour(m_regions[std::size_t(m_roots.Find(m_labels(x, y)))]));
    }

    // Every pixel's region, numbered in scan order.
    void WriteLabels(CRegionLabelPlane& labels)
    {
        const int w = m_source.Width(), h = m_source.Height();
        labels.assign(m_labels.Size(), 0);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                labels[std::size_t(y) * std::size_t(w) + std::size_t(x)] = m_roots.Find(m_labels(x, y));
        RenumberInScanOrder(labels, w, h, m_regions.size());
    }

    std::int32_t Leaves() const { return std::int32_t(m_regions.size()); }
    std::int32_t Regions() const { return Leaves() - m_nMerges; }

private:
    int Channel(int x, int y, int c) const { return int((m_source.GetPixel(x, y) >> (8 * c)) & 0xFF); }

    void AddLeaf(const CBlock& block, const CRegionSums& sums)
    {
        const std::int32_t nLabel = m_roots.Add();
        m_regions.push_back(sums);
        for (int x = block.x0; x < block.x1; ++x)
            for (int y = block.y0; y < block.y1; ++y)
                m_labels(x, y) = nLabel;
    }

    void Merge(std::int32_t a, std::int32_t b)
    {
        a = m_roots.Find(a);
        b = m_roots.Find(b);
        if (a == b || !MergesBelowThreshold(m_regions[std::size_t(a)], m_regions[std::size_t(b)]))
            return;
        AddRegion(m_regions[std::size_t(a)], m_regions[std::size_t(b)]);
        m_roots.Link(b, a);
        ++m_nMerges;
    }

    const CRaster& m_source;
    const CProgress& m_progress;
    CIntPlane m_labels;
    std::vector<CRegionSums> m_regions; // by label, in the order the split meets the leaves
    CUnionFind m_roots;                 // of the labels; a root's region holds the union's sums
    std::int32_t m_nMerges = 0;
};
} // namespace

CSplitMergeOutcome SplitAndMergePlain(const CRaster& source, CRaster& result, const CProgress& progress,
                                      CRegionLabelPlane* pLabels)
{
    CSplitMergeOutcome outcome;
    CPlainSplitMerge splitMerge(source, progress);
    outcome.bCancelled = !splitMerge.Split({0, source.Width(), 0, source.Height()}) || progress.IsCancelRequested();
    outcome.nLeaves = splitMerge.Leaves();
    if (outcome.bCancelled)
        return outcome;
    outcome.nRegions = splitMerge.Regions();
    splitMerge.Paint(result);
    if (pLabels)
        splitMerge.WriteLabels(*pLabels);
    return outcome;
}
