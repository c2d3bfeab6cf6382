#pragma once
// The progress of a command whose loop runs over the columns x = 1..w-2: after each column the
// percentage x / w x 100 and one step of the progress control. Row-wise kernels compute first and
// then report, since the pixels do not depend on one another.
#include "platform/Kernels.h"
#include "platform/Progress.h"

inline void ReportInteriorColumns(CProgress& progress, int nWidth)
{
    for (int x = 1; x <= nWidth - 2; ++x) {
        progress.ShowProgressPercent(ColumnPercent(x, nWidth));
        progress.StepProgress();
    }
}
