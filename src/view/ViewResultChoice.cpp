// Choosing a tile of a sheet: the chosen run becomes the result as one step that Undo takes back,
// without touching the image or its history.
#include "view/CorvalaView.h"

#include <cstddef>
#include <utility>

namespace {
// Each level holds a whole result: a few are enough to go back over the last choices.
constexpr std::size_t kResultChoiceLevels = 4;
} // namespace

bool CCorvalaView::ResultChoicesHold() const
{
    return m_nChoiceResultSerial == m_nResultSerial && m_nChoiceDocumentSerial == m_nDocumentSerial;
}

bool CCorvalaView::CanUndoResultChoice() const { return ResultChoicesHold() && !m_resultUndo.empty(); }

bool CCorvalaView::CanRedoResultChoice() const { return ResultChoicesHold() && !m_resultRedo.empty(); }

CShownResult CCorvalaView::TakeShownResult()
{
    CShownResult shown;
    shown.picture = std::move(m_bmpResult);
    shown.run = std::exchange(m_resultRun, std::nullopt);
    shown.nExtraHeight = m_nExtraHeight;
    shown.strLabel = m_strResultLabel;
    return shown;
}

void CCorvalaView::ShowResult(CShownResult shown)
{
    m_bmpResult = std::move(shown.picture);
    m_resultRun = std::move(shown.run);
    m_nExtraHeight = shown.nExtraHeight;
    ResultChanged(shown.strLabel);
    m_nChoiceResultSerial = m_nResultSerial;
    m_nChoiceDocumentSerial = m_nDocumentSerial;
    emit HistoryChanged();
}

void CCorvalaView::ChooseResult(CShownResult chosen)
{
    // Levels left from before another command or image change no longer describe what is shown.
    if (!ResultChoicesHold())
        m_resultUndo.clear();
    m_resultRedo.clear();
    if (m_resultUndo.size() == kResultChoiceLevels)
        m_resultUndo.erase(m_resultUndo.begin());
    m_resultUndo.push_back(TakeShownResult());
    if (chosen.run)
        m_lastRun = chosen.run;
    ShowResult(std::move(chosen));
}

void CCorvalaView::StepResultChoice(std::vector<CShownResult>& from, std::vector<CShownResult>& to)
{
    CShownResult shown = std::move(from.back());
    from.pop_back();
    to.push_back(TakeShownResult());
    ShowResult(std::move(shown));
}
