/*
 * Picks a command's function on plain RGB bytes by its nId, nullptr meaning it has none, and turns
 * a false return from InvertColoursBytes into the Cancelled status.
 */
#include "command/ByteCommands.h"

#include "filters/PointFilters.h"
#include "res/Resource.h"

namespace {
CCommandStatus RunInvertColoursOnBytes(const CRgbBytesView& source, const CCommandParams&, std::uint8_t* out,
                                       CProgress& progress)
{
    return InvertColoursBytes(source, out, progress) ? CCommandStatus::Ok() : CCommandStatus::Cancelled();
}
} // namespace

ByteCommandFn ByteFormOf(const CCommandInfo& command)
{
    switch (command.nId) {
    case ID_INVERT_COLOURS:
        return RunInvertColoursOnBytes;
    default:
        return nullptr;
    }
}
