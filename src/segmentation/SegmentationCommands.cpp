#include "segmentation/SegmentationCommands.h"

#include "platform/MemoryBudget.h"
#include "segmentation/RegionGrow.h"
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
} // namespace

CCommandStatus RunWatershed(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    if (source.Width() < 2 || source.Height() < 2)
        return CCommandStatus::Refused("The image is too small for the watershed (" + SizeText(source) +
                                       " pixels): it needs an image at least 2 x 2 pixels.");
    const auto bytes = WatershedWorkingBytes(source.Width(), source.Height());
    if (!bytes || !FitsMemoryBudget(*bytes, 1))
        return NotEnoughMemory("the watershed", source);
    return Watershed(source, result, progress) ? CCommandStatus::Ok() : CCommandStatus::Cancelled();
}

CCommandStatus RunRegionGrow(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress)
{
    if (const auto refusal = RegionGrowSizeRefusal(source.Width(), source.Height()))
        return CCommandStatus::Refused(*refusal);
    if (const auto rejection = CheckSeed(params.nSeedX, params.nSeedY, source.Width(), source.Height()))
        return CCommandStatus::Refused(rejection->strCommandText);
    if (!FitsMemoryBudget(std::uint64_t(source.Width()) * std::uint64_t(source.Height()),
                          RegionGrowWorkingBytesPerPixel()))
        return NotEnoughMemory("region growing", source);
    return RegionGrow(source, params.nSeedX, params.nSeedY, result, progress) < 0 ? CCommandStatus::Cancelled()
                                                                                 : CCommandStatus::Ok();
}

CCommandStatus RunSplitMerge(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    if (!FitsMemoryBudget(SplitMergeWorkingBytes(source.Width(), source.Height()), 1))
        return NotEnoughMemory("split and merge", source);
    progress.SetStatusPaneText("Calculation is going on.Please be patient it might take few seconds.....");
    return SplitAndMerge(source, result, progress).bCancelled ? CCommandStatus::Cancelled() : CCommandStatus::Ok();
}
