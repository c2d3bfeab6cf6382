#pragma once
// Command entry points of this subsystem, as the command table calls them.
#include "command/CommandTypes.h"

// Refuses a tile size below 1 and working memory beyond the budget; otherwise runs the prototyping
// seeded with params.nRandomSeed into `result` (w x (h + 100)).
CCommandStatus RunPrototyping(const CRaster& source, const CCommandParams& params, CRaster& result,
                              CProgress& progress);
