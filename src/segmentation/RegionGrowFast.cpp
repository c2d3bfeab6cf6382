// Region growing with its bookkeeping in proportion to the region: one byte per region pixel, which
// marks it and holds its step on the walk's path, in pages the system zeroes as the region first
// reaches them. The walk runs in stretches that call nothing, so that its state stays in registers;
// the picture outside the region is copied across threads once the region is known.
#include "platform/Parallel.h"
#include "segmentation/Plane.h"
#include "segmentation/RegionGrowForms.h"
#include "segmentation/RegionGrowJoin.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {
// What a region pixel's membership byte holds: the way it was entered from the pixel before it on
// the walk's path, or that it is the seed.
constexpr std::uint8_t kEnteredLeft = 1, kEnteredUp = 2, kEnteredRight = 3, kEnteredDown = 4, kSeed = 5;

// The region's pixels, a byte each in row order (a bit each would chain the joins of neighbours
// through one word's stores), in a mapping whose pages the system zeroes as they are first written:
// only the rows the region reaches take memory. A byte per row says whether the region reached it,
// so that the copy of the rest never reads an untouched page.
class CRegionMembers {
public:
    CRegionMembers(int nWidth, int nHeight) : m_reached(std::size_t(nHeight), 0)
    {
        m_memory.Allocate(std::size_t(nWidth) * std::size_t(nHeight));
        m_pBytes = static_cast<std::uint8_t*>(m_memory.data());
    }
    bool Contains(std::size_t i) const { return m_pBytes[i] != 0; }
    std::uint8_t Mark(std::size_t i) const { return m_pBytes[i]; }
    // nMark is not 0.
    void Add(int y, std::size_t i, std::uint8_t nMark)
    {
        m_pBytes[i] = nMark;
        m_reached[std::size_t(y)] = 1;
    }
    bool Reached(int y) const { return m_reached[std::size_t(y)] != 0; }
    // The membership bytes of the row that starts at pixel nRow.
    const std::uint8_t* Row(std::size_t nRow) const { return m_pBytes + nRow; }

private:
    std::vector<std::uint8_t> m_reached;
    CPlaneMemory m_memory;
    std::uint8_t* m_pBytes = nullptr;
};

// Where a walk stopped to poll the cancel request: about to visit the left neighbour of a pixel just
// entered, or about to step back.
enum class EWalkStop { Complete, BeforeLeft, BeforeStepBack };

class CRegionGrower {
public:
    CRegionGrower(const CRaster& source, CRaster& result)
        : m_nWidth(source.Width()), m_nHeight(source.Height()), m_pSource(source.data()), m_pResult(result.data()),
          m_members(m_nWidth, m_nHeight)
    {}
    CRegionGrower(const CRegionGrower&) = delete;
    CRegionGrower& operator=(const CRegionGrower&) = delete;

    void SeedFromWindow(int nX, int nY);
    bool GrowRegion(int nX, int nY, const CProgress& progress);
    // Every pixel outside the region shows its source colour.
    void WriteOutside(CRaster& result) const;
    std::int64_t Accepted() const { return m_nAccepted; }
    // 1 for every region pixel, 0 for every other.
    void WriteMembers(CRegionLabelPlane& labels) const
    {
        labels.resize(std::size_t(m_nWidth) * std::size_t(m_nHeight));
        for (std::size_t i = 0; i < labels.size(); ++i)
            labels[i] = m_members.Contains(i);
    }

private:
    // Walks on from where the last walk stopped for at most nMoves moves. Calls nothing, so that the
    // state stays in registers throughout.
    EWalkStop Walk(EWalkStop resume, unsigned nMoves);
    bool Visit(int y, std::size_t i, std::uint8_t nMark, CRegionFloat4& state, CRegionFloat4& means,
               std::int64_t& nAccepted);

    const int m_nWidth;
    const int m_nHeight;
    const COLORREF* m_pSource;
    COLORREF* m_pResult;
    CRegionMembers m_members;
    int m_nX = 0, m_nY = 0;
    CRegionFloat4 m_state = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int64_t m_nAccepted = 0;
    const float m_fLeastRejected = LeastRejectedSquaredDistance();
};

void CRegionGrower::SeedFromWindow(int nX, int nY)
{
    for (int i = nX - kRegionWindowHalfSize; i <= nX + kRegionWindowHalfSize; ++i)
        for (int j = nY - kRegionWindowHalfSize; j <= nY + kRegionWindowHalfSize; ++j) {
            if (i <= 0 || j <= 0 || i >= m_nWidth || j >= m_nHeight)
                continue;
            m_state += RegionSample(m_pSource[std::size_t(j) * std::size_t(m_nWidth) + std::size_t(i)]);
        }
}

// A pixel not yet in the region joins when it lies closer than the threshold to the running mean,
// and then shows that mean; its membership byte is nMark.
inline bool CRegionGrower::Visit(int y, std::size_t i, std::uint8_t nMark, CRegionFloat4& state, CRegionFloat4& means,
                                 std::int64_t& nAccepted)
{
    if (m_members.Contains(i))
        return false;
    const CRegionFloat4 sample = RegionSample(m_pSource[i]);
    if (!RegionJoinsByFloat(means, sample, m_fLeastRejected))
        return false;
    m_pResult[i] = RegionMeanColour(means);
    state += sample;
    means = RegionMeans(state);
    m_members.Add(y, i, nMark);
    ++nAccepted;
    return true;
}

// Depth first, exactly as nested visits would go, with the pending work in the membership bytes: each
// region pixel's byte holds the direction by which it was entered (the seed's says it is the seed),
// so stepping back knows the pixel before and which of its neighbours comes next. One label per
// neighbour keeps the pixel in hand and its progress in registers, and gives each neighbour's test a
// branch of its own to predict. The state lives in registers too: a join costs one vector addition
// on the chain from join to join, and the division for the new mean is off it.
EWalkStop CRegionGrower::Walk(EWalkStop resume, unsigned nMoves)
{
    CRegionFloat4 state = m_state;
    CRegionFloat4 means = RegionMeans(state);
    std::int64_t nAccepted = m_nAccepted;
    const std::size_t nStride = std::size_t(m_nWidth);
    const int nLastX = m_nWidth - 1, nLastY = m_nHeight - 1;
    int x = m_nX, y = m_nY;
    std::size_t i = std::size_t(y) * nStride + std::size_t(x);
    EWalkStop stop = EWalkStop::Complete;
    if (resume == EWalkStop::BeforeStepBack)
        goto finished;
left:
    if (x > 0 && Visit(y, i - 1, kEnteredLeft, state, means, nAccepted)) {
        --x, i -= 1;
        goto entered;
    }
up:
    if (y > 0 && Visit(y - 1, i - nStride, kEnteredUp, state, means, nAccepted)) {
        --y, i -= nStride;
        goto entered;
    }
right:
    if (x < nLastX && Visit(y, i + 1, kEnteredRight, state, means, nAccepted)) {
        ++x, i += 1;
        goto entered;
    }
down:
    if (y < nLastY && Visit(y + 1, i + nStride, kEnteredDown, state, means, nAccepted)) {
        ++y, i += nStride;
        goto entered;
    }
finished:
    if (--nMoves == 0) {
        stop = EWalkStop::BeforeStepBack;
        goto stopped;
    }
    switch (m_members.Mark(i)) {
    case kEnteredLeft:
        ++x, i += 1;
        goto up;
    case kEnteredUp:
        ++y, i += nStride;
        goto right;
    case kEnteredRight:
        --x, i -= 1;
        goto down;
    case kEnteredDown:
        --y, i -= nStride;
        goto finished;
    default:
        goto stopped; // back at the seed
    }
entered:
    if (--nMoves != 0)
        goto left;
    stop = EWalkStop::BeforeLeft;
stopped:
    m_state = state;
    m_nAccepted = nAccepted;
    m_nX = x, m_nY = y;
    return stop;
}

bool CRegionGrower::GrowRegion(int nX, int nY, const CProgress& progress)
{
    // Moves between polls of the cancel request: a few microseconds of work.
    constexpr unsigned kPollMoves = 4096;
    const std::size_t i = std::size_t(nY) * std::size_t(m_nWidth) + std::size_t(nX);
    CRegionFloat4 means = RegionMeans(m_state);
    if (!Visit(nY, i, kSeed, m_state, means, m_nAccepted))
        return true;
    m_nX = nX, m_nY = nY;
    for (EWalkStop stop = Walk(EWalkStop::BeforeLeft, kPollMoves); stop != EWalkStop::Complete;
         stop = Walk(stop, kPollMoves))
        if (progress.IsCancelRequested())
            return false;
    return true;
}

void CRegionGrower::WriteOutside(CRaster& result) const
{
    // Rows the region does not reach are copied whole.
    const COLORREF* pSource = m_pSource;
    const std::size_t nWidth = std::size_t(m_nWidth);
    ParallelForChunks(0, m_nHeight, RowsPerChunk(m_nWidth), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::size_t nRow = std::size_t(y) * nWidth;
            const COLORREF* pIn = pSource + nRow;
            COLORREF* pOut = result.row(y).data();
            if (!m_members.Reached(y)) {
                for (std::size_t x = 0; x < nWidth; ++x)
                    pOut[x] = pIn[x] & 0x00FFFFFF;
                continue;
            }
            // The region's pixels keep what the walk wrote: a select, which vectorises, rather than
            // a branch per pixel on the region's ragged edges.
            const std::uint8_t* pMembers = m_members.Row(nRow);
            for (std::size_t x = 0; x < nWidth; ++x) {
                const COLORREF nKeep = COLORREF(0) - COLORREF(pMembers[x] != 0);
                pOut[x] = (pOut[x] & nKeep) | (pIn[x] & 0x00FFFFFF & ~nKeep);
            }
        }
    });
}
} // namespace

std::int64_t RegionGrowFast(const CRaster& source, int nSeedX, int nSeedY, CRaster& result, const CProgress& progress,
                            CRegionLabelPlane* pLabels)
{
    // The grow writes the region's pixels; the rest are filled in afterwards, in parallel. Filling
    // them first would leave the result's lines in other cores' caches for the serial grow to win back.
    CRegionGrower grower(source, result);
    grower.SeedFromWindow(nSeedX, nSeedY);
    if (!grower.GrowRegion(nSeedX, nSeedY, progress))
        return -1;
    grower.WriteOutside(result);
    if (pLabels)
        grower.WriteMembers(*pLabels);
    return grower.Accepted();
}
