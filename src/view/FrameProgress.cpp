#include "view/FrameProgress.h"

#include "app/MainFrm.h"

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

void Apply(CMainFrame& frame, const CReport& report)
{
    switch (report.eKind) {
    case EReport::Percent:
        frame.ShowProgressPercent(report.fPercent);
        break;
    case EReport::Text:
        frame.SetStatusPaneText(report.strText);
        break;
    case EReport::CreateControl:
        frame.CreateProgressControl(report.nFirst, report.nSecond);
        break;
    case EReport::Step:
        frame.StepProgress(report.nFirst);
        break;
    case EReport::DestroyControl:
        frame.DestroyProgressControl();
        break;
    case EReport::IdleMessage:
        frame.SetIdleMessage("%s", report.strText.c_str());
        break;
    }
}
} // namespace

struct CFrameProgress::CQueue {
    const CMainFrame* pTarget = nullptr; // whether there is a frame at all; read on any thread
    QPointer<CMainFrame> pFrame;         // used on the frame's thread only
    std::thread::id frameThread;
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
        if (pFrame)
            for (const CReport& report : taken)
                Apply(*pFrame, report);
    }
};

namespace {
// On the frame's own thread a report is shown at once; from another thread it waits in the queue for
// the frame's thread to call Deliver.
void Queue(CFrameProgress::CQueue& queue, CReport report)
{
    if (!queue.pTarget)
        return;
    queue.Push(std::move(report));
    if (std::this_thread::get_id() == queue.frameThread)
        queue.Deliver();
}
} // namespace

CFrameProgress::CFrameProgress(CMainFrame* pFrame, const std::atomic<bool>* pCancel)
    : m_pQueue(std::make_shared<CQueue>()), m_pCancel(pCancel)
{
    m_pQueue->pTarget = pFrame;
    m_pQueue->pFrame = pFrame;
    m_pQueue->frameThread = std::this_thread::get_id();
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

