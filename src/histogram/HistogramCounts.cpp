#include "histogram/HistogramCounts.h"

// Placeholder until the histograms land.
int ColourValue(COLORREF) { return 0; }
void CountHistogram(char, const CRaster&, CHistogramTable& counts) { counts.fill(0); }
char& HistogramKind() { static char kind = kHistogramRgb; return kind; }
CHistogramTable& HistogramCounts(char cKind)
{
    static CHistogramTable blue{}, shared{};
    return cKind == kHistogramBlue ? blue : shared;
}
CHistogramSummary SummariseHistogram(const CHistogramTable&) { return {}; }
