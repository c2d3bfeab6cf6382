#include "view/CommandWorker.h"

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
}

CCommandWorker::~CCommandWorker() { Stop(); }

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
        m_bFinished.store(true, std::memory_order_release);
    });
    m_pollTimer.start();
    return true;
}

void CCommandWorker::OnPoll()
{
    const bool bFinished = m_bFinished.load(std::memory_order_acquire);
    if (m_poll)
        m_poll();
    if (!bFinished || !m_thread.joinable())
        return;
    m_pollTimer.stop();
    m_thread.join();
    m_poll = {};
    const std::function<void()> done = std::exchange(m_done, {});
    if (done)
        done();
    m_bBusy = false;
    emit RunningChanged(false);
}
