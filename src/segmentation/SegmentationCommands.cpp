/*
 * Starts the three segmentations as commands: each checks its input and the memory budget first,
 * then runs the algorithm and turns its outcome into a status. The plain and the labelled entry
 * points share one routine per algorithm and differ only in the label pointer they pass. A null
 * pointer asks for no label plane and leaves its bytes out of the budget check. A refusal returns
 * before the algorithm is called.
 */
#include "segmentation/SegmentationCommands.h"

#include "platform/MemoryBudget.h"
#include "segmentation/RegionGrow.h"
#include "segmentation/RegionLabels.h"
#include "segmentation/SplitMerge.h"
#include "segmentation/Watershed.h"

#include <string>

namespace {
std::string SizeText(const CRaster& source)
{
    return std::to_string(source.Width()) + " x " + std::to_string(source.Height());
}

CCommandStatus NotEnoughMemory(const char* pszCommand, const CRaster& source)
{
    return CCommandStatus::Refused(std::string("Not enough memory to run ") + pszCommand + " on a " + SizeText(source) +
                                   " image.");
}

// The label plane itself, and for the split and merge its renumbering table.
std::uint64_t LabelPlaneBytes(const CRaster& source, int nPlanes)
{
    // Each factor is widened before multiplying, since the product can pass the range of int:
    // 50000 x 50000 pixels in one plane take 10,000,000,000 bytes.
    return std::uint64_t(source.Width()) * std::uint64_t(source.Height()) * sizeof(std::int32_t) * std::uint64_t(nPlanes);
}

CCommandStatus RunWatershedInto(const CRaster& source, CRaster& result, CProgress& progress, CRegionLabelPlane* pLabels)
{
    if (source.Width() < 2 || source.Height() < 2)
        return CCommandStatus::Refused("The watershed needs an image at least 2 pixels wide and 2 pixels high.");
    // The estimate may come back empty, which is refused like a lack of memory; it must be tested
    // before it is dereferenced for the sum.
    const auto bytes = WatershedWorkingBytes(source.Width(), source.Height());
    const std::uint64_t nLabelBytes =
        pLabels ? LabelPlaneBytes(source, 1) + CRegionIntersection::WorkingBytes(source.Width(), source.Height()) : 0;
    // The sum is already in bytes, so it is passed as a count of one-byte items.
    if (!bytes || !FitsMemoryBudget(*bytes + nLabelBytes, 1))
        return NotEnoughMemory("the watershed", source);
    return Watershed(source, result, progress, pLabels) ? CCommandStatus::Ok() : CCommandStatus::Cancelled();
}

CCommandStatus RunRegionGrowInto(const CRaster& source, const CCommandParams& params, CRaster& result,
                                 CProgress& progress, CRegionLabelPlane* pLabels)
{
    // The seed is checked against the image size before anything else, and the text of the
    // rejection becomes the refusal.
    if (const auto rejection = CheckSeed(params.nSeedX, params.nSeedY, source.Width(), source.Height()))
        return CCommandStatus::Refused(rejection->strCommandText);
    // Here the count is in pixels and the label plane adds its four bytes to the cost of each one.
    if (!FitsMemoryBudget(std::uint64_t(source.Width()) * std::uint64_t(source.Height()),
                          RegionGrowWorkingBytesPerPixel() + (pLabels ? sizeof(std::int32_t) : 0)))
        return NotEnoughMemory("region growing", source);
    // Only a negative return means cancelled; zero and above count as success.
    return RegionGrow(source, params.nSeedX, params.nSeedY, result, progress, pLabels) < 0 ? CCommandStatus::Cancelled()
                                                                                          : CCommandStatus::Ok();
}

CCommandStatus RunSplitMergeInto(const CRaster& source, CRaster& result, CProgress& progress, CRegionLabelPlane* pLabels)
{
    // Labels cost two planes here, so a 1000 x 1000 image needs 8,000,000 bytes more with them
    // than without.
    if (!FitsMemoryBudget(SplitMergeWorkingBytes(source.Width(), source.Height()) + (pLabels ? LabelPlaneBytes(source, 2) : 0),
                          1))
        return NotEnoughMemory("split and merge", source);
    // Set only once the budget check has passed, so a refused run never shows it.
    progress.SetStatusPaneText("Calculation is going on.Please be patient it might take few seconds.....");
    // Of the outcome only the cancel flag is used; the leaf and region counts are dropped.
    return SplitAndMerge(source, result, progress, pLabels).bCancelled ? CCommandStatus::Cancelled()
                                                                       : CCommandStatus::Ok();
}
} // namespace

CCommandStatus RunWatershed(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    return RunWatershedInto(source, result, progress, nullptr);
}

CCommandStatus RunRegionGrow(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress)
{
    return RunRegionGrowInto(source, params, result, progress, nullptr);
}

CCommandStatus RunSplitMerge(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    return RunSplitMergeInto(source, result, progress, nullptr);
}

CCommandStatus RunWatershedLabelled(const CRaster& source, const CCommandParams&, CRaster& result,
                                    std::vector<std::int32_t>& labels, CProgress& progress)
{
    return RunWatershedInto(source, result, progress, &labels);
}

CCommandStatus RunRegionGrowLabelled(const CRaster& source, const CCommandParams& params, CRaster& result,
                                     std::vector<std::int32_t>& labels, CProgress& progress)
{
    return RunRegionGrowInto(source, params, result, progress, &labels);
}

CCommandStatus RunSplitMergeLabelled(const CRaster& source, const CCommandParams&, CRaster& result,
                                     std::vector<std::int32_t>& labels, CProgress& progress)
{
    return RunSplitMergeInto(source, result, progress, &labels);
}
