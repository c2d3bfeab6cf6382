// Region growing as the rules read. The running mean starts as the mean of the seed's 11 x 11 window
// (its pixels with x >= 1 and y >= 1). A visited pixel not yet in the region joins when the distance
// of its colour from the running mean is below 75; it then shows that mean, adds its colour to the
// sums, and its neighbours left, up, right and down are visited in turn, each fully before the next.
// Every other pixel shows its own colour.
#include "segmentation/RegionGrowForms.h"

#include <cmath>
#include <vector>

namespace {
constexpr int kWindowHalfSize = kRegionWindowHalfSize;
constexpr float kDistanceThreshold = kRegionDistanceThreshold;

class CPlainGrower {
public:
    CPlainGrower(const CRaster& source, CRaster& result)
        : m_source(source), m_result(result), m_nWidth(source.Width()), m_nHeight(source.Height()),
          m_member(std::size_t(m_nWidth) * std::size_t(m_nHeight), 0)
    {
    }

    void SeedFromWindow(int nX, int nY)
    {
        for (int i = nX - kWindowHalfSize; i <= nX + kWindowHalfSize; ++i)
            for (int j = nY - kWindowHalfSize; j <= nY + kWindowHalfSize; ++j)
                if (i > 0 && j > 0 && i < m_nWidth && j < m_nHeight) {
                    for (int c = 0; c < 3; ++c)
                        m_fSum[c] += float(Channel(i, j, c));
                    m_fCount += 1.0f;
                }
    }

    // The nested visits from the seed on a stack of the pixels being visited, from the seed to the
    // pixel in hand, each with the neighbour it visits next (0 to 3: left, up, right, down; 4: done).
    // A pixel was entered from the one below it on the stack by that one's last neighbour. False when
    // cancelled.
    bool Grow(int nX, int nY, const CProgress& progress)
    {
        static constexpr int kStepX[4] = {-1, 0, 1, 0}, kStepY[4] = {0, -1, 0, 1};
        if (!Visit(nX, nY))
            return true;
        std::vector<std::uint8_t> next{0};
        int x = nX, y = nY;
        for (std::int64_t nSteps = 1; !next.empty(); ++nSteps) {
            if (nSteps % 4096 == 0 && progress.IsCancelRequested())
                return false;
            const int nNeighbour = next.back();
            if (nNeighbour == 4) {
                next.pop_back();
                if (!next.empty()) {
                    const int nEntered = next.back() - 1;
                    x -= kStepX[nEntered], y -= kStepY[nEntered];
                }
                continue;
            }
            ++next.back();
            const int nx = x + kStepX[nNeighbour], ny = y + kStepY[nNeighbour];
            if (nx >= 0 && ny >= 0 && nx < m_nWidth && ny < m_nHeight && Visit(nx, ny)) {
                next.push_back(0);
                x = nx, y = ny;
            }
        }
        return true;
    }

    void WriteOutside()
    {
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x)
                if (!m_member[Index(x, y)])
                    m_result.SetPixel(x, y, RGB(Channel(x, y, 0), Channel(x, y, 1), Channel(x, y, 2)));
    }

    std::int64_t Accepted() const { return m_nAccepted; }
    void WriteMembers(CRegionLabelPlane& labels) const { labels.assign(m_member.begin(), m_member.end()); }

private:
    unsigned Channel(int x, int y, int c) const { return (m_source.GetPixel(x, y) >> (8 * c)) & 0xFF; }
    std::size_t Index(int x, int y) const { return std::size_t(y) * std::size_t(m_nWidth) + std::size_t(x); }

    bool Visit(int x, int y)
    {
        if (m_member[Index(x, y)])
            return false;
        float mean[3], d[3];
        for (int c = 0; c < 3; ++c) {
            mean[c] = m_fSum[c] / m_fCount;
            d[c] = float(Channel(x, y, c)) - mean[c];
        }
        if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) >= kDistanceThreshold)
            return false;
        for (int c = 0; c < 3; ++c)
            m_fSum[c] += float(Channel(x, y, c));
        m_fCount += 1.0f;
        m_member[Index(x, y)] = 1;
        ++m_nAccepted;
        m_result.SetPixel(x, y, RGB(unsigned(std::int32_t(mean[0]) & 0xFF), unsigned(std::int32_t(mean[1]) & 0xFF),
                                    unsigned(std::int32_t(mean[2]) & 0xFF)));
        return true;
    }

    const CRaster& m_source;
    CRaster& m_result;
    const int m_nWidth, m_nHeight;
    std::vector<std::uint8_t> m_member;
    float m_fSum[3] = {};
    float m_fCount = 0.0f;
    std::int64_t m_nAccepted = 0;
};
} // namespace

std::int64_t RegionGrowPlain(const CRaster& source, int nSeedX, int nSeedY, CRaster& result, const CProgress& progress,
                             CRegionLabelPlane* pLabels)
{
    CPlainGrower grower(source, result);
    grower.SeedFromWindow(nSeedX, nSeedY);
    if (!grower.Grow(nSeedX, nSeedY, progress))
        return -1;
    grower.WriteOutside();
    if (pLabels)
        grower.WriteMembers(*pLabels);
    return grower.Accepted();
}
