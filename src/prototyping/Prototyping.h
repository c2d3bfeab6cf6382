#pragma once
// Competitive-learning prototyping: nine 20 x 20 texture prototypes learnt from random patches of the
// image's red channel, then used to classify the image in tiles. Qt-free.
#include "command/ViewSettings.h"
#include "platform/Progress.h"
#include "platform/Random.h"
#include "platform/Raster.h"

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int kPatchSide = 20;
inline constexpr int kPatchCells = kPatchSide * kPatchSide;
inline constexpr int kSampleCount = 1000;
inline constexpr int kPrototypeCount = 9;
inline constexpr int kLearningSteps = 10000;
inline constexpr int kBandHeight = 50;

// 20 x 20 values; cell (i, j), i the column offset and j the row offset, at [j * 20 + i], so a patch
// is 20 rows of 20 bytes as the image holds them.
using CPatch = std::array<std::uint8_t, kPatchCells>;
using CPrototypes = std::array<CPatch, kPrototypeCount>;

// The red bytes of an image with a margin of 255 (what a read outside gives): 10 cells before the
// image on the left and top, 20 after it on the right and bottom, so any 20 x 20 patch whose top-left
// lies in [-10, w] x [-10, h] is plain rows of the plane.
class CRedPlane {
public:
    static constexpr int kBefore = 10;
    static constexpr int kAfter = 20;

    explicit CRedPlane(const CRaster& source);
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // Cell (x, y) of the image, -10 <= x < w + 20 and -10 <= y < h + 20.
    const std::uint8_t* At(int x, int y) const
    {
        return m_cells.data() + std::size_t(y + kBefore) * m_nStride + std::size_t(x + kBefore);
    }
    // The patch whose top-left is (x, y), for x, y >= -10 (all 255 wherever it lies past the image).
    void CopyPatch(int x, int y, CPatch& patch) const;

private:
    int m_nWidth, m_nHeight, m_nStride;
    std::vector<std::uint8_t> m_cells;
};

// Bytes CRedPlane and the classification need for a w x h image.
std::uint64_t PrototypingWorkingBytes(int nWidth, int nHeight);

// Mean absolute difference of two patches, truncated: (sum of |a - b|) div 400.
int PatchDistance(const std::uint8_t* a, const std::uint8_t* b);
// The prototype nearest to `patch`; equal distances go to the lower number.
int NearestPrototype(const CPrototypes& prototypes, const std::uint8_t* patch);
// Moves the winner toward the sample: p = v + ((p - v) div 100) x j, j the cell's row offset.
void UpdatePrototype(CPatch& prototype, const CPatch& sample);

// 1000 patches at (rand() mod w, rand() mod h), the two draws in that order for each.
std::vector<CPatch> CutSamples(const CRedPlane& plane, CRandom& random);
// Cell values rand() mod 255, prototype by prototype, i outer, j inner.
void RandomPrototypes(CPrototypes& prototypes, CRandom& random);
// 10000 steps: a sample rand() mod 1000, its nearest prototype updated toward it.
void LearnPrototypes(CPrototypes& prototypes, const std::vector<CPatch>& samples, CRandom& random);

// Tiles of t = nTile (>= 1) pixels: for x = 0, t, ... < w + t (outer) and y likewise (inner), the
// window whose top-left is (x - 10, y - 10) picks a prototype, whose colour fills the t x t square at
// (x - t/2, y - t/2), clipped to `result`. After each column: x / w x 100 percent. Columns of tiles
// run across threads (their squares never overlap); false when it stopped at a cancel request.
bool ClassifyTiles(const CRedPlane& plane, const CPrototypes& prototypes, int nTile,
                   const COLORREF (&crPrototype)[kPrototypeCount], CRaster& result, CProgress& progress);

// The band below an image of height h: white over (0, h, w, 50), then prototype p as a grey picture at
// (16p, h + 5) and a 20 x 5 bar of its colour at (16p, h + 25), clipped to the raster.
void DrawPrototypeStrip(const CPrototypes& prototypes, const COLORREF (&crPrototype)[kPrototypeCount], int nImageHeight,
                        CRaster& result);

// The whole command on `source` into `result` (w x (h + 100), created by the caller): the image
// copied to the top, the status texts, samples, prototypes, learning, tiles and the strip, every draw
// from `random`. The one-pixel border is left to the caller. False when it stopped at a cancel request.
bool RunPrototypeClassification(const CRaster& source, const CViewSettings& settings, CRandom& random, CRaster& result,
                                CProgress& progress);
