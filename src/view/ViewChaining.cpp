// The view's own commands beyond the image commands: zoom and placement, and chaining (the result
// becomes the image; Undo and Redo walk the document's history).
#include "dib/CorvalaDoc.h"
#include "dib/Myfile.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtMessageBox.h"
#include "res/StringTable.h"
#include "view/CorvalaView.h"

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

    m_checkRules[ID_VIEW_RESULT_OVER_IMAGE] = [this] { return m_bResultOver; };
    m_checkRules[ID_VIEW_FIT_TO_WINDOW] = [this] { return m_eZoomMode == EZoomMode::Fit; };

    m_enableRules[ID_VIEW_ZOOM_IN] = [this] { return m_nImageWidth > 0 && m_zoom < kZoomMax; };
    m_enableRules[ID_VIEW_ZOOM_OUT] = [this] { return m_nImageWidth > 0 && kZoomMin < m_zoom; };
    m_enableRules[ID_VIEW_ACTUAL_SIZE] = [this] { return m_nImageWidth > 0; };
    m_enableRules[ID_VIEW_FIT_TO_WINDOW] = [this] { return m_nImageWidth > 0; };
    m_enableRules[ID_EDIT_USE_RESULT] = [this] { return m_nImageWidth > 0 && !m_bmpResult.IsEmpty(); };
    m_enableRules[ID_EDIT_UNDO] = [this] { return m_doc.CanUndo(); };
    m_enableRules[ID_EDIT_REDO] = [this] { return m_doc.CanRedo(); };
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
    m_doc.ReplaceImage(hImage);
    OnUpdate();
    emit DocumentImageReplaced();
}

void CCorvalaView::OnEditUndo()
{
    if (!m_doc.Undo())
        return;
    OnUpdate();
    emit DocumentImageReplaced();
}

void CCorvalaView::OnEditRedo()
{
    if (!m_doc.Redo())
        return;
    OnUpdate();
    emit DocumentImageReplaced();
}
