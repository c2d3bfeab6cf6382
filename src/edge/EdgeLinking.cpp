/*
 * Turns each colour channel into truncated gradient magnitudes, one channel after another.
 * EdgeLinking first unpacks the source into three byte planes, then sends each through smoothing
 * and gradient planes that the channels share, and writes the raster only after the third pass.
 * Stopping early therefore leaves the result untouched. RunEdgeLinking is the command entry, which
 * checks size and memory before starting.
 */
#include "edge/EdgeLinking.h"

#include "edge/EdgeCommands.h"
#include "platform/MemoryBudget.h"
#include "platform/Parallel.h"
#include "segmentation/PlaneOps.h"

#include <algorithm>
#include <string>

namespace {
// The step through a 32-bit integer makes the wrap defined: 300.7 becomes 300, then 44. Converting
// a float of 256 or more straight to a byte would be undefined.
CORVALA_KERNEL_CLONES
void LowBytesOfTruncated(const float* pIn, std::uint8_t* pOut, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        pOut[i] = std::uint8_t(std::int32_t(pIn[i]) & 0xFF);
}
} // namespace

bool EdgeLinking(const CRaster& source, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    if (w < 2 || h < 2)
        return true;
    // The channels wait as bytes and each one's S, M and G reuse one set of planes; a channel's bytes
    // then hold its truncated magnitudes.
    CBytePlane channels[3];
    ReadChannelBytes(source, channels);
    CIntPlane S, M;
    CFloatPlane G;
    S.Create(w, h);
    M.Create(w, h);
    G.Create(w, h);
    for (int c = 0; c < 3; ++c) {
        if (progress.IsCancelRequested())
            return false;
        progress.SetStatusPaneText(kChannelPassTexts[c]);
        WidenBytes(channels[c], S);
        if (!SmoothPlane(S, M, progress) || !GradientMagnitude(M, G, progress))
            return false;
        // The channel's source bytes were already widened into S, so its plane can now take the
        // output.
        ForEachRange(G.Size(), kCellsPerRange, [&](std::size_t i0, std::size_t i1) {
            LowBytesOfTruncated(G.data() + i0, channels[c].data() + i0, i1 - i0);
        });
    }
    if (progress.IsCancelRequested())
        return false;
    progress.SetStatusPaneText(kPreparingResultsText);
    WriteChannelBytes(channels, result, 1, w - 1, 1, h - 1);
    return true;
}

CCommandStatus RunEdgeLinking(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    // EdgeLinking returns true without writing at these sizes, so the command would otherwise
    // report success on an untouched result.
    if (w < 2 || h < 2)
        return CCommandStatus::Refused("The image is too small for edge linking (" + std::to_string(w) + " x " +
                                       std::to_string(h) + " pixels): it needs an image at least 2 x 2 pixels.");
    if (!FitsMemoryBudget(std::uint64_t(w) * std::uint64_t(h), kEdgeLinkingBytesPerPixel))
        return CCommandStatus::Refused("Not enough memory to run edge linking on a " + std::to_string(w) + " x " +
                                       std::to_string(h) + " image.");
    return EdgeLinking(source, result, progress) ? CCommandStatus::Ok() : CCommandStatus::Cancelled();
}
