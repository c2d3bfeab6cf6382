/*
 * Runs one awaited read at a time on its own thread and hands its result over once. Start creates
 * the job, the thread fills its outcome and sets bFinished, and the caller polls IsFinished before
 * Take. Abandon moves the job to a list, where a later Start or the destructor joins it.
 */
#include "app/DocumentReading.h"

#include "platform/MessageBox.h"

#include <algorithm>
#include <utility>

CDocumentReading::~CDocumentReading()
{
    Abandon();
    for (const std::shared_ptr<CJob>& pJob : m_abandoned)
        if (pJob->thread.joinable())
            pJob->thread.join();
}

bool CDocumentReading::Start(const std::string& strPath, ReadFn read)
{
    if (m_pJob)
        return false;
    // Reads left behind earlier and ended since are joined now rather than kept.
    std::erase_if(m_abandoned, [](const std::shared_ptr<CJob>& pJob) {
        if (!pJob->bFinished.load(std::memory_order_acquire))
            return false;
        pJob->thread.join();
        return true;
    });
    auto pJob = std::make_shared<CJob>();
    pJob->outcome.pDoc = std::make_unique<CCorvalaDoc>();
    CJob* pRaw = pJob.get();
    pJob->thread = std::thread([pRaw, strPath, read = std::move(read)] {
        {
            // The messages stay with the read: only the user-interface thread shows boxes.
            CMessageCapture capture;
            pRaw->outcome.bOpened = read(*pRaw->outcome.pDoc, strPath);
            const std::string strText = capture.Text(std::string(1, '\0'));
            std::size_t nStart = 0;
            // Cuts the text at each NUL. "ab\0c" has size 4: the first pass takes "ab" and goes on
            // at 3, the second takes "c" and sets nStart to 5, which ends the loop.
            while (!strText.empty() && nStart <= strText.size()) {
                const std::size_t nEnd = std::min(strText.find('\0', nStart), strText.size());
                pRaw->outcome.messages.push_back(strText.substr(nStart, nEnd - nStart));
                nStart = nEnd + 1;
            }
        }
        // Set last, with release, so that a thread seeing true with acquire also sees the whole
        // outcome.
        pRaw->bFinished.store(true, std::memory_order_release);
    });
    m_pJob = std::move(pJob);
    return true;
}

bool CDocumentReading::IsFinished() const
{
    return m_pJob && m_pJob->bFinished.load(std::memory_order_acquire);
}

CDocumentReading::COutcome CDocumentReading::Take()
{
    std::shared_ptr<CJob> pJob = std::exchange(m_pJob, nullptr);
    if (!pJob)
        return {};
    pJob->thread.join();
    return std::move(pJob->outcome);
}

void CDocumentReading::Abandon()
{
    if (m_pJob)
        m_abandoned.push_back(std::exchange(m_pJob, nullptr));
}
