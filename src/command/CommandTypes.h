#pragma once
// What an image command's pure function receives and returns.
#include "command/ViewSettings.h"
#include "platform/Progress.h"
#include "platform/Raster.h"

#include <cstdint>
#include <string>

// Everything a command may read besides the source raster. The GUI fills it from the view and the
// command's dialog, the CLI from its options.
struct CCommandParams {
    CViewSettings settings;
    CGeneticSettings genetic;
    int nSeedX = 1;
    int nSeedY = 1;
    std::uint32_t nRandomSeed = 1;
    bool operator==(const CCommandParams&) const = default;
};

// A command either runs to its end or refuses with a message for the user (settings it cannot use,
// working memory that does not fit, an image too small for it). A refused command leaves no result.
// A command that saw CProgress::IsCancelRequested() stops early with Cancelled(): its result is
// incomplete and is thrown away.
struct CCommandStatus {
    bool bOk = true;
    std::string strMessage;
    bool bCancelled = false;

    static CCommandStatus Ok() { return {}; }
    static CCommandStatus Refused(std::string strWhy) { return {false, std::move(strWhy), false}; }
    static CCommandStatus Cancelled() { return {false, {}, true}; }
};

// The pure function of a command: reads `source` (the image as painted, w x h), writes `result`
// (already created at the row's size, all black), reports through `progress`. The frame draws the
// border afterwards.
using CommandFn = CCommandStatus (*)(const CRaster& source, const CCommandParams& params, CRaster& result,
                                     CProgress& progress);
