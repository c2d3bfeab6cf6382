#pragma once
// The command of an algorithm that cannot refuse and reads nothing of the parameters but, at most, the
// view's settings: false from the algorithm means it stopped at a cancel request. A subsystem names
// its command in one line, `inline constexpr CommandFn RunZoom = RunAlgorithm<Zoom>;`.
#include "command/CommandTypes.h"

#include <type_traits>

template <auto pfnAlgorithm>
CCommandStatus RunAlgorithm(const CRaster& source, [[maybe_unused]] const CCommandParams& params, CRaster& result,
                            CProgress& progress)
{
    bool bDone;
    if constexpr (std::is_invocable_v<decltype(pfnAlgorithm), const CRaster&, const CViewSettings&, CRaster&,
                                      CProgress&>)
        bDone = pfnAlgorithm(source, params.settings, result, progress);
    else
        bDone = pfnAlgorithm(source, result, progress);
    return bDone ? CCommandStatus::Ok() : CCommandStatus::Cancelled();
}
