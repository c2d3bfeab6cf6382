#pragma once
// Fixtures shared by the histogram tests.
#include "histogram/HistogramCounts.h"

#include <cstdint>

// A table with one non-zero entry.
inline CHistogramTable Single(int nValue, std::int32_t nCount)
{
    CHistogramTable counts{};
    counts[nValue] = nCount;
    return counts;
}
