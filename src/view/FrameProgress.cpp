#include "view/FrameProgress.h"

#include "app/MainFrm.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <mutex>
#include <string>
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
        for (int i = 0; i < report.nFirst; ++i)
            frame.StepProgress();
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
    CMainFrame* pTarget = nullptr; // read on any thread; the frame outlives every command's work
    QPointer<CMainFrame> pFrame;   // read on the frame's thread
    std::mutex mutex;
    std::vector<CReport> reports;
    bool bPosted = false;

    // True when the caller must post a delivery.
    bool Push(CReport report)
    {
        std::lock_guard lock(mutex);
        if (!reports.empty() && reports.back().eKind == report.eKind) {
            if (report.eKind == EReport::Percent) {
                reports.back().fPercent = report.fPercent;
                return false;
            }
            if (report.eKind == EReport::Step) {
                ++reports.back().nFirst;
                return false;
            }
        }
        reports.push_back(std::move(report));
        const bool bPost = !bPosted;
        bPosted = true;
        return bPost;
    }

    void Deliver()
    {
        std::vector<CReport> taken;
        {
            std::lock_guard lock(mutex);
            taken.swap(reports);
            bPosted = false;
        }
        if (pFrame)
            for (const CReport& report : taken)
                Apply(*pFrame, report);
    }
};

namespace {
// On the frame's own thread a report is shown at once; from another thread the first report of a batch
// posts the delivery of the whole batch.
void Queue(const std::shared_ptr<CFrameProgress::CQueue>& pQueue, CReport report)
{
    CMainFrame* pFrame = pQueue->pTarget;
    if (!pFrame)
        return;
    const bool bPost = pQueue->Push(std::move(report));
    if (QThread::currentThread() == pFrame->thread())
        pQueue->Deliver();
    else if (bPost)
        QMetaObject::invokeMethod(pFrame, [pQueue] { pQueue->Deliver(); }, Qt::QueuedConnection);
}
} // namespace

CFrameProgress::CFrameProgress(CMainFrame* pFrame, const std::atomic<bool>* pCancel)
    : m_pQueue(std::make_shared<CQueue>()), m_pCancel(pCancel)
{
    m_pQueue->pTarget = pFrame;
    m_pQueue->pFrame = pFrame;
}

CFrameProgress::~CFrameProgress() = default;

void CFrameProgress::ShowProgressPercent(float fPercent) { Queue(m_pQueue, {EReport::Percent, {}, fPercent}); }

void CFrameProgress::SetStatusPaneText(const std::string& strText) { Queue(m_pQueue, {EReport::Text, strText}); }

void CFrameProgress::CreateProgressControl(int nUpper, int nStep)
{
    Queue(m_pQueue, {EReport::CreateControl, {}, 0.0f, nUpper, nStep});
}

void CFrameProgress::StepProgress() { Queue(m_pQueue, {EReport::Step, {}, 0.0f, 1}); }

void CFrameProgress::DestroyProgressControl() { Queue(m_pQueue, {EReport::DestroyControl, {}}); }

void CFrameProgress::SetIdleMessage(const std::string& strText) { Queue(m_pQueue, {EReport::IdleMessage, strText}); }

bool CFrameProgress::IsCancelRequested() const { return m_pCancel && m_pCancel->load(std::memory_order_relaxed); }

void CFrameProgress::Deliver() { m_pQueue->Deliver(); }

