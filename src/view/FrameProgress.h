#pragma once
// CProgress for a command run from the view. Reports may come from the worker thread: they are queued
// in order and handed to the view when its thread calls Deliver; the view emits them as signals, and
// the main frame that connects them decides with its throttle what is painted. A run of percentages collapses into the last one and a run of steps into a
// count, and so does a run of both once a percentage came first, so a command that reports every
// column costs a lock per report and the window a few updates per delivery. Reports made on the
// view's own thread (the thread that created this object) are passed on at once.
#include "platform/Progress.h"

#include <atomic>
#include <memory>

class CCorvalaView;

class CFrameProgress : public CProgress {
public:
    // pCancel, when given, is the flag IsCancelRequested answers; it must outlive this object.
    explicit CFrameProgress(CCorvalaView* pView, const std::atomic<bool>* pCancel = nullptr);
    ~CFrameProgress() override;

    void ShowProgressPercent(float fPercent) override;
    void SetStatusPaneText(const std::string& strText) override;
    void CreateProgressControl(int nUpper, int nStep) override;
    void StepProgress() override;
    void DestroyProgressControl() override;
    void SetIdleMessage(const std::string& strText) override;
    bool IsCancelRequested() const override;

    // Hands every queued report to the view now; call on the view's thread.
    void Deliver();

    struct CQueue;

private:
    std::shared_ptr<CQueue> m_pQueue;
    const std::atomic<bool>* m_pCancel;
};
