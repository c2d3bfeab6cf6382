/*
 * Adapts the filter kernels to the signature shared by the commands. Each entry point ignores its
 * parameters, passes the images and progress object straight to one kernel, and translates the
 * kernel's bool into a command status. Apart from one flip, they all go through RunFilter.
 */
#include "filters/FilterCommands.h"

#include "filters/Flip.h"
#include "filters/Morphology.h"
#include "filters/NeighbourhoodFilters.h"
#include "filters/PointFilters.h"
#include "filters/RankFilters.h"
#include "filters/Zoom.h"

// None of these needs working memory beyond a few rows on the stack, so none can refuse; each can
// stop at a cancel request.
namespace {
using CFilterFn = bool (*)(const CRaster&, CRaster&, CProgress&);

// A false from the kernel is read as a cancel and nothing else, so a kernel that could fail for
// another reason must not be routed through here.
CCommandStatus RunFilter(CFilterFn pfnFilter, const CRaster& source, CRaster& result, CProgress& progress)
{
    return pfnFilter(source, result, progress) ? CCommandStatus::Ok() : CCommandStatus::Cancelled();
}
} // namespace

CCommandStatus RunColourToGrey(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    return RunFilter(ColourToGrey, source, result, progress);
}

CCommandStatus RunInvertColours(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    return RunFilter(InvertColours, source, result, progress);
}

CCommandStatus RunMedianFilter(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    return RunFilter(MedianFilter, source, result, progress);
}

CCommandStatus RunNeAveraging(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    return RunFilter(NeighbourhoodAverage, source, result, progress);
}

CCommandStatus RunLowPass(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    return RunFilter(LowPassFilter, source, result, progress);
}

CCommandStatus RunHighPass(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    return RunFilter(HighPassFilter, source, result, progress);
}

// Erode keeps a black pixel black while at most 5 of its 8 neighbours are white; pixels of other
// colours come out white.
CCommandStatus RunErosion(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    return RunFilter(Erode, source, result, progress);
}

// Dilate keeps a white pixel white while at most 2 neighbours are black; pixels of other colours
// come out black.
CCommandStatus RunDilation(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    return RunFilter(Dilate, source, result, progress);
}

CCommandStatus RunZoom(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    return RunFilter(Zoom, source, result, progress);
}

// Called directly because FlipHorizontally takes a const CProgress&, so its address does not
// convert to CFilterFn.
CCommandStatus RunFlipHorizontally(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    return FlipHorizontally(source, result, progress) ? CCommandStatus::Ok() : CCommandStatus::Cancelled();
}

CCommandStatus RunFlipVertically(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    return RunFilter(FlipVertically, source, result, progress);
}
