#pragma once
// The C library's generator as the program knew it: values 0..32767 from a linear congruential
// state, the same sequence on every platform (glibc's rand has another range and sequence).
#include <cstdint>

class CRandom {
public:
    static constexpr int kRandMax = 32767;

    explicit CRandom(std::uint32_t nSeed = 1) : m_nState(nSeed) {}
    void srand(std::uint32_t nSeed) { m_nState = nSeed; }
    int rand()
    {
        m_nState = m_nState * 214013u + 2531011u;
        return int((m_nState >> 16) & 0x7FFFu);
    }
    // The uniform draw r of the algorithms: rand() / 32768.0, so 0 <= r < 1.
    double Uniform() { return rand() / 32768.0; }

private:
    std::uint32_t m_nState;
};

// Seed for an interactive run: the clock in whole seconds.
std::uint32_t ClockSeed();
