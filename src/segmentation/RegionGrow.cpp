/*
 * Validates a seed, supplies the colour distance limit and starts a grow in its plain or fast
 * form. RegionGrow does not test the seed, so callers must have passed it through CheckSeed first.
 * The threshold is converted once to a limit on squared distances, which spares a square root per
 * comparison.
 */
#include "segmentation/RegionGrow.h"

#include "platform/MessageBox.h"
#include "platform/PlainCode.h"
#include "segmentation/RegionGrowForms.h"

#include <cmath>

namespace {
constexpr float kDistanceThreshold = kRegionDistanceThreshold;

// The least squared distance whose single-precision root reaches the threshold. The root is
// correctly rounded and so never decreasing, so root(s) >= threshold exactly when s >= this.
float LeastRejectedSquare()
{
    float s = kDistanceThreshold * kDistanceThreshold;
    // Steps down one float at a time while the next lower value still has a root that rounds up to
    // the threshold. For 75 the start is 5625; one step down, about 5624.9995, still gives 75 and
    // the next does not, so the result lies one step below 5625.
    while (std::sqrt(std::nextafter(s, 0.0f)) >= kDistanceThreshold)
        s = std::nextafter(s, 0.0f);
    // Covers a threshold whose rounded square falls short; for 75 the square is exact and this
    // loop does not run.
    while (std::sqrt(s) < kDistanceThreshold)
        s = std::nextafter(s, 2 * s);
    return s;
}
} // namespace

float LeastRejectedSquaredDistance()
{
    // Computed at the first call, and initialised just once even if several threads arrive
    // together.
    static const float fLeast = LeastRejectedSquare();
    return fLeast;
}

bool RegionDistanceRejects(float fSquaredDistance) { return fSquaredDistance >= LeastRejectedSquaredDistance(); }

std::optional<CSeedRejection> CheckSeed(int nX, int nY, int nWidth, int nHeight)
{
    const std::string strRange = "\nChoose a seed pixel X,Y with X from 1 to " + std::to_string(nWidth - 1) +
                                 " and Y from 1 to " + std::to_string(nHeight - 1) + ".";
    const std::string strSeed = "The seed pixel " + std::to_string(nX) + "," + std::to_string(nY);
    // The first failing test names the reason, so (-1, 100) on a 100 x 80 image is reported as out
    // of the image, not as negative.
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

std::int64_t RegionGrow(const CRaster& source, int nSeedX, int nSeedY, CRaster& result, const CProgress& progress,
                        CRegionLabelPlane* pLabels)
{
    if (progress.IsCancelRequested())
        return -1;
    const std::int64_t nAccepted = UsePlainCode() ? RegionGrowPlain(source, nSeedX, nSeedY, result, progress, pLabels)
                                                  : RegionGrowFast(source, nSeedX, nSeedY, result, progress, pLabels);
    // The frame is drawn over the region's pixels there as over the others.
    if (pLabels && nAccepted >= 0)
        ClearFrameLabels(*pLabels, source.Width(), source.Height());
    // 0 is a valid count, distinct from -1: in the fast form the seed itself may lie too far from
    // the mean of its window to join.
    return nAccepted;
}
