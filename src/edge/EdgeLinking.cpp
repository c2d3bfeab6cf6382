#include "edge/EdgeLinking.h"

#include "edge/EdgeCommands.h"
#include "platform/MemoryBudget.h"
#include "segmentation/PlaneOps.h"

#include <algorithm>
#include <string>

namespace {
using CBytePlane = CPlane<std::uint8_t>;

CORVALA_HOT_KERNEL
void WidenBytes(const std::uint8_t* pIn, std::int32_t* pOut, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        pOut[i] = pIn[i];
}

CORVALA_HOT_KERNEL
void LowBytesOfTruncated(const float* pIn, std::uint8_t* pOut, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        pOut[i] = std::uint8_t(std::int32_t(pIn[i]) & 0xFF);
}
} // namespace

void EdgeLinking(const CRaster& source, CRaster& result, CProgress& progress)
{
    static const char* const kStageTexts[3] = {
        "Calculation for red pixels going on.....",
        "Calculation for green pixels going on.....",
        "Calculation  for blue pixels going on........",
    };
    const int w = source.Width(), h = source.Height();
    if (w < 2 || h < 2)
        return;
    // The channels wait as bytes and each one's S, M and G reuse one set of planes; a channel's bytes
    // then hold its truncated magnitudes.
    CBytePlane channels[3];
    for (CBytePlane& plane : channels)
        plane.Create(w, h);
    std::uint8_t *pR = channels[0].data(), *pG = channels[1].data(), *pB = channels[2].data();
    ReadRasterByColumns(source, [&](std::size_t i, COLORREF c) {
        pR[i] = std::uint8_t(c & 0xFF);
        pG[i] = std::uint8_t((c >> 8) & 0xFF);
        pB[i] = std::uint8_t((c >> 16) & 0xFF);
    });
    CIntPlane S, M;
    CFloatPlane G;
    S.Create(w, h);
    M.Create(w, h);
    G.Create(w, h);
    for (int c = 0; c < 3; ++c) {
        progress.SetStatusPaneText(kStageTexts[c]);
        WidenBytes(channels[c].data(), S.data(), S.Size());
        std::fill(M.data(), M.data() + M.Size(), 0);
        SmoothPlane(S, M);
        GradientMagnitude(M, G);
        LowBytesOfTruncated(G.data(), channels[c].data(), G.Size());
    }
    progress.SetStatusPaneText("Preparation for displaying the results going on........");

    WriteRasterFromColumns(result, 1, w - 1, 1, h - 1, [&](std::size_t i) {
        return COLORREF(pR[i]) | COLORREF(pG[i]) << 8 | COLORREF(pB[i]) << 16;
    });
}

CCommandStatus RunEdgeLinking(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    if (w < 2 || h < 2)
        return CCommandStatus::Refused("Edge linking needs an image at least 2 pixels wide and 2 pixels high.");
    if (!FitsMemoryBudget(std::uint64_t(w) * std::uint64_t(h), kEdgeLinkingBytesPerPixel))
        return CCommandStatus::Refused("Not enough memory to run edge linking on a " + std::to_string(w) + " x " +
                                       std::to_string(h) + " image.");
    EdgeLinking(source, result, progress);
    return CCommandStatus::Ok();
}
