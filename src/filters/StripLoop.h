#pragma once
// The column-strip loop of the filter kernels: a kernel walks rows, in bands across threads, while
// progress still goes out once per column, from the calling thread, in column order.
#include "platform/Kernels.h"
#include "platform/Parallel.h"
#include "platform/Progress.h"

#include <algorithm>

// Columns per strip. Narrow strips would let progress move more often, but rows read in short pieces
// stream from memory far slower; a strip this wide keeps its few working rows in cache.
inline constexpr int kStripWidth = 4096;

// Runs work(xa, xb, ya, yb) over consecutive strips [xa, xb) of the columns [x0, x1), each strip in
// bands [ya, yb) of the rows [y0, y1) across threads, and after each strip report(x) for each of its
// columns in order. Stops at a cancel request and returns false. With bByThread, the bands go to the
// threads as ForEachRowBandByThread gives them.
template <bool bByThread = false, class Work, class Report>
bool ForEachColumnStrip(int x0, int x1, int y0, int y1, const CProgress& progress, Work&& work, Report&& report)
{
    for (int xa = x0; xa < x1;) {
        const int xb = x1 - xa > kStripWidth ? xa + kStripWidth : x1;
        const auto band = [&](int ya, int yb) { work(xa, xb, ya, yb); };
        if (!(bByThread ? ForEachRowBandByThread(y0, y1, xb - xa, progress, band)
                        : ForEachRowBand(y0, y1, xb - xa, progress, band)))
            return false;
        if (!ReportEach(xa, xb, progress, report))
            return false;
        xa = xb;
    }
    return true;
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

// The loop of the 3x3 neighbourhood filters: work(xa, xb, ya, yb) over strips [xa, xb) of the interior
// columns 1..w-2 and bands [ya, yb) of the interior rows 1..h-2 of a w x h image, and after each strip
// the percentage and one step for each of its columns; column w-1, under the border, is reported too.
// bByThread as for ForEachColumnStrip.
template <bool bByThread = false, class Work>
bool ForEachInteriorStrip(int w, int h, CProgress& progress, Work&& work)
{
    return ForEachColumnStrip<bByThread>(
        1, w, 1, h - 1, progress,
        [&](int xa, int xb, int ya, int yb) {
            xb = std::min(xb, w - 1);
            if (xa < xb)
                work(xa, xb, ya, yb);
        },
        ColumnReporter(progress, w, true));
}
