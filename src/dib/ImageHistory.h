#pragma once
// The images a document had before (for Undo) and after (for Redo) its current one. It owns the
// blocks it holds; the oldest levels go first when the history outgrows its share of the memory
// budget, but the last image replaced always stays.
#include "platform/MemoryBlock.h"

#include <cstdint>
#include <deque>

class CImageHistory {
public:
    CImageHistory() = default;
    ~CImageHistory();
    CImageHistory(const CImageHistory&) = delete;
    CImageHistory& operator=(const CImageHistory&) = delete;

    // hCurrent is replaced by a new image: it becomes the newest Undo level; Redo levels are dropped.
    void Push(HDIB hCurrent);
    // Hands back the image to show instead of hCurrent (which the history keeps for the other
    // direction), or nullptr when there is none.
    HDIB Undo(HDIB hCurrent);
    HDIB Redo(HDIB hCurrent);
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // Steps away from the image as opened: 0 when the current image is the original one.
    int Level() const { return m_nLevel; }
    void Clear();

    // The history may hold this many bytes: half of the memory budget.
    static std::uint64_t BudgetBytes();

private:
    void Trim();

    std::deque<HDIB> m_undo; // oldest first
    std::deque<HDIB> m_redo; // the next Redo last
    int m_nLevel = 0;
};
