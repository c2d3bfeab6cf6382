// The merges along the split lines and the painting of the regions. A block's merges touch only the
// regions inside it, save one case: a split block one pixel high has its split line on its top edge
// and merges with the row above (one pixel wide, with the column to its left). So the quarters of a
// large block merge on other threads when none of them reaches out like that (MergesReachOutside),
// before the block's own lines: the same merges as one thread makes.
#include "platform/Parallel.h"
#include "segmentation/SplitMergeStages.h"

#include <algorithm>

namespace {
bool TryMergeRegions(CSplitMergeState& state, std::int32_t a, std::int32_t b)
{
    a = state.roots.Find(a);
    b = state.roots.Find(b);
    if (a == b || !MergesBelowThreshold(state.regions[std::size_t(a)], state.regions[std::size_t(b)]))
        return false;
    AddRegion(state.regions[std::size_t(a)], state.regions[std::size_t(b)]);
    state.roots.Link(b, a);
    return true;
}

// The pairs of labels on the two sides of a split line, in order, each run of one pair tried once:
// once a pair has been tried, trying it again at once changes nothing.
template <class Pairs>
std::int64_t MergeAlongLine(CSplitMergeState& state, int n, Pairs pairs)
{
    std::int64_t nMerges = 0;
    std::int32_t nLastA = -1, nLastB = -1;
    for (int i = 0; i < n; ++i) {
        const auto [a, b] = pairs(i);
        if (a == nLastA && b == nLastB)
            continue;
        nLastA = a, nLastB = b;
        nMerges += TryMergeRegions(state, a, b);
    }
    return nMerges;
}

// Whether a split block of `block` on the top or left edge of `outer` merges across that edge.
bool MergesReachOutside(const CLabelRows& labels, const CBlock& block, const CBlock& outer)
{
    if (block.Empty() || labels(block.x0, block.y0) == labels(block.x1 - 1, block.y1 - 1))
        return false;
    CBlock quarters[4];
    Quarters(block, quarters);
    const int mx = quarters[2].x0, my = quarters[0].y1;
    if ((my == outer.y0 && my > 0) || (mx == outer.x0 && mx > 0))
        return true;
    for (const CBlock& quarter : quarters)
        if ((quarter.y0 == outer.y0 || quarter.x0 == outer.x0) && MergesReachOutside(labels, quarter, outer))
            return true;
    return false;
}

// Whether no quarter's merges reach into another, so that they may run at once.
bool QuartersMergeApart(const CLabelRows& labels, const CBlock (&quarters)[4])
{
    for (const CBlock& quarter : quarters)
        if (MergesReachOutside(labels, quarter, quarter))
            return false;
    return true;
}
} // namespace

std::int64_t MergeAlongSplits(CSplitMergeState& state, const CBlock& block, CCancelPoll& cancel)
{
    if (block.Empty())
        return 0;
    const CLabelRows& labels = state.labels;
    // A leaf has one label; a split block's first and last pixels lie in different leaves.
    if (labels(block.x0, block.y0) == labels(block.x1 - 1, block.y1 - 1))
        return 0;
    if (cancel.Poll(block))
        return -1;
    CBlock quarters[4];
    Quarters(block, quarters);
    std::int64_t counts[4] = {};
    const auto merge = [&](int a, int b) {
        for (int i = a; i < b; ++i)
            counts[i] = MergeAlongSplits(state, quarters[i], cancel);
    };
    if (block.Pixels() >= kParallelPixels && QuartersMergeApart(labels, quarters))
        ParallelForChunks(0, 4, 1, merge);
    else
        merge(0, 4);
    std::int64_t nMerges = 0;
    for (const std::int64_t n : counts) {
        if (n < 0)
            return -1;
        nMerges += n;
    }
    const auto [x0, x1, y0, y1] = block;
    const int mx = quarters[2].x0, my = quarters[0].y1;
    if (mx > 0)
        nMerges += MergeAlongLine(state, y1 - y0, [&labels, mx, top = y0](int i) {
            return std::pair{labels(mx, top + i), labels(mx - 1, top + i)};
        });
    if (my > 0) {
        const std::int32_t *pBelow = labels.Row(my) + x0, *pAbove = labels.Row(my - 1) + x0;
        nMerges += MergeAlongLine(state, x1 - x0, [=](int i) { return std::pair{pBelow[i], pAbove[i]}; });
    }
    return nMerges;
}

namespace {
// Labels in one range of the colour passes: a few dozen ranges on a large photo.
constexpr std::size_t kLabelsPerRange = std::size_t(1) << 15;

// Every pixel's root label, then the roots renumbered; the labels are below the pixel count.
void WriteRegionLabels(const CSplitMergeState& state, CRegionLabelPlane& regionLabels)
{
    const CLabelRows& labels = state.labels;
    const std::size_t w = std::size_t(labels.Width());
    regionLabels.resize(labels.Size());
    ParallelForChunks(0, labels.Height(), RowsPerChunk(labels.Width()), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::int32_t* pLabel = labels.Row(y);
            std::int32_t* pOut = regionLabels.data() + std::size_t(y) * w;
            for (std::size_t x = 0; x < w; ++x)
                pOut[x] = state.roots.FindWithoutChanges(pLabel[x]);
        }
    });
    RenumberInScanOrder(regionLabels, labels.Width(), labels.Height(), labels.Size());
}
} // namespace

void PaintRegions(CSplitMergeState& state, CRegionLabelPlane* pLabels)
{
    if (pLabels)
        WriteRegionLabels(state, *pLabels);
    // The roots' colours first, then every other label takes its root's (labels no pixel has too:
    // their entries are set).
    const std::size_t nLabels = std::size_t(state.LabelsTaken());
    COLORREF* pColours = state.colours.data();
    ForEachRange(nLabels, kLabelsPerRange, [&](std::size_t i0, std::size_t i1) {
        for (std::size_t i = i0; i < i1; ++i)
            if (state.roots.IsRoot(std::int32_t(i)))
                pColours[i] = RegionColour(state.regions[i]);
    });
    ForEachRange(nLabels, kLabelsPerRange, [&](std::size_t i0, std::size_t i1) {
        for (std::size_t i = i0; i < i1; ++i)
            if (!state.roots.IsRoot(std::int32_t(i)))
                pColours[i] = pColours[state.roots.FindWithoutChanges(std::int32_t(i))];
    });
    CLabelRows& labels = state.labels;
    ParallelForChunks(0, labels.Height(), RowsPerChunk(labels.Width()), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            std::int32_t* pPixel = labels.Row(y);
            for (int x = 0; x < labels.Width(); ++x)
                pPixel[x] = std::int32_t(pColours[pPixel[x]]);
        }
    });
}
