/*
 * Keeps replaced images on two stacks of owned blocks. Undo and Redo take the current block from
 * the caller and give up the newest one of their side, so each block has one owner. Push starts a
 * new branch and then trims.
 */
#include "dib/ImageHistory.h"

#include "platform/MemoryBudget.h"

CImageHistory::~CImageHistory() { Clear(); }

std::uint64_t CImageHistory::BudgetBytes() { return MemoryBudgetBytes() / 2; }

void CImageHistory::Push(HDIB hCurrent)
{
    for (HDIB h : m_redo)
        GlobalFree(h);
    m_redo.clear();
    if (hCurrent)
        m_undo.push_back(hCurrent);
    ++m_nLevel;
    Trim();
}

HDIB CImageHistory::Undo(HDIB hCurrent)
{
    // Leaving before any change means hCurrent still belongs to the caller.
    if (m_undo.empty())
        return nullptr;
    HDIB hPrevious = m_undo.back();
    m_undo.pop_back();
    m_redo.push_back(hCurrent);
    --m_nLevel;
    return hPrevious;
}

HDIB CImageHistory::Redo(HDIB hCurrent)
{
    if (m_redo.empty())
        return nullptr;
    HDIB hNext = m_redo.back();
    m_redo.pop_back();
    m_undo.push_back(hCurrent);
    ++m_nLevel;
    return hNext;
}

void CImageHistory::Clear()
{
    for (HDIB h : m_undo)
        GlobalFree(h);
    for (HDIB h : m_redo)
        GlobalFree(h);
    m_undo.clear();
    m_redo.clear();
    m_nLevel = 0;
}

void CImageHistory::Trim()
{
    std::uint64_t nBytes = 0;
    for (HDIB h : m_undo)
        nBytes += GlobalSize(h);
    // With a budget of 100 and levels of 60, 50 and 40, dropping the 60 leaves 90 and stops.
    // m_nLevel is untouched, so it still counts from the opened image.
    while (m_undo.size() > 1 && nBytes > BudgetBytes()) {
        nBytes -= GlobalSize(m_undo.front());
        GlobalFree(m_undo.front());
        m_undo.pop_front();
    }
}
