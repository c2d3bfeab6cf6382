#include "view/FrameProgress.h"

#include "view/CorvalaView.h"

#include <QPointer>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
enum class EReport { Percent, Text, CreateControl, Step, DestroyControl, IdleMessage };

struct CReport {
    EReport eKind;
    std::string strText;
    float fPercent = 0.0f;
    int nFirst = 0;  // the control's upper bound, or the number of steps
    int nSecond = 0; // the control's step
};

void Apply(CCorvalaView& view, const CReport& report)
{
    switch (report.eKind) {
    case EReport::Percent:
        emit view.ProgressPercent(report.fPercent);
        break;
    case EReport::Text:
        emit view.StatusText(report.strText);
        break;
    case EReport::CreateControl:
        emit view.ProgressControlCreated(report.nFirst, report.nSecond);
        break;
    case EReport::Step:
        emit view.ProgressStepped(report.nFirst);
        break;
    case EReport::DestroyControl:
        emit view.ProgressControlDestroyed();
        break;
    case EReport::IdleMessage:
        emit view.IdleText(report.strText);
        break;
    }
}
} // namespace

struct CFrameProgress::CQueue {
    const CCorvalaView* pTarget = nullptr; // whether there is a view at all; read on any thread
    QPointer<CCorvalaView> pView;          // used on the view's thread only
    std::thread::id viewThread;
    std::mutex mutex;
    std::vector<CReport> reports;

    void Push(CReport report)
    {
        std::lock_guard lock(mutex);
        if (!reports.empty() && reports.back().eKind == report.eKind) {
            if (report.eKind == EReport::Percent) {
                reports.back().fPercent = report.fPercent;
                return;
            }
            if (report.eKind == EReport::Step) {
                ++reports.back().nFirst;
                return;
            }
        }
        // A command that reports a percentage and a step per column: once a percentage has been
        // shown, steps only move the bar's position and the last percentage sets its fill and text,
        // so "percentage, n steps" ends in the same state as the whole interleaved run.
        const std::size_t n = reports.size();
        if (report.eKind == EReport::Percent && n >= 2 && reports[n - 1].eKind == EReport::Step &&
            reports[n - 2].eKind == EReport::Percent) {
            reports[n - 2].fPercent = report.fPercent;
            return;
        }
        reports.push_back(std::move(report));
    }

    void Deliver()
    {
        std::vector<CReport> taken;
        {
            std::lock_guard lock(mutex);
            taken.swap(reports);
        }
        if (pView)
            for (const CReport& report : taken)
                Apply(*pView, report);
    }
};

namespace {
// On the view's own thread a report is passed on at once; from another thread it waits in the queue
// for the view's thread to call Deliver.
void Queue(CFrameProgress::CQueue& queue, CReport report)
{
    if (!queue.pTarget)
        return;
    queue.Push(std::move(report));
    if (std::this_thread::get_id() == queue.viewThread)
        queue.Deliver();
}
} // namespace

CFrameProgress::CFrameProgress(CCorvalaView* pView, const std::atomic<bool>* pCancel)
    : m_pQueue(std::make_shared<CQueue>()), m_pCancel(pCancel)
{
    m_pQueue->pTarget = pView;
    m_pQueue->pView = pView;
    m_pQueue->viewThread = std::this_thread::get_id();
}

CFrameProgress::~CFrameProgress() = default;

void CFrameProgress::ShowProgressPercent(float fPercent) { Queue(*m_pQueue, {EReport::Percent, {}, fPercent}); }

void CFrameProgress::SetStatusPaneText(const std::string& strText) { Queue(*m_pQueue, {EReport::Text, strText}); }

void CFrameProgress::CreateProgressControl(int nUpper, int nStep)
{
    Queue(*m_pQueue, {EReport::CreateControl, {}, 0.0f, nUpper, nStep});
}

void CFrameProgress::StepProgress() { Queue(*m_pQueue, {EReport::Step, {}, 0.0f, 1}); }

void CFrameProgress::DestroyProgressControl() { Queue(*m_pQueue, {EReport::DestroyControl, {}}); }

void CFrameProgress::SetIdleMessage(const std::string& strText) { Queue(*m_pQueue, {EReport::IdleMessage, strText}); }

bool CFrameProgress::IsCancelRequested() const { return m_pCancel && m_pCancel->load(std::memory_order_relaxed); }

void CFrameProgress::Deliver() { m_pQueue->Deliver(); }
