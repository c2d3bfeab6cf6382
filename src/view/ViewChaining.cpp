// The view's own commands beyond the image commands: zoom and placement, and chaining (the result
// becomes the image; Undo and Redo walk the document's history).
#include "command/CommandTable.h"
#include "command/ResultLabel.h"
#include "dib/CorvalaDoc.h"
#include "dib/Myfile.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtMessageBox.h"
#include "res/StringTable.h"
#include "view/CorvalaView.h"

#include <algorithm>

// Ties menu ids to the view's actions, check marks and enabled states, and keeps the image
// history. Taking the result as the image hands a new picture to the document and adds one entry
// to m_history, which must stay in step with the document's undo levels. Undo and Redo try the
// result choices first and fall back to ShowHistoryLevel. Whenever the image moves, OnUpdate runs
// before the signals go out, so that listeners find the new picture in place.
void CCorvalaView::BuildViewCommands()
{
    m_commandMap[ID_VIEW_ZOOM_IN] = [this] { OnZoomIn(); };
    m_commandMap[ID_VIEW_ZOOM_OUT] = [this] { OnZoomOut(); };
    m_commandMap[ID_VIEW_ACTUAL_SIZE] = [this] { OnActualSize(); };
    m_commandMap[ID_VIEW_FIT_TO_WINDOW] = [this] { OnFitToWindow(); };
    m_commandMap[ID_VIEW_RESULT_OVER_IMAGE] = [this] { OnResultOverImage(); };
    m_commandMap[ID_EDIT_USE_RESULT] = [this] { OnUseResultAsImage(); };
    m_commandMap[ID_EDIT_UNDO] = [this] { OnEditUndo(); };
    m_commandMap[ID_EDIT_REDO] = [this] { OnEditRedo(); };
    m_commandMap[ID_EDIT_COPY_COMMAND_LINE] = [this] { OnCopyCommandLine(); };
    m_commandMap[ID_EDIT_COPY_PYTHON] = [this] { OnCopyPython(); };
    m_commandMap[ID_FILE_SAVE_RECIPE] = [this] { OnSaveRecipe(); };
    m_commandMap[ID_FILE_APPLY_RECIPE] = [this] { OnApplyRecipe(); };
    m_commandMap[ID_EDIT_REPEAT_LAST] = [this] { OnRepeatLastCommand(); };
    m_commandMap[ID_EDIT_RANDOM_SEED] = [this] { OnRandomSeed(); };

    m_checkRules[ID_VIEW_RESULT_OVER_IMAGE] = [this] { return m_bResultOver; };
    m_checkRules[ID_VIEW_FIT_TO_WINDOW] = [this] { return m_eZoomMode == EZoomMode::Fit; };

    m_enableRules[ID_VIEW_ZOOM_IN] = [this] { return m_nImageWidth > 0 && m_zoom < kZoomMax; };
    m_enableRules[ID_VIEW_ZOOM_OUT] = [this] { return m_nImageWidth > 0 && kZoomMin < m_zoom; };
    m_enableRules[ID_VIEW_ACTUAL_SIZE] = [this] { return m_nImageWidth > 0; };
    m_enableRules[ID_VIEW_FIT_TO_WINDOW] = [this] { return m_nImageWidth > 0; };
    m_enableRules[ID_EDIT_USE_RESULT] = [this] { return m_nImageWidth > 0 && !m_bmpResult.IsEmpty(); };
    m_enableRules[ID_EDIT_UNDO] = [this] { return CanUndoResultChoice() || m_doc.CanUndo(); };
    m_enableRules[ID_EDIT_REDO] = [this] { return CanRedoResultChoice() || m_doc.CanRedo(); };
    // Copying as a command line or Python needs an input path as well as steps; saving a recipe
    // below needs only the steps.
    auto hasRecipe = [this] { return !m_strRecipeInput.empty() && (ResultRecipe() || HistoryLevel() > 0); };
    m_enableRules[ID_EDIT_COPY_COMMAND_LINE] = hasRecipe;
    m_enableRules[ID_EDIT_COPY_PYTHON] = hasRecipe;
    m_enableRules[ID_FILE_SAVE_RECIPE] = [this] { return ResultRecipe() || HistoryLevel() > 0; };
    m_enableRules[ID_FILE_APPLY_RECIPE] = [this] { return m_nImageWidth > 0; };
    m_enableRules[ID_EDIT_REPEAT_LAST] = [this] { return m_nImageWidth > 0 && m_lastRun.has_value(); };
}

void CCorvalaView::OnUseResultAsImage()
{
    if (m_nImageWidth <= 0 || m_bmpResult.IsEmpty())
        return;
    // The image's w x h of the result, border included; rows beyond the image height are not part of it.
    HDIB hImage = DibFromRaster(m_bmpResult, m_nImageHeight);
    if (!hImage) {
        CMessageBoxOwner owner(this);
        ShowMessageBox("Not enough memory to make the result the image.", LoadString(AFX_IDS_APP_TITLE),
                       MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The steps that made the new image: the result's, on the image it ran on.
    CHistoryEntry entry;
    if (m_resultRun) {
        // StartCommandRun stored these steps when the run began, so they describe the image the
        // command read.
        entry.steps = m_resultRun->imageSteps;
        if (const CCommandInfo* pCommand = FindCommand(m_resultRun->nCommandId)) {
            entry.steps.push_back(RecipeStepOf(*pCommand, m_resultRun->params));
            entry.strLabel = RunLabel(m_resultRun->nCommandId, m_resultRun->params);
        }
    }
    // Entries above the current level belong to redo steps that the new image replaces: at level 2
    // of 5, entries 0 and 1 stay and the new one becomes entry 2.
    m_history.resize(std::size_t(std::max(0, HistoryLevel())));
    m_doc.ReplaceImage(hImage);
    m_history.push_back(std::move(entry));
    OnUpdate();
    // Noted after OnUpdate, which raises the document serial; noted earlier, ResultIsTheImage
    // would be false at once.
    m_nUsedResultSerial = m_nResultSerial;
    m_nUsedDocumentSerial = m_nDocumentSerial;
    emit DocumentImageReplaced();
    emit HistoryChanged();
}

bool CCorvalaView::ResultIsTheImage() const
{
    // A new result or a change of image, Undo included, raises one of the serials and ends the
    // match.
    return m_nUsedResultSerial == m_nResultSerial && m_nUsedDocumentSerial == m_nDocumentSerial;
}

// Clamped so that the level never counts more entries than m_history holds.
int CCorvalaView::HistoryLevel() const { return std::clamp(m_doc.HistoryLevel(), 0, int(m_history.size())); }

void CCorvalaView::ShowHistoryLevel(int nLevel)
{
    // The worker reads m_doc during a run, so the image must not change under it.
    if (IsCommandRunning())
        return;
    bool bMoved = false;
    // Undo or Redo returning false ends the walk, so a level out of reach, such as -1 from
    // OnEditUndo at level 0, causes no endless loop.
    while (m_doc.HistoryLevel() > nLevel && m_doc.Undo())
        bMoved = true;
    while (m_doc.HistoryLevel() < nLevel && m_doc.Redo())
        bMoved = true;
    // Without a move OnUpdate is skipped, as it would raise the document serial and make cached
    // panes stale for nothing.
    if (!bMoved)
        return;
    OnUpdate();
    emit DocumentImageReplaced();
    emit HistoryChanged();
}

void CCorvalaView::OnEditUndo()
{
    // The newest step first: a tile chosen since the image last changed.
    if (CanUndoResultChoice() && !IsCommandRunning())
        StepResultChoice(m_resultUndo, m_resultRedo);
    else
        ShowHistoryLevel(m_doc.HistoryLevel() - 1);
}

void CCorvalaView::OnEditRedo()
{
    // The two stacks go in the opposite order to OnEditUndo. During a run the other branch is
    // taken, and ShowHistoryLevel returns at once.
    if (CanRedoResultChoice() && !IsCommandRunning())
        StepResultChoice(m_resultRedo, m_resultUndo);
    else
        ShowHistoryLevel(m_doc.HistoryLevel() + 1);
}
