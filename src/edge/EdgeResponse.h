#pragma once
// The edge response shared by edge detection and the genetic optimisation: three single-precision
// channel sums of a pixel's 3x3 neighbourhood weighted by the mask, each truncated toward zero.
#include "platform/Colour.h"
#include "platform/Raster.h"

// Adds coefficient x each channel byte of `colour` to its single-precision sum.
void AccumulateWeighted(float& fRed, float& fGreen, float& fBlue, float fCoefficient, COLORREF colour);

// The decision of the combination formula (0 Difference-AND, 1 Difference-OR, 2 Summation) on three
// channel sums; every comparison is strictly greater than the threshold.
bool IsEdge(int a, int b, int c, int nThreshold, int nFormula);

struct CEdgeResponse {
    int nRed = 0;
    int nGreen = 0;
    int nBlue = 0;
};

// The response of pixel (x, y) of `source`; mask entries weight the neighbours as the program does
// (entry 4 the centre, 0 left, 2 right, 6 above, 8 below, 1 top-left, 3 top-right, 5 bottom-left,
// 7 bottom-right), summed in that order.
CEdgeResponse EdgeResponseAt(const CRaster& source, int x, int y, const float (&fMask)[9]);

// The neighbour offsets in summation order, with the mask entry each takes.
struct CMaskTap {
    int dx;
    int dy;
    int nEntry;
};
inline constexpr CMaskTap kMaskTaps[9] = {{0, 0, 4},  {-1, 0, 0}, {1, 0, 2},  {0, -1, 6}, {0, 1, 8},
                                          {-1, -1, 1}, {1, -1, 3}, {-1, 1, 5}, {1, 1, 7}};
