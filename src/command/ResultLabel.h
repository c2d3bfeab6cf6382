#pragma once
// The name of what made the shown result: the command and the settings it read, e.g.
// "Edge Detect: Sobel, Summation, Monochrome".
#include "command/CommandTypes.h"

#include <string>

std::string ResultLabel(int nCommandId, const CCommandParams& params);
