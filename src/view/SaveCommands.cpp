// File > Save Result As and Save Image As: the picture in the format its name, or the dialog's
// filter, picks; every format goes through the same atomic writer as Ctrl+S.
#include "view/CorvalaView.h"

#include "dib/CorvalaDoc.h"
#include "io/ImageEncode.h"
#include "platform/MessageBox.h"
#include "platform/qt/ModalRun.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/UserSettings.h"
#include "res/StringTable.h"
#include "command/ProcessingFrame.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
// nType carries just the icon, since MB_OK is added here.
void ShowSaveMessage(QWidget* pOwner, const std::string& strText, unsigned nType)
{
    CMessageBoxOwner owner(pOwner);
    ShowMessageBox(strText, LoadString(AFX_IDS_APP_TITLE), MB_OK | nType);
}
} // namespace

void CCorvalaView::OnFileSaveResultAs()
{
    if (m_bmpResult.IsEmpty()) {
        ShowSaveMessage(this, "There is no result to save. Run a command first.", MB_ICONINFORMATION);
        return;
    }
    // A result raster may have more rows than the picture in it, and the smaller count keeps the
    // save inside both. With 500 raster rows, an image height of 300 and 20 extra rows, 320 rows
    // are written.
    SavePictureAs(m_bmpResult, std::min(m_bmpResult.Height(), m_nImageHeight + m_nExtraHeight), tr("Save Result As"),
                  SuggestedResultName());
}

bool CCorvalaView::SaveImageAs()
{
    int w = 0, h = 0;
    GetImageSize(w, h);
    // The check has already warned the user when it returns nonzero, so leaving quietly here
    // avoids a second message.
    if (CheckImageLoaded(w))
        return false;
    CRaster picture;
    // The document is painted unscaled into a raster of its own, so the view's zoom has no effect
    // on the saved picture.
    if (!PaintDocument(m_doc, picture)) {
        ShowSaveMessage(this, "Not enough memory to save the picture.", MB_ICONEXCLAMATION);
        return false;
    }
    const std::string strPath = SavePictureAs(picture, -1, tr("Save Image As"), SuggestedImageName());
    // An empty path stands for a cancelled dialog, an unknown format or a failed write. In each
    // case the document must keep its old path and state.
    if (strPath.empty())
        return false;
    // The document is now that file; its recipe still starts from the file it was opened from.
    m_doc.MarkSavedAs(strPath);
    // Sent after MarkSavedAs, so a listener that reads the document finds the new path.
    emit DocumentSaved();
    return true;
}

// Returns the path written, or an empty string when nothing was saved. Failures are reported to
// the user in here, so callers need no message of their own.
std::string CCorvalaView::SavePictureAs(const CRaster& picture, int nRows, const QString& strTitle,
                                        const std::string& strSuggested)
{
    std::size_t nFilters = 0;
    const CSaveFilter* pFilters = SaveFilters(nFilters);
    QStringList filters;
    // The list keeps the order of pFilters, because an index found in one is used to look up the
    // format in the other.
    for (std::size_t i = 0; i < nFilters; ++i)
        filters << QString::fromUtf8(pFilters[i].pszFilter);
    QFileDialog dialog(window(), strTitle);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // A name typed without an extension gets the chosen filter's, before the dialog asks about
    // replacing an existing file.
    auto suffixOf = [&](const QString& strFilter) {
        // indexOf gives -1 for a filter text that is not in the list; the first filter then stands
        // in.
        const qsizetype i = filters.indexOf(strFilter);
        return QString::fromUtf8(ImageFormatExtension(pFilters[i < 0 ? 0 : i].eFormat));
    };
    // filterSelected reports later choices by the user, so the suffix for the initially shown
    // filter has to be set by hand.
    dialog.setDefaultSuffix(suffixOf(filters.constFirst()));
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&](const QString& strFilter) { dialog.setDefaultSuffix(suffixOf(strFilter)); });
    const QString opened = m_doc.GetPathName().empty()
                               ? QString()
                               : QFileInfo(QString::fromStdString(m_doc.GetPathName())).absolutePath();
    dialog.setDirectory(LastSaveFolder(opened.isEmpty() ? QDir::currentPath() : opened));
    dialog.selectFile(QString::fromStdString(strSuggested));
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const qsizetype nFilter = std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()));
    const std::string strPath = dialog.selectedFiles().constFirst().toStdString();
    // The format is settled from both the typed name and the chosen filter. From here on the
    // target's path is used rather than the dialog's, for writing, for the notice and for the
    // return value.
    const auto target = ChooseSaveTarget(strPath, pFilters[nFilter].eFormat);
    if (!target) {
        ShowSaveMessage(this, UnknownSaveFormatMessage(strPath), MB_ICONEXCLAMATION);
        return {};
    }
    std::string strError;
    if (!SaveRasterImage(picture, target->strPath, target->eFormat, strError, nRows)) {
        ShowSaveMessage(this, strError, MB_ICONEXCLAMATION);
        return {};
    }
    const QFileInfo saved(QString::fromStdString(target->strPath));
    // Reached after a successful write, so a cancelled or failed save leaves the remembered folder
    // alone.
    RememberSaveFolder(saved.absolutePath());
    emit Notice(tr("Saved %1").arg(saved.fileName()));
    return target->strPath;
}
