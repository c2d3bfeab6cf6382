#pragma once
// The loop of the filters' plain versions: one column at a time, top to bottom, on the calling
// thread, with the same reports as the fast strip loop (StripLoop.h) gives.
#include "platform/Kernels.h"
#include "platform/Progress.h"

// For x = x0..x1-1: column(x) when x <= xLast, then the percentage of x of w (and one step of the
// progress control when bStep); stops at a cancel request seen after a column and returns false.
template <class Column>
bool ForEachColumnPlain(int x0, int x1, int xLast, int w, bool bStep, CProgress& progress, Column&& column)
{
    for (int x = x0; x < x1; ++x) {
        if (x <= xLast)
            column(x);
        progress.ShowProgressPercent(ColumnPercent(x, w));
        if (bStep)
            progress.StepProgress();
        if (progress.IsCancelRequested())
            return false;
    }
    return true;
}
