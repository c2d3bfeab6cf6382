/*
 * Learns nine texture patches from an image's red channel and paints the image over with tiles in
 * the colour of the nearest one. RunPrototypeClassification drives the stages: CRedPlane supplies
 * the pixels, CutSamples and RandomPrototypes the starting data, LearnPrototypes adapts the
 * prototypes, ClassifyTiles uses them and DrawPrototypeStrip shows them. Learning and tiling share
 * NearestPrototype, so they agree on distances and ties. The prototypes must stay unchanged while
 * ClassifyTiles runs, since its threads read them without a lock.
 */
#include "prototyping/Prototyping.h"

#include "platform/Kernels.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

// The buffer starts as 255 throughout and only the image cells are overwritten, which leaves the
// margin. A 100 x 50 image takes 130 x 80 cells, with pixel (0, 0) at 10 x 130 + 10 = 1310.
// m_cells is sized from m_nStride, so it must stay declared after it.
CRedPlane::CRedPlane(const CRaster& source)
    : m_nWidth(source.Width()), m_nHeight(source.Height()), m_nStride(source.Width() + kBefore + kAfter),
      m_cells(std::size_t(m_nStride) * std::size_t(m_nHeight + kBefore + kAfter), 255)
{
    for (int y = 0; y < m_nHeight; ++y) {
        const COLORREF* in = source.row(y).data();
        std::uint8_t* out = m_cells.data() + std::size_t(y + kBefore) * m_nStride + kBefore;
        for (int x = 0; x < m_nWidth; ++x)
            out[x] = std::uint8_t(GetRValue(in[x]));
    }
}

void CRedPlane::CopyPatch(int x, int y, CPatch& patch) const
{
    // Past w (or h) a patch reads only margin, so the clamped corner reads the same values.
    x = std::min(x, m_nWidth);
    y = std::min(y, m_nHeight);
    for (int j = 0; j < kPatchSide; ++j)
        std::memcpy(patch.data() + j * kPatchSide, At(x, y + j), kPatchSide);
}

std::uint64_t PrototypingWorkingBytes(int nWidth, int nHeight)
{
    // Widened to 64 bits before multiplying, so large sizes do not overflow int. For 100 x 50:
    // 10400 for the plane, 1600 for a strip and 400000 for the samples.
    const std::uint64_t rows = std::uint64_t(nHeight) + CRedPlane::kBefore + CRedPlane::kAfter;
    const std::uint64_t plane = (std::uint64_t(nWidth) + CRedPlane::kBefore + CRedPlane::kAfter) * rows;
    return plane + rows * kPatchSide + std::uint64_t(kSampleCount) * kPatchCells;
}

namespace {
// Sum of |a - b| over one patch: a straight byte loop that vectorises.
inline int AbsDifferenceSum(const std::uint8_t* a, const std::uint8_t* b)
{
    // At most 400 x 255 = 102000, well within int.
    int sum = 0;
    for (int k = 0; k < kPatchCells; ++k)
        sum += std::abs(int(a[k]) - int(b[k]));
    return sum;
}

CORVALA_KERNEL_CLONES void PatchDistances(const CPrototypes& prototypes, const std::uint8_t* patch,
                                          int (&distances)[kPrototypeCount])
{
    // The division affects who wins: sums of 400 and 799 both become 1 and tie, so comparing the
    // raw sums would pick other prototypes.
    for (int p = 0; p < kPrototypeCount; ++p)
        distances[p] = AbsDifferenceSum(prototypes[p].data(), patch) / kPatchCells;
}
} // namespace

int PatchDistance(const std::uint8_t* a, const std::uint8_t* b) { return AbsDifferenceSum(a, b) / kPatchCells; }

int NearestPrototype(const CPrototypes& prototypes, const std::uint8_t* patch)
{
    int distances[kPrototypeCount];
    PatchDistances(prototypes, patch, distances);
    int nBest = 0;
    for (int p = 1; p < kPrototypeCount; ++p)
        if (distances[p] < distances[nBest])
            nBest = p;
    return nBest;
}

void UpdatePrototype(CPatch& prototype, const CPatch& sample)
{
    for (int j = 0; j < kPatchSide; ++j)
        for (int i = 0; i < kPatchSide; ++i) {
            const int k = j * kPatchSide + i;
            const int p = prototype[k], v = sample[k];
            // Integer division comes first: p = 250, v = 20, j = 5 gives 20 + 2 x 5 = 30. Row 0,
            // and any cell less than 100 away, takes the sample's value outright. With j at most
            // 19 the result stays between v and p, so the byte cannot wrap.
            prototype[k] = std::uint8_t(v + ((p - v) / 100) * j);
        }
}

std::vector<CPatch> CutSamples(const CRedPlane& plane, CRandom& random)
{
    std::vector<CPatch> samples(kSampleCount);
    for (CPatch& sample : samples) {
        // The plane must have at least one column and one row, or the remainder divides by zero. A
        // patch near the right or bottom edge takes in margin cells of 255.
        const int x0 = random.rand() % plane.Width();
        const int y0 = random.rand() % plane.Height();
        plane.CopyPatch(x0, y0, sample);
    }
    return samples;
}

void RandomPrototypes(CPrototypes& prototypes, CRandom& random)
{
    // Column by column, unlike the storage order; swapping the loops would put the same draws into
    // other cells. Values run from 0 to 254.
    for (CPatch& prototype : prototypes)
        for (int i = 0; i < kPatchSide; ++i)
            for (int j = 0; j < kPatchSide; ++j)
                prototype[j * kPatchSide + i] = std::uint8_t(random.rand() % 255);
}

void LearnPrototypes(CPrototypes& prototypes, const std::vector<CPatch>& samples, CRandom& random)
{
    for (int step = 0; step < kLearningSteps; ++step) {
        // Each step searches the prototypes as the step before left them, so the steps cannot be
        // reordered or run in parallel.
        const CPatch& sample = samples[std::size_t(random.rand() % kSampleCount)];
        UpdatePrototype(prototypes[NearestPrototype(prototypes, sample.data())], sample);
    }
}

bool ClassifyTiles(const CRedPlane& plane, const CPrototypes& prototypes, int nTile,
                   const COLORREF (&crPrototype)[kPrototypeCount], CRaster& result, CProgress& progress)
{
    // Squares are centred on their tile positions, so one column past the image may be needed to
    // cover its right edge. For w = 90 and nTile = 30 there are 119 / 30 + 1 = 4 columns, and the
    // one at 90 fills 75 to 104.
    const int w = plane.Width(), h = plane.Height(), half = nTile / 2;
    const int nStripRows = h + CRedPlane::kBefore + CRedPlane::kAfter;
    // Tile column t starts at x = t x nTile, for every x < w + nTile.
    const int nTileColumns = int(((long long)w + nTile - 1) / nTile + 1);
    const auto xOf = [nTile](int t) { return (long long)t * nTile; };
    // Small tiles are grouped so that a chunk spans about 64 pixels: 6 columns for nTile = 10, one
    // from 33 up.
    const int nGrain = std::max(1, 64 / nTile);
    return ParallelForChunks(
        0, nTileColumns, nGrain, progress,
        [&](int t0, int t1) {
            // The 20 columns a tile column's windows read, as one run of 20-byte rows: every window of
            // the column is then 400 contiguous bytes.
            std::vector<std::uint8_t> strip(std::size_t(nStripRows) * kPatchSide);
            for (int t = t0; t < t1; ++t) {
                const long long x = xOf(t);
                // Column 0 reads from -10, the plane's first cell. Beyond w there is only margin,
                // so stopping at w reads the same values and stays inside the plane.
                const int ox = int(std::min<long long>(x - 10, w));
                for (int r = 0; r < nStripRows; ++r)
                    std::memcpy(strip.data() + std::size_t(r) * kPatchSide, plane.At(ox, r - CRedPlane::kBefore),
                                kPatchSide);
                // Positions are computed in long long and limited before the cast, so a large
                // nTile does not wrap them.
                const int left = int(std::min<long long>(x - half, INT_MAX / 2));
                for (long long y = 0; y < (long long)h + nTile; y += nTile) {
                    // The strip's row 0 is image row -10. At the limit h the window starts at
                    // strip row h + 10 and its 20 rows end exactly at the strip's end.
                    const int oy = int(std::min<long long>(y - 10, h));
                    const int p =
                        NearestPrototype(prototypes, strip.data() + std::size_t(oy + CRedPlane::kBefore) * kPatchSide);
                    result.FillSolidRect(left, int(std::min<long long>(y - half, INT_MAX / 2)), nTile, nTile,
                                         crPrototype[p]);
                }
            }
        },
        [&](int t0, int t1) {
            ReportEach(t0, t1, progress, [&](int t) { progress.ShowProgressPercent(ColumnPercent(int(xOf(t)), w)); });
        });
}

void DrawPrototypeStrip(const CPrototypes& prototypes, const COLORREF (&crPrototype)[kPrototypeCount], int nImageHeight,
                        CRaster& result)
{
    const int h = nImageHeight;
    result.FillSolidRect(0, h, result.Width(), kBandHeight, RGB(255, 255, 255));
    for (int p = 0; p < kPrototypeCount; ++p) {
        for (int i = 0; i < kPatchSide; ++i)
            for (int j = 0; j < kPatchSide; ++j) {
                const std::uint8_t v = prototypes[p][j * kPatchSide + i];
                // Pictures 20 wide stand 16 apart, so prototype 1 covers columns 16 to 19 of
                // prototype 0, and so on; only the last one shows whole. The rows end at h + 24,
                // just above the colour bar.
                result.SetPixel(16 * p + i, h + 5 + j, RGB(v, v, v));
            }
        result.FillSolidRect(16 * p, h + 25, kPatchSide, 5, crPrototype[p]);
    }
}

bool RunPrototypeClassification(const CRaster& source, const CViewSettings& settings, CRandom& random, CRaster& result,
                                CProgress& progress)
{
    result.BitBlt(0, 0, source);
    if (progress.IsCancelRequested())
        return false;
    progress.SetStatusPaneText("Creating samples and prototypes...");
    // From here the order of draws fixes the result for a given random state: 2000 for the
    // samples, 3600 for the prototypes, then 10000 for learning.
    const CRedPlane plane(source);
    const std::vector<CPatch> samples = CutSamples(plane, random);
    CPrototypes prototypes;
    RandomPrototypes(prototypes, random);
    progress.SetStatusPaneText("Competitive learning initialized...");
    // The last check before learning, which takes no progress object and runs to its end.
    if (progress.IsCancelRequested())
        return false;
    LearnPrototypes(prototypes, samples, random);
    if (!ClassifyTiles(plane, prototypes, settings.m_nResolution, settings.m_crPrototype, result, progress))
        return false;
    // Must follow the tiles, whose squares can reach below the image: with height 100 and tiles of
    // 30 the last row fills 105 to 134, which the white band then covers.
    DrawPrototypeStrip(prototypes, settings.m_crPrototype, source.Height(), result);
    return true;
}
