/*
 * Sets up the view's command dispatch and carries out the properties, copy, print and save
 * commands. The constructor fills the maps from command id to handler and rule; OnCommand then
 * looks an id up and runs its handler, while the two state queries evaluate the rules afresh at
 * each call. The handlers shown here read the document and m_bmpResult without changing them. Copy
 * and save need a result and tell the user when there is none, whereas printing does with the
 * image alone.
 */
#include "view/CorvalaView.h"

#include "dib/CorvalaDoc.h"
#include "dib/Dib.h"
#include "dib/Myfile.h"
#include "platform/MessageBox.h"
#include "platform/qt/Clipboard.h"
#include "platform/qt/ModalRun.h"
#include "platform/qt/Printing.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/RasterImage.h"
#include "platform/qt/UserSettings.h"
#include "res/ResourceImages.h"
#include "res/StringTable.h"
#include "command/CommandTable.h"
#include "command/ProcessingFrame.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <cstdio>

CCorvalaView::CCorvalaView(CCorvalaDoc& doc, QWidget* pParent) : QWidget(pParent), m_doc(doc)
{
    // The drawing covers every pixel, so nothing is erased first and nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // Without tracking, Qt sends move events only while a button is held, and the pixel readout
    // has to follow a hovering pointer.
    setMouseTracking(true);
    BuildCommandMap();
    BuildViewCommands();
    BuildSettingsCommands();
    OnUpdate();
}

// Destroying m_pMaking joins its thread, so this can wait for a spare raster that is still being
// made.
CCorvalaView::~CCorvalaView() = default;

void CCorvalaView::BuildCommandMap()
{
    // Each handler captures the id by value and not the table row. Assigning through operator[]
    // replaces an entry, so an id set below wins over a table row with the same id.
    for (const CCommandInfo& command : CommandTable())
        m_commandMap[command.nId] = [this, nId = command.nId] { RunCommand(nId); };
    m_commandMap[ID_PROPERTIES] = [this] { OnProperties(); };
    m_commandMap[ID_EDIT_COPY] = [this] { OnEditCopy(); };
    m_commandMap[ID_FILE_PRINT] = [this] { OnFilePrint(); };
    m_commandMap[ID_FILE_PRINT_DIRECT] = [this] { OnFilePrint(); };
    m_commandMap[ID_FILE_SAVE] = [this] { OnFileSave(); };
    m_commandMap[ID_FILE_SAVE_AS] = [this] { OnFileSaveResultAs(); };
    m_commandMap[ID_FILE_SAVE_IMAGE_AS] = [this] { OnFileSaveImageAs(); };
}

// The enable rule is not consulted here; CommandEnableState answers that separately.
bool CCorvalaView::OnCommand(int nId)
{
    const auto it = m_commandMap.find(nId);
    if (it == m_commandMap.end())
        return false;
    it->second();
    return true;
}

bool CCorvalaView::HasCommandHandler(int nId) const { return m_commandMap.count(nId) > 0; }

std::optional<bool> CCorvalaView::CommandCheckState(int nId) const
{
    const auto it = m_checkRules.find(nId);
    // The explicit optional<bool> gives both branches a common type. It also keeps "no rule" apart
    // from a rule that answers false.
    return it == m_checkRules.end() ? std::nullopt : std::optional<bool>(it->second());
}

std::optional<bool> CCorvalaView::CommandEnableState(int nId) const
{
    const auto it = m_enableRules.find(nId);
    return it == m_enableRules.end() ? std::nullopt : std::optional<bool>(it->second());
}

// The leading :: selects the free function; without it the name would resolve to this member and
// the call would not compile.
void CCorvalaView::GetImageSize(int& nWidth, int& nHeight) const { ::GetImageSize(m_doc, nWidth, nHeight); }


// Properties, copy, print, save ----------------------------------------------------------------

void CCorvalaView::OnProperties()
{
    int w = 0, h = 0;
    GetImageSize(w, h);
    if (CheckImageLoaded(w))
        return;
    // BMP keeps the program's own wording; other formats show the name their decoder gave.
    const std::string strType = m_doc.GetFormatName() == kBmpFormatName ? "MS .bmp" : m_doc.GetFormatName();
    // A long format name is cut to fit the buffer, because snprintf stops at its size.
    char text[160];
    // Widening w before the multiplication keeps the pixel count right for large images: 50000 x
    // 50000 is 2500000000, more than a 32-bit int holds.
    std::snprintf(text, sizeof text, "%d x %d pixels\nType %s\nTotal Pixels=%lld", w, h, strType.c_str(),
                  static_cast<long long>(w) * h);
    CMessageBoxOwner owner(this);
    ShowMessageBox(text, "Image size and type", MB_OK | MB_ICONINFORMATION);
}

// Copies an area of the image's own size, so the rows that m_nExtraHeight adds to a result are
// left out, unlike in OnFileSave. The black frame is drawn into a separate raster, which keeps
// m_bmpResult unchanged.
void CCorvalaView::OnEditCopy()
{
    if (m_bmpResult.IsEmpty()) {
        CMessageBoxOwner owner(this);
        ShowMessageBox("There is no result to copy. Run a command first.", LoadString(AFX_IDS_APP_TITLE),
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    int w = 0, h = 0;
    GetImageSize(w, h);
    CRaster picture;
    // With no image size, or when memory for the copy is refused, a null QImage is passed on and
    // no notice is sent.
    if (w <= 0 || !picture.Create(w, h)) {
        PutImageOnClipboard(QImage());
        return;
    }
    picture.BitBlt(0, 0, m_bmpResult);
    picture.FrameRect(0, 0, w, h, RGB(0, 0, 0));
    PutImageOnClipboard(RasterToImage(picture));
    emit Notice(tr("Copied the result (%1 x %2)").arg(w).arg(h));
}

void CCorvalaView::OnFilePrint()
{
    // The page shows the data at 100 %, placed by the rule at that zoom, whatever the screen's zoom.
    const CViewLayout layout = LayoutPanes(Content(), kZoomActual, VisibleWidth());
    // The content size at 100 % is the coordinate space the drawing function below paints in. The
    // visible width still takes part in the placement, so the window can influence whether the
    // result lies beside or below the image.
    const QSize content(layout.nContentWidth, layout.nContentHeight);
    const QString name = QFileInfo(QString::fromStdString(m_doc.GetPathName())).fileName();
    PrintDrawing(this, name.isEmpty() ? tr("Untitled") : name, content, [this, layout, content](QPainter& painter) {
        const QRect all(QPoint(0, 0), content);
        painter.fillRect(all, Qt::white);
        // No pane cache is passed here or for the result, which leaves the renderings cached for
        // the screen out of printing.
        DrawPane(painter, all, layout.image, *m_pDocument, m_nImageHeight, kZoomActual, 1.0);
        if (layout.ePlacement != EPlacement::ImageOnly)
            DrawPane(painter, all, layout.result, m_bmpResult, Content().nResultRows, kZoomActual, 1.0);
    });
}

// Writes the result as BMP only; OnFileSaveResultAs is the command that offers other formats.
// Cancelling the dialog ends it silently, and a failed write shows the reason.
void CCorvalaView::OnFileSave()
{
    const std::string strTitle = LoadString(AFX_IDS_APP_TITLE);
    if (m_bmpResult.IsEmpty()) {
        CMessageBoxOwner owner(this);
        ShowMessageBox("There is no result to save. Run a command first.", strTitle, MB_OK | MB_ICONINFORMATION);
        return;
    }
    QFileDialog dialog(window(), tr("Save Result As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(tr("Bitmap images (*.bmp)"));
    // Completes a name typed without an extension.
    dialog.setDefaultSuffix("bmp");
    // The opened file's folder, or the current directory for a document without a path, is what
    // LastSaveFolder receives as its starting point.
    const QString opened = m_doc.GetPathName().empty()
                               ? QDir::currentPath()
                               : QFileInfo(QString::fromStdString(m_doc.GetPathName())).absolutePath();
    dialog.setDirectory(LastSaveFolder(opened));
    QString suggested = QString::fromStdString(SuggestedResultName());
    // The suggested name ends in .png. The anchored pattern changes that ending alone:
    // "a.png.edge.png" becomes "a.png.edge.bmp".
    suggested.replace(QRegularExpression("\\.png$"), ".bmp");
    dialog.selectFile(suggested);
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string strPath = dialog.selectedFiles().constFirst().toStdString();
    // Limits the file to the rows that belong to the result: an image of 480 rows with 20 extra
    // saves 500 rows of a raster 600 high. The raster's own height caps the count.
    const int nRows = std::min(m_bmpResult.Height(), m_nImageHeight + m_nExtraHeight);
    std::string strError;
    if (!SaveRasterAsBmp(m_bmpResult, strPath, strError, nRows)) {
        CMessageBoxOwner owner(this);
        ShowMessageBox(strError, strTitle, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const QFileInfo saved(QString::fromStdString(strPath));
    // Reached only after a successful write, so a cancelled or failed save does not change the
    // remembered folder.
    RememberSaveFolder(saved.absolutePath());
    emit Notice(tr("Saved %1").arg(saved.fileName()));
}
