#include "edge/EdgeResponse.h"

void AccumulateWeighted(float& fRed, float& fGreen, float& fBlue, float fCoefficient, COLORREF colour)
{
    fRed = fRed + fCoefficient * float(GetRValue(colour));
    fBlue = fBlue + fCoefficient * float(GetBValue(colour));
    fGreen = fGreen + fCoefficient * float(GetGValue(colour));
}

bool IsEdge(int a, int b, int c, int nThreshold, int nFormula)
{
    switch (nFormula) {
    case 0:
        return a > nThreshold && b > nThreshold && c > nThreshold;
    case 1:
        return a > nThreshold || b > nThreshold || c > nThreshold;
    case 2:
        return a + b + c > nThreshold;
    default:
        return false;
    }
}

CEdgeResponse EdgeResponseAt(const CRaster& source, int x, int y, const float (&fMask)[9])
{
    float fRed = 0, fGreen = 0, fBlue = 0;
    for (const CMaskTap& tap : kMaskTaps)
        AccumulateWeighted(fRed, fGreen, fBlue, fMask[tap.nEntry], source.GetPixel(x + tap.dx, y + tap.dy));
    return {int(fRed), int(fGreen), int(fBlue)};
}
