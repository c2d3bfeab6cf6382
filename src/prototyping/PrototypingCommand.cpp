/*
 * Checks the tile size and the memory need, then runs the classification and turns its true or
 * false into an Ok or Cancelled status. Both refusals come before the result is touched.
 */
#include "prototyping/PrototypingCommand.h"

#include "platform/MemoryBudget.h"
#include "prototyping/Prototyping.h"

CCommandStatus RunPrototyping(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress)
{
    // The classification divides by this value, so zero must not get through.
    if (params.settings.m_nResolution < 1)
        return CCommandStatus::Refused("The prototyping resolution must be at least 1 pixel.");
    if (!FitsMemoryBudget(PrototypingWorkingBytes(source.Width(), source.Height()), 1))
        return CCommandStatus::Refused("Not enough memory to run prototyping on a " + std::to_string(source.Width()) +
                                       " x " + std::to_string(source.Height()) + " image.");
    // A fresh generator for each run makes equal seeds repeat the same draws.
    CRandom random(params.nRandomSeed);
    return RunPrototypeClassification(source, params.settings, random, result, progress) ? CCommandStatus::Ok()
                                                                                           : CCommandStatus::Cancelled();
}
