#pragma once
// The commands that can also run straight on red, green, blue bytes another library holds (a numpy
// array), giving their picture without a raster on the way in or out.
#include "command/CommandTable.h"
#include "platform/RgbBytes.h"

#include <cstdint>

// A command's function on bytes: the w x h picture the frame gives for `source` (the border
// included), as packed rows of 3 * w bytes at `out`. Only for commands whose result is h rows high.
using ByteCommandFn = CCommandStatus (*)(const CRgbBytesView& source, const CCommandParams& params, std::uint8_t* out,
                                         CProgress& progress);

// The command's form on bytes, or nullptr for a command without one.
ByteCommandFn ByteFormOf(const CCommandInfo& command);
