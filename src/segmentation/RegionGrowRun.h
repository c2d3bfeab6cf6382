#pragma once
// Runs of joins of one colour. While every pixel that joins has the same colour, each float sum
// (and the count) takes the same whole number again and again, and repeated float additions of a
// whole number follow a rule: below 2^24 they are exact; above, within one power of two, each
// adds the same amount once the first has rounded. So the sums after any number of joins, and
// the means the joins show, are known without the chain of additions.
#include "segmentation/RegionGrowJoin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Repeated float additions of fAdd (a whole number from 0 to 255) to one lane: the first
// addition's result, and from then on a step that every further addition adds. The k-th addition
// (1 <= k <= nAdditions) gives fFirst + (k - 1) * fStep exactly.
struct CRunLane {
    double fFirst = 0;
    double fStep = 0;
    std::int64_t nAdditions = 1;
};

// As many additions as a run could ever need.
inline constexpr std::int64_t kRunUnbounded = std::int64_t(1) << 40;

// fStart is a whole number (a sum of channel values or a count, as floats hold them).
inline CRunLane RunLane(float fStart, float fAdd)
{
    constexpr double kExactLimit = 16777216.0; // 2^24: whole numbers up to it are exact in float
    const float fFirst = fStart + fAdd;
    CRunLane lane;
    lane.fFirst = fFirst;
    const std::int64_t nAdd = std::int64_t(fAdd);
    if (nAdd == 0) {
        lane.nAdditions = kRunUnbounded;
        return lane;
    }
    if (double(fFirst) < kExactLimit) {
        // Exact while the sums stay at or below 2^24.
        lane.fStep = double(nAdd);
        lane.nAdditions = 1 + (std::int64_t(kExactLimit) - std::int64_t(fFirst)) / nAdd;
        return lane;
    }
    // fFirst = a * ulp within [2^(e-1), 2^e): an addition rounds the exact sum to a multiple of
    // ulp, a tie to an even multiple. A remainder of half an ulp is a tie every time: from an even
    // a it adds the same even number of ulps each time; from an odd a only the next addition
    // settles it, so this stretch ends after the first.
    int nExponent = 0;
    std::frexp(double(fFirst), &nExponent);
    const std::int64_t nTop = std::int64_t(1) << nExponent;
    const std::int64_t nUlp = std::int64_t(1) << (nExponent - 24);
    const std::int64_t nFirst = std::int64_t(fFirst);
    if ((nAdd & (nUlp - 1)) == nUlp / 2 && ((nFirst / nUlp) & 1) != 0)
        return lane;
    const float fSecond = fFirst + fAdd;
    const std::int64_t nStep = std::int64_t(fSecond) - nFirst;
    lane.fStep = double(nStep);
    // Each later addition starts from fFirst + m * step (m = 0, 1, ...) and stays in the same
    // power of two while that plus fAdd is below the top.
    const std::int64_t nRoom = nTop - nAdd - nFirst;
    if (nRoom <= 0)
        return lane;
    lane.nAdditions = nStep == 0 ? kRunUnbounded : std::min(kRunUnbounded, 1 + (nRoom + nStep - 1) / nStep);
    return lane;
}

// The sums and count of a run, as RunLane describes each: the state before the run's first join
// (position 0) and after each of its joins (position k after k joins, up to nPositions).
class CRunStretch {
public:
    CRunStretch() = default;
    CRunStretch(CRegionFloat4 start, CRegionFloat4 sample) : m_start(start), m_sample(sample)
    {
        m_nPositions = kRunUnbounded;
        for (int c = 0; c < 4; ++c) {
            m_lanes[c] = RunLane(start[c], sample[c]);
            m_nPositions = std::min(m_nPositions, m_lanes[c].nAdditions);
        }
    }
    std::int64_t Positions() const { return m_nPositions; }
    // The state at position k (0 <= k <= Positions() + 1: the one past the last is its next
    // addition, with which the next stretch begins).
    CRegionFloat4 At(std::int64_t k) const
    {
        if (k == 0)
            return m_start;
        if (k > m_nPositions)
            return At(m_nPositions) + m_sample;
        CRegionFloat4 state;
        for (int c = 0; c < 4; ++c)
            state[c] = float(m_lanes[c].fFirst + double(k - 1) * m_lanes[c].fStep);
        return state;
    }
    CRegionFloat4 Sample() const { return m_sample; }

private:
    CRegionFloat4 m_start = {0, 0, 0, 0};
    CRegionFloat4 m_sample = {0, 0, 0, 1};
    CRunLane m_lanes[4];
    std::int64_t m_nPositions = 0;
};
