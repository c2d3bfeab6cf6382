#pragma once
// Runs one command's work at a time on a thread of its own, so that the window keeps painting and
// answering. The work must not touch widgets; what it computed is taken up by `done`, which runs on
// the thread that owns the worker once the work has ended.
#include <QObject>

#include <atomic>
#include <functional>

class QThread;

class CCommandWorker : public QObject {
    Q_OBJECT
public:
    explicit CCommandWorker(QObject* pParent = nullptr);
    // Asks the work to stop and waits for it; `done` is then not called.
    ~CCommandWorker() override;

    // Starts `work` on the worker thread. False (and nothing started) while a command runs.
    bool Start(std::function<void()> work, std::function<void()> done);
    // From Start until `done` has run.
    bool IsRunning() const { return m_bBusy; }
    // Asks the work to stop and waits for it without calling `done`.
    void Stop();
    // The flag the running command's progress answers; cleared when the next command starts.
    void RequestCancel() { m_bCancel.store(true, std::memory_order_relaxed); }
    const std::atomic<bool>& CancelFlag() const { return m_bCancel; }

signals:
    // Before the work starts, and after `done` has run.
    void RunningChanged(bool bRunning);

private:
    void OnThreadFinished();

    QThread* m_pThread = nullptr;
    bool m_bBusy = false;
    std::function<void()> m_done;
    std::atomic<bool> m_bCancel{false};
};
