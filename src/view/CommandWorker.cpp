/*
 * Starts a thread for the work, watches its end from the user-interface thread and clears up in a
 * fixed order: last poll, join, done, idle. The poll timer and the event descriptor both lead to
 * OnPoll, so either may notice the end first.
 */
#include "view/CommandWorker.h"

#include <QSocketNotifier>

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace {
// Reports and the end of the work reach the window this often: about the display's refresh rate.
constexpr int kPollMs = 8;
} // namespace

CCommandWorker::CCommandWorker(QObject* pParent) : QObject(pParent)
{
    m_pollTimer.setInterval(kPollMs);
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pollTimer, &QTimer::timeout, this, &CCommandWorker::OnPoll);
    // Non-blocking, so that reading it can't stall the window.
    m_nWakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_nWakeFd >= 0) {
        m_pWakeNotifier = new QSocketNotifier(qintptr(m_nWakeFd), QSocketNotifier::Read, this);
        connect(m_pWakeNotifier, &QSocketNotifier::activated, this, &CCommandWorker::OnWoken);
    }
}

CCommandWorker::~CCommandWorker()
{
    // The thread must be joined before the descriptor is closed, because its last act is to write
    // there; the notifier goes before the descriptor it watches.
    Stop();
    delete m_pWakeNotifier;
    if (m_nWakeFd >= 0)
        ::close(m_nWakeFd);
}

void CCommandWorker::OnWoken()
{
    // Takes the count; a wake left by a run that Stop ended only polls the next run once.
    std::uint64_t nCount = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_nWakeFd, &nCount, sizeof nCount);
    if (m_bBusy)
        OnPoll();
}

void CCommandWorker::Stop()
{
    m_pollTimer.stop();
    m_poll = {};
    m_done = {};
    if (m_thread.joinable()) {
        RequestCancel();
        m_thread.join();
    }
    m_bBusy = false;
}

bool CCommandWorker::Start(std::function<void()> work, std::function<void()> poll, std::function<void()> done)
{
    if (m_bBusy)
        return false;
    m_bBusy = true;
    m_bCancel.store(false, std::memory_order_relaxed);
    m_bFinished.store(false, std::memory_order_relaxed);
    m_poll = std::move(poll);
    m_done = std::move(done);
    emit RunningChanged(true);
    m_thread = std::thread([this, work = std::move(work)] {
        work();
        // Release pairs with the acquire in OnPoll.
        m_bFinished.store(true, std::memory_order_release);
        if (m_nWakeFd >= 0) {
            const std::uint64_t nOne = 1;
            // Should it fail, the poll timer still sees the end.
            [[maybe_unused]] const ssize_t n = ::write(m_nWakeFd, &nOne, sizeof nOne);
        }
    });
    m_pollTimer.start();
    return true;
}

void CCommandWorker::OnPoll()
{
    // Read before polling: once it is true, the poll that follows sees the work's last reports.
    const bool bFinished = m_bFinished.load(std::memory_order_acquire);
    if (m_poll)
        m_poll();
    // If done lets events in, a late wake gets here again and stops, as the thread is already
    // joined.
    if (!bFinished || !m_thread.joinable())
        return;
    m_pollTimer.stop();
    m_thread.join();
    m_poll = {};
    const std::function<void()> done = std::exchange(m_done, {});
    if (done)
        done();
    // Cleared only now, so a Start from inside done returns false.
    m_bBusy = false;
    emit RunningChanged(false);
}
