/*
 * Sizes and runs the split and merge, choosing between its two forms. The fast form passes one
 * state through splitting, merging and painting, in that order: merging reads the labels the split
 * left in the result, and painting overwrites them with colours, so it must come last.
 */
#include "segmentation/SplitMerge.h"

#include "platform/PlainCode.h"
#include "segmentation/SplitMergeForms.h"
#include "segmentation/SplitMergeStages.h"

namespace {
// A region, its link and its colour, with room for one per pixel (the most leaves a split can make).
constexpr std::uint64_t kBytesPerRegion = sizeof(CRegionSums) + sizeof(std::int32_t) + sizeof(COLORREF);
} // namespace

std::uint64_t SplitMergeWorkingBytes(int nWidth, int nHeight)
{
    return std::uint64_t(nWidth) * std::uint64_t(nHeight) * kBytesPerRegion;
}

CSplitMergeOutcome SplitAndMergeFast(const CRaster& source, CRaster& result, const CProgress& progress,
                                     CRegionLabelPlane* pLabels)
{
    CSplitMergeOutcome outcome;
    CCancelPoll cancel(progress);
    CSplitMergeState state(source, result);
    const std::int64_t nLeaves = SplitIntoLeaves(state, cancel);
    // A negative count reports a stop inside the split; asking the progress again also catches a
    // request made after its last poll.
    if (nLeaves < 0 || progress.IsCancelRequested()) {
        outcome.bCancelled = true;
        return outcome;
    }
    outcome.nLeaves = std::int32_t(nLeaves);
    const CBlock whole{0, source.Width(), 0, source.Height()};
    const std::int64_t nMerges = MergeAlongSplits(state, whole, cancel);
    if (nMerges < 0 || progress.IsCancelRequested()) {
        outcome.bCancelled = true;
        return outcome;
    }
    // Each merge turns two regions into one, so 10 leaves and 7 merges leave 3 regions.
    outcome.nRegions = std::int32_t(nLeaves - nMerges);
    PaintRegions(state, pLabels);
    return outcome;
}

CSplitMergeOutcome SplitAndMerge(const CRaster& source, CRaster& result, const CProgress& progress,
                                 CRegionLabelPlane* pLabels)
{
    if (progress.IsCancelRequested()) {
        CSplitMergeOutcome outcome;
        outcome.bCancelled = true;
        return outcome;
    }
    return UsePlainCode() ? SplitAndMergePlain(source, result, progress, pLabels)
                          : SplitAndMergeFast(source, result, progress, pLabels);
}
