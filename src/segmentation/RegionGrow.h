#pragma once
// Region growing from a seed pixel: the 4-connected pixels close to the running mean colour.
#include "platform/Progress.h"
#include "platform/Raster.h"
#include "segmentation/RegionLabels.h"

#include <cstdint>
#include <optional>
#include <string>

// Why a seed cannot be used: the message box to show.
struct CSeedRejection {
    std::string strText;            // for the seed dialog, which asks again
    std::string strCommandText;     // for callers that cannot ask again (the CLI, scripts)
    std::string strCaption;
    unsigned nType = 0;
};

// The first failing seed test for a w x h image (outside the image, negative, zero), or nullopt for
// a seed with 1 <= x < w and 1 <= y < h.
std::optional<CSeedRejection> CheckSeed(int nX, int nY, int nWidth, int nHeight);

// Grows the region from the seed (which passes CheckSeed) and writes every pixel of `result` (same
// size): each region pixel with the running mean at the moment it joined, every other pixel with its
// source colour. Returns the number of region pixels, or -1 when it stopped at a cancel request
// (polled every few thousand steps), leaving `result` incomplete. Runs the plain form when
// UsePlainCode() (read here, on the calling thread). With pLabels, also the w x h label plane of the
// region: 1 for the pixels that joined, 0 for the others and for the frame (RegionLabels.h).
std::int64_t RegionGrow(const CRaster& source, int nSeedX, int nSeedY, CRaster& result,
                        const CProgress& progress = CNullProgress(), CRegionLabelPlane* pLabels = nullptr);

// True when the single-precision root of a squared colour distance reaches the joining threshold
// (75), decided without taking the root.
bool RegionDistanceRejects(float fSquaredDistance);

// Working memory per pixel at worst (the whole image one region): the membership byte and one byte of
// path.
std::uint64_t RegionGrowWorkingBytesPerPixel();
