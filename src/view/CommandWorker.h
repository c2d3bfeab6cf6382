#pragma once
// Runs one command's work at a time on a thread of its own, so that the window keeps painting and
// answering. The work must not touch widgets. While it runs, a timer of the user-interface thread calls
// `poll` (to hand the work's reports to the window) and, once the work has ended and its thread is
// joined, `done`, which takes up what the work computed. The end of the work also wakes the
// user-interface thread through an event descriptor, so that `done` does not wait for the next tick.
// Nothing passes between the threads through Qt's event queue: the join and the atomics order every
// hand-over, also for ThreadSanitizer.
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

class QSocketNotifier;

class CCommandWorker : public QObject {
    Q_OBJECT
public:
    explicit CCommandWorker(QObject* pParent = nullptr);
    // Asks the work to stop and waits for it; `done` is then not called.
    ~CCommandWorker() override;

    // Starts `work` on the worker thread. False (and nothing started) while a command runs.
    bool Start(std::function<void()> work, std::function<void()> poll, std::function<void()> done);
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
    void OnPoll();
    void OnWoken();

    std::thread m_thread;
    int m_nWakeFd = -1; // an eventfd the work's end writes; -1 where none could be made
    QSocketNotifier* m_pWakeNotifier = nullptr;
    QTimer m_pollTimer;
    std::function<void()> m_poll;
    std::function<void()> m_done;
    std::atomic<bool> m_bFinished{false};
    std::atomic<bool> m_bCancel{false};
    bool m_bBusy = false;
};
