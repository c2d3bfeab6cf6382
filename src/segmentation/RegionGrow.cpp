#include "segmentation/RegionGrow.h"

#include "platform/MessageBox.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace {
constexpr int kWindowHalfSize = 5;
constexpr float kDistanceThreshold = 75.0f;
constexpr int kNeighbours = 4; // left, up, right, down, in the order they are visited

// Membership and pending work in one byte a pixel: 0 free; otherwise a region pixel whose next
// neighbour to visit is (state - 1), kFinished once all four were visited.
constexpr std::uint8_t kFinished = kNeighbours + 1;

class CRegionGrower {
public:
    CRegionGrower(const CRaster& source, CRaster& result)
        : m_nWidth(source.Width()), m_nHeight(source.Height()), m_pSource(source.data()), m_pResult(result.data()),
          m_state(std::size_t(m_nWidth) * std::size_t(m_nHeight), 0)
    {
        // A path holds each region pixel at most once; room for all of them, never copied. Only the
        // part in use is ever touched.
        m_path.reserve(m_state.size());
    }

    void SeedFromWindow(int nX, int nY);
    bool GrowRegion(int nX, int nY, const CProgress& progress);
    std::int64_t Accepted() const { return m_nAccepted; }

private:
    bool Visit(std::size_t i);

    const int m_nWidth;
    const int m_nHeight;
    const COLORREF* m_pSource;
    COLORREF* m_pResult;
    std::vector<std::uint8_t> m_state;
    // The direction by which each pending pixel was entered, to step back to the one before it.
    std::vector<std::uint8_t> m_path;
    float m_fSumR = 0.0f, m_fSumG = 0.0f, m_fSumB = 0.0f, m_fCount = 0.0f;
    // The running mean changes only when a pixel joins; it is computed once for all visits until then.
    bool m_bMeanValid = false;
    float m_fMeanR = 0.0f, m_fMeanG = 0.0f, m_fMeanB = 0.0f;
    std::int64_t m_nAccepted = 0;
};

void CRegionGrower::SeedFromWindow(int nX, int nY)
{
    for (int i = nX - kWindowHalfSize; i <= nX + kWindowHalfSize; ++i)
        for (int j = nY - kWindowHalfSize; j <= nY + kWindowHalfSize; ++j) {
            if (i <= 0 || j <= 0 || i >= m_nWidth || j >= m_nHeight)
                continue;
            const COLORREF c = m_pSource[std::size_t(j) * std::size_t(m_nWidth) + std::size_t(i)];
            m_fSumR += float(c & 0xFF);
            m_fSumG += float((c >> 8) & 0xFF);
            m_fSumB += float((c >> 16) & 0xFF);
            m_fCount += 1.0f;
        }
}

// A free pixel (its planes still hold its source colour) joins when it lies closer than the
// threshold to the running mean, and then shows that mean.
bool CRegionGrower::Visit(std::size_t i)
{
    if (m_state[i] != 0)
        return false;
    if (!m_bMeanValid) {
        m_fMeanR = m_fSumR / m_fCount, m_fMeanG = m_fSumG / m_fCount, m_fMeanB = m_fSumB / m_fCount;
        m_bMeanValid = true;
    }
    const float mR = m_fMeanR, mG = m_fMeanG, mB = m_fMeanB;
    const COLORREF c = m_pSource[i];
    const float r = float(c & 0xFF), g = float((c >> 8) & 0xFF), b = float((c >> 16) & 0xFF);
    const float dR = r - mR, dG = g - mG, dB = b - mB;
    const float d = std::sqrt(dR * dR + dG * dG + dB * dB);
    if (d >= kDistanceThreshold)
        return false;
    m_fSumR += r;
    m_fSumG += g;
    m_fSumB += b;
    m_fCount += 1.0f;
    m_bMeanValid = false;
    m_state[i] = 1;
    ++m_nAccepted;
    m_pResult[i] = COLORREF(std::int32_t(mR) & 0xFF) | COLORREF(std::int32_t(mG) & 0xFF) << 8 |
                   COLORREF(std::int32_t(mB) & 0xFF) << 16;
    return true;
}

// Depth first, exactly as nested visits would go, with the pending work on the heap: the state byte
// of each pixel on the path holds its next neighbour, m_path the way back.
bool CRegionGrower::GrowRegion(int nX, int nY, const CProgress& progress)
{
    // Steps between polls of the cancel request: a few microseconds of work.
    constexpr unsigned kPollSteps = 4096;
    unsigned nUntilPoll = kPollSteps;
    const std::ptrdiff_t nStride = m_nWidth;
    const std::ptrdiff_t offsets[kNeighbours] = {-1, -nStride, +1, +nStride};
    const int dx[kNeighbours] = {-1, 0, 1, 0}, dy[kNeighbours] = {0, -1, 0, 1};
    int x = nX, y = nY;
    std::size_t i = std::size_t(y) * std::size_t(m_nWidth) + std::size_t(x);
    if (!Visit(i))
        return true;
    for (;;) {
        if (--nUntilPoll == 0) {
            if (progress.IsCancelRequested())
                return false;
            nUntilPoll = kPollSteps;
        }
        const int k = m_state[i] - 1;
        if (k == kNeighbours) {
            if (m_path.empty())
                return true;
            const int nBack = m_path.back();
            m_path.pop_back();
            x -= dx[nBack], y -= dy[nBack];
            i = std::size_t(std::ptrdiff_t(i) - offsets[nBack]);
            continue;
        }
        ++m_state[i];
        const bool bInside = (k == 0 && x > 0) || (k == 1 && y > 0) || (k == 2 && x < m_nWidth - 1) ||
                             (k == 3 && y < m_nHeight - 1);
        const std::size_t n = std::size_t(std::ptrdiff_t(i) + offsets[k]);
        if (bInside && Visit(n)) {
            m_path.push_back(std::uint8_t(k));
            x += dx[k], y += dy[k];
            i = n;
        }
    }
}
} // namespace

std::optional<CSeedRejection> CheckSeed(int nX, int nY, int nWidth, int nHeight)
{
    const std::string strRange = "\nChoose a seed pixel X,Y with X from 1 to " + std::to_string(nWidth - 1) +
                                 " and Y from 1 to " + std::to_string(nHeight - 1) + ".";
    const std::string strSeed = "The seed pixel " + std::to_string(nX) + "," + std::to_string(nY);
    if (nX >= nWidth || nY >= nHeight)
        return CSeedRejection{"The seed pixel is out of image.Unable to Region grow.\n\nPress OK to re-enter the seed pixel.",
                              strSeed + " is out of the " + std::to_string(nWidth) + " x " + std::to_string(nHeight) +
                                  " image. Unable to Region grow." + strRange,
                              "Error in Region Growing.", MB_OK | MB_ICONINFORMATION};
    if (nX < 0 || nY < 0)
        return CSeedRejection{"Negative value for coordinates not allowed.\n\nPress OK to re-enter the seed pixel.",
                              strSeed + " has a negative coordinate, which is not allowed." + strRange,
                              "Error in Region Growing.", MB_OK | MB_ICONEXCLAMATION};
    if (nX == 0 || nY == 0)
        return CSeedRejection{"Zeros are illegal coordinates", strSeed + ": zeros are illegal coordinates." + strRange,
                              "Error in Region Growing.", MB_OK | MB_ICONEXCLAMATION};
    return std::nullopt;
}

std::uint64_t RegionGrowWorkingBytesPerPixel() { return 1 + 1; }

std::int64_t RegionGrow(const CRaster& source, int nSeedX, int nSeedY, CRaster& result, const CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    if (progress.IsCancelRequested())
        return -1;
    for (int y = 0; y < h; ++y) {
        const COLORREF* pIn = source.row(y).data();
        COLORREF* pOut = result.row(y).data();
        for (int x = 0; x < w; ++x)
            pOut[x] = pIn[x] & 0x00FFFFFF;
    }
    CRegionGrower grower(source, result);
    grower.SeedFromWindow(nSeedX, nSeedY);
    if (!grower.GrowRegion(nSeedX, nSeedY, progress))
        return -1;
    return grower.Accepted();
}
