/*
 * Widens a byte plane to integers, smooths a plane and takes its gradient magnitude. For the last
 * two, ParallelForChunks hands out bands of inner columns, and a kernel reads three neighbouring
 * input columns to write one output column. The border cells are filled afterwards, on the calling
 * thread, from finished inner cells. The output must be a plane other than the input, already of
 * the same size.
 */
#include "segmentation/PlaneOps.h"

#include "platform/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {
CORVALA_KERNEL_CLONES
void WidenRange(const std::uint8_t* pIn, std::int32_t* pOut, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        pOut[i] = pIn[i];
}
} // namespace

void WidenBytes(const CBytePlane& bytes, CIntPlane& S)
{
    // S sets the number of cells converted, so it must have its size before the call.
    ForEachRange(S.Size(), kCellsPerRange,
                 [&](std::size_t i0, std::size_t i1) { WidenRange(bytes.data() + i0, S.data() + i0, i1 - i0); });
}

namespace {
// Columns of a plane are its rows here: chunks of them are sized as row bands are.
int ColumnsPerChunk(int nHeight) { return RowsPerChunk(nHeight); }

CORVALA_KERNEL_CLONES
void SmoothInnerColumn(const std::int32_t* a, const std::int32_t* b, const std::int32_t* c, std::int32_t* pSum,
                       std::int32_t* m, int h)
{
    for (int y = 0; y < h; ++y)
        pSum[y] = a[y] + b[y] + c[y];
    // Each pSum entry already spans three columns, so three of them cover the nine cells: nine
    // cells of 10 give 30 + 30 + 30 = 90, and 90 / 9 = 10. m[0] and m[h - 1] are left to the
    // caller.
    for (int y = 1; y <= h - 2; ++y)
        m[y] = (pSum[y - 1] + pSum[y] + pSum[y + 1]) / 9;
}

CORVALA_KERNEL_CLONES
void SmoothInnerColumn(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c, std::int32_t* pSum,
                       std::int32_t* m, int h)
{
    for (int y = 0; y < h; ++y)
        pSum[y] = a[y] + b[y] + c[y];
    for (int y = 1; y <= h - 2; ++y)
        m[y] = (pSum[y - 1] + pSum[y] + pSum[y + 1]) / 9;
}

CORVALA_KERNEL_CLONES
void GradientInnerColumn(const std::int32_t* a, const std::int32_t* b, const std::int32_t* c, float* g, int h)
{
    for (int y = 1; y <= h - 2; ++y) {
        // Right column minus left, weighted 1, 2, 1. On a ramp rising 10 per column, nx = 4 * 20 =
        // 80 and ny = 0, so g = 80 / 8 = 10, the rise per cell.
        const std::int32_t nx = (c[y - 1] + 2 * c[y] + c[y + 1]) - (a[y - 1] + 2 * a[y] + a[y + 1]);
        const std::int32_t ny = (a[y + 1] + 2 * b[y + 1] + c[y + 1]) - (a[y - 1] + 2 * b[y - 1] + c[y - 1]);
        // Both are integers below 2^24, so float(n) * 0.125f is exactly float(n / 8.0).
        const float gx = float(nx) * 0.125f;
        const float gy = float(ny) * 0.125f;
        g[y] = std::sqrt(gx * gx + gy * gy);
    }
}

template <class T>
bool SmoothPlaneOf(const CPlane<T>& S, CIntPlane& M, const CProgress& progress)
{
    const int w = S.Width(), h = S.Height();
    if (w < 3 || h < 3) {
        // No inner cells: every cell comes from the cleared plane, doubled.
        std::fill(M.data(), M.data() + M.Size(), 0);
        return !progress.IsCancelRequested();
    }
    // Columns are independent; each band of them sums into its own scratch column.
    const bool bDone = ParallelForChunks(1, w - 1, ColumnsPerChunk(h), progress, [&](int x0, int x1) {
        std::vector<std::int32_t> columnSums(std::size_t(h), 0);
        for (int x = x0; x < x1; ++x)
            SmoothInnerColumn(S.Column(x - 1), S.Column(x), S.Column(x + 1), columnSums.data(), M.Column(x), h);
    });
    if (!bDone)
        return false;
    // The rows' ends, columns 0 and w - 1, are written again by the columns just after.
    for (int x = 1; x <= w - 2; ++x) {
        M(x, 0) = 2 * M(x, 1);
        M(x, h - 1) = 2 * M(x, h - 2);
    }
    // Must follow the loop over x, whose results it reads at y = 0 and y = h - 1. Corners are
    // therefore doubled twice: M(1, 1) = 10 gives M(1, 0) = 20 and M(0, 0) = 40.
    for (int y = 0; y < h; ++y) {
        M(0, y) = 2 * M(1, y);
        M(w - 1, y) = 2 * M(w - 2, y);
    }
    return true;
}
} // namespace

bool SmoothPlane(const CIntPlane& S, CIntPlane& M, const CProgress& progress) { return SmoothPlaneOf(S, M, progress); }
bool SmoothPlane(const CBytePlane& S, CIntPlane& M, const CProgress& progress) { return SmoothPlaneOf(S, M, progress); }

bool GradientMagnitude(const CIntPlane& M, CFloatPlane& G, const CProgress& progress)
{
    const int w = M.Width(), h = M.Height();
    if (w < 2 || h < 2)
        return !progress.IsCancelRequested();
    const bool bDone = ParallelForChunks(1, w - 1, ColumnsPerChunk(h), progress, [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            GradientInnerColumn(M.Column(x - 1), M.Column(x), M.Column(x + 1), G.Column(x), h);
    });
    if (!bDone)
        return false;
    for (int y = 0; y < h; ++y) {
        G(0, y) = G(1, y);
        G(w - 1, y) = G(w - 2, y);
    }
    // Must come second: the loop above filled the corners from G(1, 0) and its like before those
    // were set. Here G(0, 0) takes G(0, 1), which already equals G(1, 1).
    for (int x = 0; x < w; ++x) {
        G(x, 0) = G(x, 1);
        G(x, h - 1) = G(x, h - 2);
    }
    return true;
}
