#pragma once
// One of the cost's single-precision sums (A, B, C or D), whose increments are 1.0 and at most one
// smaller step (0.75 for A, 0.5 for B, none for C and D). Bit for bit the float a cell-by-cell loop
// ends with, but a column of increments is taken from its counts wherever the rounding of its additions
// does not depend on their order; only the few columns where it does are added one by one.
#include <cstdint>

class CCostSum {
public:
    // nStepQuarters: the smaller increment in quarters, 3 (0.75), 2 (0.5) or 4 (no smaller increment).
    explicit CCostSum(int nStepQuarters, float fStart = 0.0f) : m_nStepQuarters(nStepQuarters), m_fSum(fStart) {}

    // Adds nSteps smaller increments and nOnes increments of 1.0, in some order, when every order gives
    // the same float; otherwise changes nothing and returns false.
    bool TryAddCounts(std::uint64_t nSteps, std::uint64_t nOnes);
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
