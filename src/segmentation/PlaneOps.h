#pragma once
// The 3 x 3 plane operations shared by the watershed and edge linking. Both need a plane of at least
// 2 x 2 cells and do nothing on smaller ones. Both commands also pass over the channels in turn.
#include "platform/Progress.h"
#include "segmentation/Plane.h"

// The stage texts of the red, green and blue passes, and of the last step.
inline constexpr const char* kChannelPassTexts[3] = {
    "Calculation for red pixels going on.....",
    "Calculation for green pixels going on.....",
    "Calculation  for blue pixels going on........",
};
inline constexpr const char* kPreparingResultsText = "Preparation for displaying the results going on........";

// S = the bytes, as integers (S created at their size).
void WidenBytes(const CBytePlane& bytes, CIntPlane& S);

// M = the 3 x 3 mean of S (integer division by 9) on inner cells; then the top and bottom rows, then
// the left and right columns, become twice their inward neighbour: as on a plane M cleared to 0
// beforehand, whatever M holds (a plane 2 cells wide or high comes out all 0). Both operations poll
// for a cancel request between bands of columns and return false at one, leaving the plane unusable.
bool SmoothPlane(const CIntPlane& S, CIntPlane& M, const CProgress& progress = CNullProgress());
bool SmoothPlane(const CBytePlane& S, CIntPlane& M, const CProgress& progress = CNullProgress());

// G = the Sobel magnitude of M with each component divided by 8.0, on inner cells; then the left and
// right columns, then the top and bottom rows, copy their inward neighbour. Cells of M must stay below
// 2^21 in magnitude (they do: smoothed and diffused channel values).
bool GradientMagnitude(const CIntPlane& M, CFloatPlane& G, const CProgress& progress = CNullProgress());
