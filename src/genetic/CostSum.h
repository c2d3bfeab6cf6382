#pragma once
// One of the cost's single-precision sums (A, B, C or D), whose increments are 1.0 and at most one
// smaller step (0.75 for A, 0.5 for B, none for C and D). Bit for bit the float a cell-by-cell loop
// ends with, but a column of increments is taken from its counts wherever the rounding of its additions
// does not depend on their order; only the few columns where it does are added one by one.
#include <cstdint>

// Where a float's steps outgrow the cost's increments: from 2^22 the floats are the halves, from 2^23
// the whole numbers, and 2^24 + 1 is no float.
inline constexpr double kFloatHalvesFrom = 4194304.0, kFloatWholesFrom = 8388608.0, kFloatWholesTo = 16777216.0;

// What a column's increments of 0.5 and 1.0 do to a sum in [2^23, 2^24), where the floats are the
// integers: 1.0 adds 1, and 0.5, a tie, adds 1 to an odd sum and nothing to an even one. The column
// adds a whole number that depends only on the parity it starts from, so columns can be run apart.
class CHalvesRun {
public:
    // The next increment: bOne for 1.0, bHalf for 0.5, neither for none.
    void Add(unsigned bOne, unsigned bHalf)
    {
        m_nAdded[0] += bOne | (bHalf & m_nParity[0]);
        m_nAdded[1] += bOne | (bHalf & m_nParity[1]);
        m_nParity[0] = (m_nParity[0] ^ bOne) & (bHalf ^ 1u);
        m_nParity[1] = (m_nParity[1] ^ bOne) & (bHalf ^ 1u);
        m_nIncrements += bOne | bHalf;
    }
    // What the column adds to a sum of that parity, and the most it could add.
    std::uint32_t Added(unsigned nParity) const { return m_nAdded[nParity]; }
    std::uint32_t Increments() const { return m_nIncrements; }

private:
    std::uint32_t m_nAdded[2] = {0, 0};
    unsigned m_nParity[2] = {0, 1};
    std::uint32_t m_nIncrements = 0;
};

class CCostSum {
public:
    // nStepQuarters: the smaller increment in quarters, 3 (0.75), 2 (0.5) or 4 (no smaller increment).
    explicit CCostSum(int nStepQuarters, float fStart = 0.0f) : m_nStepQuarters(nStepQuarters), m_fSum(fStart) {}

    // Adds nSteps smaller increments and nOnes increments of 1.0, in some order, when every order gives
    // the same float; otherwise changes nothing and returns false.
    bool TryAddCounts(std::uint64_t nSteps, std::uint64_t nOnes);
    // Adds a column of 0.5s and 1.0s when the sum (of 0.5 steps) is in [2^23, 2^24) and stays below 2^24
    // however the column adds; otherwise changes nothing and returns false.
    bool TryAddHalvesRun(const CHalvesRun& run)
    {
        if (m_nStepQuarters != 2 || m_fSum < kFloatWholesFrom || double(m_fSum) + run.Increments() >= kFloatWholesTo)
            return false;
        const std::uint32_t nSum = std::uint32_t(m_fSum);
        m_fSum = float(nSum + run.Added(nSum & 1u));
        return true;
    }
    // Adds each increment (given in quarters, 0 for none) in turn.
    void AddEach(const std::uint8_t* pQuarters, int nCount)
    {
        float fSum = m_fSum;
        for (int i = 0; i < nCount; ++i)
            fSum = fSum + float(pQuarters[i]) * 0.25f;
        m_fSum = fSum;
    }
    float Value() const { return m_fSum; }

private:
    int m_nStepQuarters;
    float m_fSum;
};
