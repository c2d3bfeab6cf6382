/*
 * Keeps one mutex-guarded total of bytes taken, which callers raise at once or by waiting, and
 * lower by the same amount afterwards.
 */
#include "platform/MemoryShare.h"

#include <chrono>

bool CMemoryShare::TryAcquire(std::uint64_t nBytes)
{
    const std::lock_guard lock(m_mutex);
    // Subtracting avoids overflow in the sum: with budget 100 and 70 taken, 30 fits but 31 does
    // not.
    if (m_nInUse != 0 && (nBytes > m_nBudget || m_nInUse > m_nBudget - nBytes))
        return false;
    m_nInUse += nBytes;
    return true;
}

bool CMemoryShare::Acquire(std::uint64_t nBytes, const std::function<bool()>& stop)
{
    while (!TryAcquire(nBytes)) {
        if (stop())
            return false;
        // A release wakes the waiters; the timeout only lets them see a stop request.
        std::unique_lock lock(m_mutex);
        m_released.wait_for(lock, std::chrono::milliseconds(50));
    }
    return true;
}

void CMemoryShare::Release(std::uint64_t nBytes)
{
    {
        const std::lock_guard lock(m_mutex);
        m_nInUse -= nBytes;
    }
    // Wakes all waiters, as their sizes differ and several may now fit.
    m_released.notify_all();
}
