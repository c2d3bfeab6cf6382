/*
 * Shows the pictures of a settings sweep as one zoomable contact sheet and exports them. The
 * constructor renders the sheet once and keeps its layout; after that the canvas paints the image
 * scaled by m_dZoom, and mouse positions are divided by the same zoom to find the tile. The canvas
 * forwards moves, clicks and Ctrl+wheel to the window, which holds the state. Index i means the
 * same run in the run list, the results and the layout, so their order must stay the same.
 */
#include "view/SheetWindow.h"

#include "io/ImageEncode.h"
#include "platform/qt/ModalRun.h"
#include "platform/qt/RasterImage.h"
#include "view/SheetGeometry.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// The sheet at the window's zoom; the pointer reads the tile under it.
class CSheetCanvas : public QWidget {
public:
    // Without tracking, Qt sends move events just while a button is held, and the readout would
    // not follow a hovering pointer.
    explicit CSheetCanvas(CSheetWindow& window) : m_window(window) { setMouseTracking(true); }
    void UpdateSize()
    {
        // Rounded up so that a partly covered last column or row is not cut off: 10 pixels at zoom
        // 1.25 need 12.5, so 13.
        const QSize size(int(std::ceil(m_window.m_image.width() * m_window.m_dZoom)),
                         int(std::ceil(m_window.m_image.height() * m_window.m_dZoom)));
        setFixedSize(size);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(224, 224, 224));
        // Below 100 % smooth, above it crisp squares, as the main view shows pictures.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, m_window.m_dZoom < 1.0);
        // The image is drawn at the origin under this scale, which is why dividing a canvas point
        // by m_dZoom gives the sheet pixel.
        painter.scale(m_window.m_dZoom, m_window.m_dZoom);
        painter.drawImage(0, 0, m_window.m_image);
    }
    void mouseMoveEvent(QMouseEvent* pEvent) override { m_window.ShowReadout(pEvent->position()); }
    void mousePressEvent(QMouseEvent* pEvent) override
    {
        if (pEvent->button() == Qt::LeftButton)
            m_window.ClickAt(pEvent->position());
    }
    void wheelEvent(QWheelEvent* pEvent) override
    {
        // An ignored event passes on to the parent, so the plain wheel still scrolls the scroll
        // area.
        if (!(pEvent->modifiers() & Qt::ControlModifier)) {
            pEvent->ignore();
            return;
        }
        // One step of a standard wheel is 120 units, while finer devices send less per event. The
        // remainder stays in m_nWheelDelta for the next event: a delta of 300 zooms two steps and
        // leaves 60.
        constexpr int kNotch = 120;
        m_window.m_nWheelDelta += pEvent->angleDelta().y();
        while (std::abs(m_window.m_nWheelDelta) >= kNotch) {
            const bool bIn = m_window.m_nWheelDelta > 0;
            m_window.m_nWheelDelta += bIn ? -kNotch : kNotch;
            // 1.25 and 0.8 are reciprocals, so one step in and one step out return to the same
            // zoom, unless SetZoom's limits cut in.
            m_window.SetZoom(m_window.m_dZoom * (bIn ? 1.25 : 0.8));
        }
        pEvent->accept();
    }

private:
    CSheetWindow& m_window;
};

// Takes over the runs and results, and expects a picture in results for each run. The body must
// read the members, since the parameters have been moved from.
CSheetWindow::CSheetWindow(CSweepRequest request, std::vector<CSweepRun> runs, CSweepResults results, bool bWholeImage,
                           QWidget* pParent)
    : QWidget(pParent, Qt::Window), m_request(std::move(request)), m_runs(std::move(runs)),
      m_results(std::move(results)), m_bWholeImage(bWholeImage)
{
    // Closing the window deletes it, so it has to be created with new, and a pointer kept
    // elsewhere is invalid after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("SheetWindow");
    const std::string strCommand = m_runs.empty() ? std::string() : m_runs.front().pCommand->pszCliName;
    setWindowTitle(tr("Compare Settings: %1, %2 runs").arg(QString::fromStdString(strCommand)).arg(m_runs.size()));
    std::vector<CSheetTile> tiles;
    // The tiles point into m_results instead of copying the pictures, so m_results must not change
    // until the sheet is rendered.
    for (std::size_t i = 0; i < m_runs.size(); ++i)
        tiles.push_back({&m_results.pictures[i].picture, m_results.pictures[i].nShownRows, m_runs[i].strShort});
    const CSheetOutcome outcome = RenderContactSheet(tiles, kDefaultTileWidth, m_sheet);
    m_layout = outcome.layout;
    // A failed rendering leaves a null image: the window still opens, with an empty canvas and the
    // reason in the status line.
    m_image = outcome.bOk ? RasterToImage(m_sheet) : QImage();

    auto* pLayout = new QVBoxLayout(this);
    auto* pMenuBar = new QMenuBar(this);
    QMenu* pFile = pMenuBar->addMenu(tr("&File"));
    pFile->addAction(tr("&Export Sheet..."), this, &CSheetWindow::OnExportSheet);
    pFile->addAction(tr("&Close"), this, &QWidget::close);
    QMenu* pView = pMenuBar->addMenu(tr("&View"));
    pView->addAction(tr("&Fit"), this, &CSheetWindow::FitToWindow);
    pView->addAction(tr("&Actual Size"), this, [this] { SetZoom(1.0); });
    pLayout->setMenuBar(pMenuBar);

    auto* pButtons = new QHBoxLayout;
    auto* pFit = new QPushButton(tr("Fit"), this);
    auto* pActual = new QPushButton(tr("Actual Size"), this);
    auto* pExport = new QPushButton(tr("Export Sheet..."), this);
    connect(pFit, &QPushButton::clicked, this, &CSheetWindow::FitToWindow);
    connect(pActual, &QPushButton::clicked, this, [this] { SetZoom(1.0); });
    connect(pExport, &QPushButton::clicked, this, &CSheetWindow::OnExportSheet);
    pButtons->addWidget(pFit);
    pButtons->addWidget(pActual);
    pButtons->addWidget(pExport);
    pButtons->addStretch(1);
    pLayout->addLayout(pButtons);

    m_pScrollArea = new QScrollArea(this);
    m_pCanvas = new CSheetCanvas(*this);
    // The scroll area takes ownership of the canvas.
    m_pScrollArea->setWidget(m_pCanvas);
    pLayout->addWidget(m_pScrollArea, 1);
    m_pStatus = new QLabel(this);
    m_pStatus->setText(outcome.bOk ? tr("Click a tile to make it the result. Ctrl+wheel zooms.")
                                   : QString::fromStdString(outcome.strMessage));
    pLayout->addWidget(m_pStatus);
    // Needs both m_image and m_pCanvas, so it comes after the rendering and the widget setup.
    m_pCanvas->UpdateSize();
    // Wide enough for its buttons and status line however small the tiles are.
    resize(std::clamp(m_image.width() + 40, 520, 1200), std::clamp(m_image.height() + 120, 360, 900));
}

CSheetWindow::~CSheetWindow() = default;

QWidget* CSheetWindow::Canvas() const { return m_pCanvas; }

QString CSheetWindow::StatusText() const { return m_pStatus->text(); }

void CSheetWindow::SetZoom(double dZoom)
{
    // Menu, buttons, wheel and Fit all change the zoom through here, so these limits hold for each
    // of them and the divisions by m_dZoom cannot meet a zero.
    m_dZoom = std::clamp(dZoom, 1.0 / 16, 32.0);
    m_pCanvas->UpdateSize();
}

void CSheetWindow::FitToWindow()
{
    if (m_image.isNull())
        return;
    // This is the viewport size as if no scroll bars were shown, so the result does not depend on
    // whether they are visible now. The smaller ratio makes both sides fit: an 800 x 600 sheet in
    // a 400 x 450 room gets 0.5, not 0.75.
    const QSize room = m_pScrollArea->maximumViewportSize();
    SetZoom(std::min(double(room.width()) / m_image.width(), double(room.height()) / m_image.height()));
}

std::string CSheetWindow::ReadoutAt(QPointF point) const
{
    if (m_results.pictures.empty())
        return {};
    // floor rather than a plain cast, which would turn -0.5 into 0 and count a point left of the
    // sheet as its first column.
    const int sx = int(std::floor(point.x() / m_dZoom)), sy = int(std::floor(point.y() / m_dZoom));
    // The first picture's size serves for every tile, so all pictures of a sweep must share one
    // width and one row count.
    const CSweepResult& first = m_results.pictures.front();
    const auto pixel = TilePixelAt(m_layout, first.picture.Width(), first.nShownRows, sx, sy);
    if (!pixel)
        return {};
    std::string text = m_runs[pixel->nTile].strShort;
    if (pixel->bOnPicture) {
        const COLORREF c = m_results.pictures[pixel->nTile].picture.GetPixel(pixel->x, pixel->y);
        text += ": X=" + std::to_string(pixel->x) + ",Y=" + std::to_string(pixel->y) + " ; " +
                std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
    }
    return text;
}

void CSheetWindow::ShowReadout(QPointF point)
{
    const std::string text = ReadoutAt(point);
    // Between tiles the last readout, or the opening hint, stays in place.
    if (!text.empty())
        m_pStatus->setText(QString::fromStdString(text));
}

void CSheetWindow::ClickAt(QPointF point)
{
    const auto nTile =
        SheetTileAt(m_layout, int(std::floor(point.x() / m_dZoom)), int(std::floor(point.y() / m_dZoom)));
    // A click on the label counts as well as one on the picture, since the whole tile is tested.
    // Without a registered handler a click does nothing.
    if (nTile && m_chosen)
        m_chosen(*nTile);
}

bool CSheetWindow::ExportSheet(const std::string& strPath, std::string& strError) const
{
    if (m_sheet.IsEmpty()) {
        strError = "There is no sheet to export.";
        return false;
    }
    return SaveRasterImage(m_sheet, strPath, EImageFormat::Png, strError);
}

// Stops at the first failed write with the reason in strError; tiles written before it stay in the
// folder.
bool CSheetWindow::ExportTiles(const std::string& strFolder, std::string& strError) const
{
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        const std::string strPath = strFolder + "/" + SweepTileName(m_request, m_runs, i) + ".png";
        if (!SaveRasterImage(m_results.pictures[i].picture, strPath, EImageFormat::Png, strError,
                             m_results.pictures[i].nShownRows))
            return false;
    }
    return true;
}

// The sheet is written before the folder question, so cancelling the second dialog still leaves a
// finished export.
void CSheetWindow::OnExportSheet()
{
    QFileDialog dialog(this, tr("Export Sheet"), m_exportFolder.isEmpty() ? QDir::homePath() : m_exportFolder,
                       tr("PNG images (*.png)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("png");
    dialog.selectFile("sheet.png");
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString strSheet = dialog.selectedFiles().constFirst();
    std::string strError;
    if (!ExportSheet(strSheet.toStdString(), strError)) {
        m_pStatus->setText(QString::fromStdString(strError));
        return;
    }
    // Each tile as its own file too, into a folder the user picks (or none).
    QFileDialog folder(this, tr("Export each tile into a folder (Cancel for the sheet only)"),
                       QFileInfo(strSheet).absolutePath());
    folder.setFileMode(QFileDialog::Directory);
    folder.setOption(QFileDialog::ShowDirsOnly);
    if (RunModal(folder) == QDialog::Accepted && !folder.selectedFiles().isEmpty()) {
        if (!ExportTiles(folder.selectedFiles().constFirst().toStdString(), strError)) {
            m_pStatus->setText(QString::fromStdString(strError));
            return;
        }
        m_pStatus->setText(tr("Exported the sheet and %1 tiles.").arg(m_runs.size()));
        return;
    }
    m_pStatus->setText(tr("Exported the sheet to %1.").arg(strSheet));
}
