#pragma once
// The column-strip loop of the filter kernels: a kernel walks rows while progress still goes out
// once per column.
#include "platform/Kernels.h"
#include "platform/Progress.h"

#include <algorithm>

// Columns per strip. Narrow strips would let progress move more often, but rows read in short pieces
// stream from memory far slower; a strip this wide keeps its few working rows in cache.
inline constexpr int kStripWidth = 4096;

// Runs work(xa, xb) over consecutive strips [xa, xb) of the columns [x0, x1), and after each strip
// report(x) for each of its columns in order.
template <class Work, class Report>
void ForEachColumnStrip(int x0, int x1, Work&& work, Report&& report)
{
    for (int xa = x0; xa < x1;) {
        const int xb = x1 - xa > kStripWidth ? xa + kStripWidth : x1;
        work(xa, xb);
        for (int x = xa; x < xb; ++x)
            report(x);
        xa = xb;
    }
}

// The usual per-column report: the percentage, then one step of the progress control when asked.
inline auto ColumnReporter(CProgress& progress, int w, bool bStep)
{
    return [&progress, w, bStep](int x) {
        progress.ShowProgressPercent(ColumnPercent(x, w));
        if (bStep)
            progress.StepProgress();
    };
}

// The loop of the 3x3 neighbourhood filters: work(xa, xb) over strips [xa, xb) of the interior
// columns 1..w-2 of a w x h image (no work when h < 3), and after each strip the percentage and one
// step for each of its columns; column w-1, under the border, is reported too.
template <class Work>
void ForEachInteriorStrip(int w, int h, CProgress& progress, Work&& work)
{
    ForEachColumnStrip(
        1, w,
        [&](int xa, int xb) {
            xb = std::min(xb, w - 1);
            if (xa < xb && h >= 3)
                work(xa, xb);
        },
        ColumnReporter(progress, w, true));
}
