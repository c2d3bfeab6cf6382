#pragma once
// The arithmetic of the fast region growing on one vector of state: the three float channel sums and
// the float count, each summed as the rule sums them, so that one addition joins a pixel.
#include "platform/Raster.h"
#include "segmentation/RegionGrowForms.h"

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

typedef float CRegionFloat4 __attribute__((vector_size(16)));
typedef std::int32_t CRegionInt4 __attribute__((vector_size(16)));

// Red, green, blue of c and 1 (the count's step), as floats.
inline CRegionFloat4 RegionSample(COLORREF c)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(std::int32_t((c & 0x00FFFFFF) | 0x01000000));
    return CRegionFloat4(_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero)));
#else
    return __builtin_convertvector((CRegionInt4{std::int32_t(c), std::int32_t(c >> 8), std::int32_t(c >> 16), 1} &
                                    CRegionInt4{0xFF, 0xFF, 0xFF, 1}),
                                   CRegionFloat4);
#endif
}

// The rule's means (each sum divided by the count, in float) in lanes 0 to 2.
inline CRegionFloat4 RegionMeans(CRegionFloat4 state)
{
    return state / CRegionFloat4{state[3], state[3], state[3], state[3]};
}

// The rule's test as it reads on the means (the root against the threshold, as
// RegionDistanceRejects): true when the sample joins.
inline bool RegionJoinsByFloat(CRegionFloat4 means, CRegionFloat4 sample, float fLeastRejected)
{
    const CRegionFloat4 d = sample - means;
    const CRegionFloat4 dd = d * d;
    return dd[0] + dd[1] + dd[2] < fLeastRejected;
}

// The colour of the low 8 bits of the truncated means.
inline COLORREF RegionMeanColour(CRegionFloat4 means)
{
#if defined(__SSE2__)
    // Masked first, so that the saturating packs keep every value.
    const __m128i lanes = _mm_and_si128(_mm_cvttps_epi32(__m128(means)), _mm_set_epi32(0, 0xFF, 0xFF, 0xFF));
    const __m128i words = _mm_packs_epi32(lanes, lanes);
    return COLORREF(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#else
    const CRegionInt4 mean = __builtin_convertvector(means, CRegionInt4) & 0xFF;
    return COLORREF(mean[0]) | COLORREF(mean[1]) << 8 | COLORREF(mean[2]) << 16;
#endif
}
