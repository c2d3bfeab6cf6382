#include "filters/RankFilters.h"

#include "filters/FilterClones.h"
#include "filters/GatherSelect.h"
#include "platform/PlainCode.h"

#include <cstdint>

namespace {
using std::uint8_t;

// Ascending sort of nine (a 25-exchange network). Any correct sort gives the list the exchange sort
// gives, since the list depends only on the values.
inline void SortNine(uint8_t (&p)[9])
{
    SortPair(p[0], p[3]), SortPair(p[1], p[7]), SortPair(p[2], p[5]), SortPair(p[4], p[8]);
    SortPair(p[0], p[7]), SortPair(p[2], p[4]), SortPair(p[3], p[8]), SortPair(p[5], p[6]);
    SortPair(p[0], p[2]), SortPair(p[1], p[3]), SortPair(p[4], p[5]), SortPair(p[7], p[8]);
    SortPair(p[1], p[4]), SortPair(p[3], p[6]), SortPair(p[5], p[7]);
    SortPair(p[0], p[1]), SortPair(p[2], p[4]), SortPair(p[3], p[5]), SortPair(p[6], p[8]);
    SortPair(p[2], p[3]), SortPair(p[4], p[5]), SortPair(p[6], p[7]);
    SortPair(p[1], p[2]), SortPair(p[3], p[4]), SortPair(p[5], p[6]);
}

// The pick rule (RankFilters.h), written as selects from the back so that it vectorises across
// pixels; returns the code of the named neighbour.
template <class Value>
inline uint8_t PickRankedNeighbour(const Value (&ranked)[9], const Value (&gathered)[9])
{
    uint8_t code = NeighbourCode(8);
    for (int k = 8; k >= 1; --k)
        code = ranked[k] == gathered[k] ? NeighbourCode(k - 1) : code;
    return ranked[0] == gathered[0] ? NeighbourCode(4) : code;
}

// a, b, c: the ranked channel of rows y-1, y, y+1 from column x-1 of the first output pixel; code[i]
// receives the neighbour the pick rule names.
template <bool bDescending>
[[gnu::always_inline]] inline void RankCodesBody(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* code, int n)
{
    for (int i = 0; i < n; ++i) {
        const uint8_t gathered[9] = {a[i], b[i], c[i], a[i + 1], b[i + 1], c[i + 1], a[i + 2], b[i + 2], c[i + 2]};
        uint8_t sorted[9] = {gathered[0], gathered[1], gathered[2], gathered[3], gathered[4],
                             gathered[5], gathered[6], gathered[7], gathered[8]};
        SortNine(sorted);
        uint8_t ranked[9];
        for (int k = 0; k < 9; ++k)
            ranked[k] = sorted[bDescending ? 8 - k : k];
        code[i] = PickRankedNeighbour(ranked, gathered);
    }
}

CORVALA_FILTER_CLONES
void RankCodesAscending(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* code, int n)
{
    RankCodesBody<false>(a, b, c, code, n);
}

CORVALA_FILTER_CLONES
void RankCodesDescending(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* code, int n)
{
    RankCodesBody<true>(a, b, c, code, n);
}

CORVALA_FILTER_CLONES
void ChannelRow(const COLORREF* in, uint8_t* out, int n, unsigned nShift)
{
    for (int i = 0; i < n; ++i)
        out[i] = uint8_t(in[i] >> nShift);
}
} // namespace

bool LowPassFilter(const CRaster& source, CRaster& result, CProgress& progress)
{
    if (UsePlainCode())
        return LowPassFilterPlain(source, result, progress);
    const auto blue = [](const COLORREF* in, uint8_t* out, int n) { ChannelRow(in, out, n, 16); };
    return SelectionFilter(source, result, progress, blue, RankCodesAscending);
}

bool HighPassFilter(const CRaster& source, CRaster& result, CProgress& progress)
{
    if (UsePlainCode())
        return HighPassFilterPlain(source, result, progress);
    const auto red = [](const COLORREF* in, uint8_t* out, int n) { ChannelRow(in, out, n, 0); };
    return SelectionFilter(source, result, progress, red, RankCodesDescending);
}
