#include "view/CommandWorker.h"

#include <QThread>

#include <utility>

CCommandWorker::CCommandWorker(QObject* pParent) : QObject(pParent) {}

CCommandWorker::~CCommandWorker() { Stop(); }

void CCommandWorker::Stop()
{
    m_done = {};
    if (QThread* pThread = std::exchange(m_pThread, nullptr)) {
        RequestCancel();
        pThread->wait();
        delete pThread;
    }
    m_bBusy = false;
}

bool CCommandWorker::Start(std::function<void()> work, std::function<void()> done)
{
    if (m_bBusy)
        return false;
    m_bBusy = true;
    m_bCancel.store(false, std::memory_order_relaxed);
    m_done = std::move(done);
    m_pThread = QThread::create(std::move(work));
    m_pThread->setObjectName("CommandWorker");
    // Queued to this object's thread, after every report the work posted before it ended.
    connect(
        m_pThread, &QThread::finished, this,
        [this, pThread = m_pThread] {
            if (m_pThread == pThread) // not a thread that Stop() already took away
                OnThreadFinished();
        },
        Qt::QueuedConnection);
    emit RunningChanged(true);
    m_pThread->start();
    return true;
}

void CCommandWorker::OnThreadFinished()
{
    QThread* pThread = std::exchange(m_pThread, nullptr);
    if (!pThread)
        return;
    pThread->wait();
    delete pThread;
    const std::function<void()> done = std::exchange(m_done, {});
    if (done)
        done();
    m_bBusy = false;
    emit RunningChanged(false);
}
