#pragma once
// The commands that can also hand out the regions they painted, as label planes.
#include "command/CommandTable.h"

#include <cstdint>
#include <vector>

// A command's function that also writes the label plane its picture was painted from: w x h labels in
// rows (index y * w + x), the one-pixel frame 0.
using LabelledCommandFn = CCommandStatus (*)(const CRaster& source, const CCommandParams& params, CRaster& result,
                                             std::vector<std::int32_t>& labels, CProgress& progress);

// The labelled form of the command, or nullptr for a command without regions.
LabelledCommandFn LabelledFormOf(const CCommandInfo& command);
