#include "edge/EdgeLinking.h"

#include "edge/EdgeCommands.h"
#include "platform/MemoryBudget.h"
#include "segmentation/PlaneOps.h"

#include <string>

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
    CIntPlane S[3], M[3];
    CFloatPlane G[3];
    for (int c = 0; c < 3; ++c) {
        S[c].Create(w, h);
        M[c].Create(w, h);
        G[c].Create(w, h);
    }
    FillChannelPlanes(source, S[0], S[1], S[2]);
    for (int c = 0; c < 3; ++c) {
        progress.SetStatusPaneText(kStageTexts[c]);
        SmoothPlane(S[c], M[c]);
        GradientMagnitude(M[c], G[c]);
    }
    progress.SetStatusPaneText("Preparation for displaying the results going on........");

    const float *pR = G[0].data(), *pG = G[1].data(), *pB = G[2].data();
    COLORREF* pOut = result.data();
    ForEachCellByRows(1, w - 1, 1, h - 1, h, [&](int x, int y, std::size_t i) {
        pOut[std::size_t(y) * std::size_t(w) + std::size_t(x)] = COLORREF(std::int32_t(pR[i]) & 0xFF) |
                                                                  COLORREF(std::int32_t(pG[i]) & 0xFF) << 8 |
                                                                  COLORREF(std::int32_t(pB[i]) & 0xFF) << 16;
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
