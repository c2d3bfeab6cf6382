#pragma once
// The progress of a command whose loop runs over the columns x = 1..w-2: after each column the
// percentage x / w x 100 and one step of the progress control. Row-wise kernels compute first and
// then report, since the pixels do not depend on one another. False at a cancel request.
#include "platform/Kernels.h"
#include "platform/Parallel.h"
#include "platform/Progress.h"

inline bool ReportInteriorColumns(CProgress& progress, int nWidth)
{
    return ReportEach(1, nWidth - 1, progress, [&](int x) {
        progress.ShowProgressPercent(ColumnPercent(x, nWidth));
        progress.StepProgress();
    });
}
