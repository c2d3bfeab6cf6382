#include "view/CorvalaView.h"

#include "app/MainFrm.h"
#include "dib/CorvalaDoc.h"
#include "dib/Dib.h"
#include "dib/Myfile.h"
#include "platform/MessageBox.h"
#include "platform/qt/Clipboard.h"
#include "platform/qt/ModalRun.h"
#include "platform/qt/Printing.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/RasterImage.h"
#include "res/ResourceImages.h"
#include "res/StringTable.h"
#include "view/CommandTable.h"
#include "view/ProcessingFrame.h"

#include <QFileDialog>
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
    setMouseTracking(true);
    BuildCommandMap();
    BuildSettingsCommands();
    OnUpdate();
}

CCorvalaView::~CCorvalaView() = default;

void CCorvalaView::BuildCommandMap()
{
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
    return it == m_checkRules.end() ? std::nullopt : std::optional<bool>(it->second());
}

void CCorvalaView::GetImageSize(int& nWidth, int& nHeight) const { ::GetImageSize(m_doc, nWidth, nHeight); }

CMainFrame* CCorvalaView::GetMainFrame() const { return qobject_cast<CMainFrame*>(window()); }

// Drawing --------------------------------------------------------------------------------------

int CCorvalaView::VisibleWidth() const
{
    for (const QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (const auto* pArea = qobject_cast<const QScrollArea*>(p))
            return pArea->viewport()->width();
    return width();
}

QPoint CCorvalaView::ResultOrigin() const
{
    return ResultBesideImage(m_nImageWidth, VisibleWidth()) ? QPoint(m_nImageWidth, 0) : QPoint(0, 0);
}

void CCorvalaView::OnDraw(QPainter& dc, const QSize& client) const
{
    dc.fillRect(QRect(QPoint(0, 0), client), Qt::white);
    const int w = m_nImageWidth, h = m_nImageHeight;
    if (!m_imgDocument.isNull())
        dc.drawImage(QPoint(0, 0), m_imgDocument);
    if (!m_imgResult.isNull())
        dc.drawImage(ResultOrigin(), m_imgResult, QRect(0, 0, w, h + m_nExtraHeight));
}

void CCorvalaView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    OnDraw(painter, size());
}

QSize CCorvalaView::ContentSize() const
{
    const int nRows = m_imgResult.isNull() ? m_nImageHeight : std::max(m_nImageHeight, m_nImageHeight + m_nExtraHeight);
    return {m_nImageWidth, nRows};
}

QSize CCorvalaView::sizeHint() const { return ContentSize(); }

void CCorvalaView::UpdateLayout()
{
    // The image scrolls when it is larger than the window; the result only goes beside it when it fits.
    setMinimumSize(ContentSize());
    updateGeometry();
}

void CCorvalaView::OnUpdate()
{
    GetImageSize(m_nImageWidth, m_nImageHeight);
    m_imgDocument = QImage();
    CRaster picture;
    if (m_nImageWidth > 0 && picture.Create(m_nImageWidth, m_nImageHeight)) {
        picture.FillSolidRect(0, 0, m_nImageWidth, m_nImageHeight, RGB(255, 255, 255));
        const RECT rc{0, 0, m_nImageWidth, m_nImageHeight};
        DibPaint(picture, rc, m_doc.GetImageHandle(), rc, m_doc.GetImagePalette());
        m_imgDocument = RasterToImage(picture);
    }
    m_hCursor = m_nImageWidth > 0 ? QCursor(Qt::CrossCursor) : NoImageCursor();
    setCursor(m_hCursor);
    UpdateLayout();
    update();
}

void CCorvalaView::OnInitialUpdate()
{
    m_bmpResult.Destroy();
    m_imgResult = QImage();
    OnUpdate();
}

void CCorvalaView::ResultChanged()
{
    m_imgResult = RasterToImage(m_bmpResult);
    UpdateLayout();
    update();
}

// Mouse ----------------------------------------------------------------------------------------

void CCorvalaView::mouseMoveEvent(QMouseEvent* pEvent)
{
    int w = 0, h = 0;
    GetImageSize(w, h);
    const QPoint point = pEvent->position().toPoint();
    if (point.x() < 0 || point.y() < 0 || point.x() >= w || point.y() >= h)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "X=%d,Y=%d ; ", point.x(), point.y());
    if (CMainFrame* pFrame = GetMainFrame())
        pFrame->SetStatusPaneText(text);
    QWidget::mouseMoveEvent(pEvent);
}

void CCorvalaView::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::RightButton)
        OnEditCopy();
    QWidget::mousePressEvent(pEvent);
}

// Properties, copy, print, save ----------------------------------------------------------------

void CCorvalaView::OnProperties()
{
    int w = 0, h = 0;
    GetImageSize(w, h);
    if (CheckImageLoaded(w))
        return;
    // BMP keeps the program's own wording; other formats show the name their decoder gave.
    const std::string strType = m_doc.GetFormatName() == kBmpFormatName ? "MS .bmp" : m_doc.GetFormatName();
    char text[160];
    std::snprintf(text, sizeof text, "%d x %d pixels\nType %s\nTotal Pixels=%lld", w, h, strType.c_str(),
                  static_cast<long long>(w) * h);
    CMessageBoxOwner owner(this);
    ShowMessageBox(text, "Image size and type", MB_OK | MB_ICONINFORMATION);
}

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
    if (w <= 0 || !picture.Create(w, h)) {
        PutImageOnClipboard(QImage());
        return;
    }
    picture.BitBlt(0, 0, m_bmpResult);
    picture.FrameRect(0, 0, w, h, RGB(0, 0, 0));
    PutImageOnClipboard(RasterToImage(picture));
}

void CCorvalaView::OnFilePrint()
{
    const QSize content(m_imgResult.isNull() ? m_nImageWidth : ResultOrigin().x() + m_nImageWidth,
                        ContentSize().height());
    const QString name = QFileInfo(QString::fromStdString(m_doc.GetPathName())).fileName();
    PrintDrawing(this, name.isEmpty() ? tr("Untitled") : name, content,
                 [this, content](QPainter& painter) { OnDraw(painter, content); });
}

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
    dialog.setDefaultSuffix("bmp");
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string strPath = dialog.selectedFiles().constFirst().toStdString();
    const int nRows = std::min(m_bmpResult.Height(), m_nImageHeight + m_nExtraHeight);
    std::string strError;
    if (!SaveRasterAsBmp(m_bmpResult, strPath, strError, nRows)) {
        CMessageBoxOwner owner(this);
        ShowMessageBox(strError, strTitle, MB_OK | MB_ICONEXCLAMATION);
    }
}
