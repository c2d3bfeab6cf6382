#pragma once
// Commands that run at once (the files of a batch, the runs of a sweep) share the memory budget: each
// command checks the budget on its own, so without a share N of them could together need N times it.
// One waits until its estimate fits beside the running ones'; one that needs more than the whole
// budget runs alone (and its own check then refuses it, or it fits after all).
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class CMemoryShare {
public:
    explicit CMemoryShare(std::uint64_t nBudget) : m_nBudget(nBudget) {}

    // Takes nBytes when they fit beside what is taken, or when nothing is; false otherwise.
    bool TryAcquire(std::uint64_t nBytes);
    // Waits until TryAcquire succeeds; false (nothing taken) once stop() says to give up.
    bool Acquire(std::uint64_t nBytes, const std::function<bool()>& stop);
    void Release(std::uint64_t nBytes);

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    const std::uint64_t m_nBudget;
    std::uint64_t m_nInUse = 0;
};
