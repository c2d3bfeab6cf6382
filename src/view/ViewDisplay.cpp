// The view on screen: layout at the current zoom, painting only what is exposed, zoom and scroll,
// and the pixel readout under the mouse.
#include "dib/CorvalaDoc.h"
#include "dib/Dib.h"
#include "res/ResourceImages.h"
#include "segmentation/RegionDlg.h"
#include "view/CorvalaView.h"
#include "view/PaneRender.h"
#include "view/PixelReadout.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

namespace {
QScrollArea* ScrollAreaOf(const QWidget* pView)
{
    for (QWidget* p = pView->parentWidget(); p; p = p->parentWidget())
        if (auto* pArea = qobject_cast<QScrollArea*>(p))
            return pArea;
    return nullptr;
}

int ToDevice(int nLogical, double dRatio) { return int(std::floor(nLogical * dRatio + 1e-9)); }
int ToLogical(int nDevice, double dRatio) { return int(std::ceil(nDevice / dRatio - 1e-9)); }
} // namespace

// Layout -----------------------------------------------------------------------------------------

double CCorvalaView::DeviceRatio() const { return devicePixelRatioF(); }

int CCorvalaView::VisibleWidth() const
{
    const QScrollArea* pArea = ScrollAreaOf(this);
    if (!pArea)
        return width();
    // The width the viewport will have, whatever scroll bars it shows now: all of it when the picture
    // then fits its height, less a vertical scroll bar otherwise. Taking the current width instead
    // would keep a layout that a scroll bar of the previous zoom forced.
    const QSize room = pArea->maximumViewportSize();
    const double dRatio = DeviceRatio();
    const CViewLayout wide = LayoutPanes(Content(), m_zoom, ToDevice(room.width(), dRatio));
    if (ToLogical(wide.nContentHeight, dRatio) <= room.height())
        return room.width();
    return std::max(0, room.width() - pArea->verticalScrollBar()->sizeHint().width());
}

QSize CCorvalaView::ViewportSize() const
{
    // Fitting shows everything, so the scroll bars will go: the room without them counts.
    const QScrollArea* pArea = ScrollAreaOf(this);
    return pArea ? pArea->maximumViewportSize() : size();
}

CViewContent CCorvalaView::Content() const
{
    CViewContent content{m_nImageWidth, m_nImageHeight, 0, m_bResultOver};
    if (!m_bmpResult.IsEmpty())
        content.nResultRows = std::min(m_nImageHeight + m_nExtraHeight, m_bmpResult.Height());
    return content;
}

CViewLayout CCorvalaView::Layout() const
{
    return LayoutPanes(Content(), m_zoom, ToDevice(VisibleWidth(), DeviceRatio()));
}

QPoint CCorvalaView::ResultOrigin() const
{
    const CViewLayout layout = Layout();
    const double dRatio = DeviceRatio();
    return {ToLogical(layout.result.x, dRatio), ToLogical(layout.result.y, dRatio)};
}

QSize CCorvalaView::ContentSize() const
{
    const CViewLayout layout = Layout();
    return {ToLogical(layout.nContentWidth, DeviceRatio()), ToLogical(layout.nContentHeight, DeviceRatio())};
}

QSize CCorvalaView::sizeHint() const { return ContentSize(); }

void CCorvalaView::UpdateLayout()
{
    if (m_eZoomMode != EZoomMode::Fixed) {
        const QSize room = ViewportSize();
        m_zoom = FitZoom(Content(), ToDevice(room.width(), DeviceRatio()), ToDevice(room.height(), DeviceRatio()));
        if (m_eZoomMode == EZoomMode::Shrink && kZoomActual < m_zoom)
            m_zoom = kZoomActual;
    }
    // In the frame the picture scrolls when it is larger than the window.
    const QSize content = ContentSize();
    if (ScrollAreaOf(this) && minimumSize() != content) {
        setMinimumSize(content);
        updateGeometry();
    }
    update();
    ShowZoom();
}

void CCorvalaView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    // The placement follows the width; a fitted zoom follows the window.
    UpdateLayout();
}

void CCorvalaView::ShowZoom()
{
    emit ZoomTextChanged(QString::fromStdString(ZoomText(m_zoom)));
}

// Painting ---------------------------------------------------------------------------------------

void CCorvalaView::DrawPane(QPainter& dc, const QRect& exposed, const CPaneRect& pane, const CRaster& raster,
                            int nRows, CZoom zoom, double dRatio, CPaneCache* pCache, int nSerial) const
{
    if (raster.IsEmpty() || pane.cx <= 0 || pane.cy <= 0)
        return;
    // Averaging reads every image pixel a pane covers; a pane that fits the window is kept once made,
    // so that repaints during and after a command only copy it.
    const QSize room = ViewportSize() * dRatio;
    if (pCache && zoom < kZoomActual && std::int64_t(pane.cx) * pane.cy <= std::int64_t(room.width()) * room.height()) {
        CPaneCache& cache = *pCache;
        if (cache.pPixels != raster.data() || cache.nSerial != nSerial || !(cache.zoom == zoom) || cache.nRows != nRows || cache.cx != pane.cx ||
            cache.cy != pane.cy) {
            cache.image = QImage(pane.cx, pane.cy, QImage::Format_RGB32);
            if (cache.image.isNull())
                return;
            RenderPane(raster, nRows, zoom, 0, 0, pane.cx, pane.cy, reinterpret_cast<std::uint32_t*>(cache.image.bits()),
                       cache.image.bytesPerLine() / 4);
            cache.image.setDevicePixelRatio(dRatio);
            cache = {cache.image, raster.data(), nSerial, zoom, nRows, pane.cx, pane.cy};
        }
        dc.drawImage(QPointF(pane.x / dRatio, pane.y / dRatio), cache.image);
        return;
    }
    const int x0 = std::max(pane.x, int(std::floor(exposed.left() * dRatio)));
    const int y0 = std::max(pane.y, int(std::floor(exposed.top() * dRatio)));
    const int x1 = std::min(pane.x + pane.cx, int(std::ceil((exposed.right() + 1) * dRatio)));
    const int y1 = std::min(pane.y + pane.cy, int(std::ceil((exposed.bottom() + 1) * dRatio)));
    if (x1 <= x0 || y1 <= y0)
        return;
    QImage block(x1 - x0, y1 - y0, QImage::Format_RGB32);
    if (block.isNull())
        return;
    RenderPane(raster, nRows, zoom, x0 - pane.x, y0 - pane.y, block.width(), block.height(),
               reinterpret_cast<std::uint32_t*>(block.bits()), block.bytesPerLine() / 4);
    block.setDevicePixelRatio(dRatio);
    dc.drawImage(QPointF(x0 / dRatio, y0 / dRatio), block);
}

void CCorvalaView::OnDraw(QPainter& dc, const QRect& exposed) const
{
    dc.fillRect(exposed, Qt::white);
    const CViewLayout layout = Layout();
    const double dRatio = DeviceRatio();
    DrawPane(dc, exposed, layout.image, *m_pDocument, m_nImageHeight, m_zoom, dRatio, &m_imageCache,
             m_nDocumentSerial);
    if (layout.ePlacement != EPlacement::ImageOnly)
        DrawPane(dc, exposed, layout.result, m_bmpResult, Content().nResultRows, m_zoom, dRatio, &m_resultCache,
                 m_nResultSerial);
}

void CCorvalaView::paintEvent(QPaintEvent* pEvent)
{
    {
        QPainter painter(this);
        OnDraw(painter, pEvent->rect());
    }
    emit Painted(m_nResultSerial);
}

// Document and result ----------------------------------------------------------------------------

void CCorvalaView::DocumentImageChanged()
{
    ++m_nDocumentSerial;
    GetImageSize(m_nImageWidth, m_nImageHeight);
    // A run still reading the old picture keeps it alive.
    m_pDocument.reset();
    m_bDocumentIsSource = false;
    auto pPicture = std::make_shared<CRaster>();
    if (m_nImageWidth > 0 && pPicture->Create(m_nImageWidth, m_nImageHeight)) {
        pPicture->FillSolidRect(0, 0, m_nImageWidth, m_nImageHeight, RGB(255, 255, 255));
        const RECT rc{0, 0, m_nImageWidth, m_nImageHeight};
        // A paint that succeeds sets every pixel (an RLE picture's undefined ones to black, as on a
        // fresh raster), so the white underneath shows only where it failed.
        m_bDocumentIsSource = DibPaint(*pPicture, rc, m_doc.GetImageHandle(), rc, m_doc.GetImagePalette());
    }
    m_pDocument = std::move(pPicture);
    PrepareSpare();
    m_hCursor = m_nImageWidth > 0 ? QCursor(Qt::CrossCursor) : NoImageCursor();
    setCursor(m_hCursor);
}

void CCorvalaView::PrepareSpare()
{
    if (m_pMaking)
        m_bmpSpare = std::exchange(m_pMaking, nullptr)->Take();
    const int w = m_nImageWidth, h = m_nImageHeight;
    if (m_bmpSpare.Width() == w && m_bmpSpare.Height() == h)
        return;
    m_bmpSpare.Destroy();
    if (w <= 0)
        return;
    // A fresh raster costs a page fault per 4 KiB, tens of milliseconds at 12 megapixels: spent while
    // the user looks at the new picture rather than after the key press. Create refuses what the
    // memory budget does not allow; the command then makes its own.
    auto pMaking = std::make_unique<CRasterMaking>();
    CRaster& raster = pMaking->raster;
    try {
        pMaking->thread = std::thread([&raster, w, h] { raster.Create(w, h); });
    } catch (const std::system_error&) {
        return;
    }
    m_pMaking = std::move(pMaking);
}

void CCorvalaView::OnUpdate()
{
    DocumentImageChanged();
    UpdateLayout();
}

void CCorvalaView::OnInitialUpdate()
{
    m_bmpResult.Destroy();
    m_bmpSpare.Destroy();
    ++m_nResultSerial;
    m_strResultLabel.clear();
    m_resultRun.reset();
    m_history.clear();
    m_pendingSteps.clear();
    m_strRecipeInput = m_doc.GetPathName();
    m_lastClicked.reset();
    RememberClickedPixel(std::nullopt);
    emit ResultLabelChanged({});
    DocumentImageChanged();
    // Until the user zooms, the picture shows at 100 % or smaller, so that image and result stay whole.
    m_eZoomMode = EZoomMode::Shrink;
    UpdateLayout();
    emit HistoryChanged();
}

void CCorvalaView::ResultChanged(const std::string& strLabel)
{
    ++m_nResultSerial;
    m_strResultLabel = m_bmpResult.IsEmpty() ? std::string() : strLabel;
    emit ResultLabelChanged(QString::fromStdString(m_strResultLabel));
    UpdateLayout();
}

// Zoom -------------------------------------------------------------------------------------------

void CCorvalaView::ZoomAbout(CZoom zoom, QPointF anchor)
{
    const double dRatio = DeviceRatio();
    const CViewLayout before = Layout();
    const double dx = anchor.x() * dRatio, dy = anchor.y() * dRatio;
    const bool bOnResult = before.ePlacement != EPlacement::ImageOnly &&
                           before.result.Contains(std::int64_t(dx), std::int64_t(dy));
    const CPaneRect& pane = bOnResult ? before.result : before.image;
    // The anchor in image pixels, fractions kept, on the pane it lies on.
    const double fx = (dx - pane.x) * double(m_zoom.nDen) / double(m_zoom.nNum);
    const double fy = (dy - pane.y) * double(m_zoom.nDen) / double(m_zoom.nNum);
    const QPointF inViewport = anchor + QPointF(pos());

    m_zoom = zoom;
    m_eZoomMode = EZoomMode::Fixed;
    UpdateLayout();
    QScrollArea* pArea = ScrollAreaOf(this);
    if (!pArea)
        return;
    // Take the new size now, so that the scroll bars have their new ranges.
    resize(minimumSize().expandedTo(pArea->viewport()->size()));
    const CViewLayout after = Layout();
    const CPaneRect& moved = bOnResult ? after.result : after.image;
    const double nx = (moved.x + fx * double(zoom.nNum) / double(zoom.nDen)) / dRatio;
    const double ny = (moved.y + fy * double(zoom.nNum) / double(zoom.nDen)) / dRatio;
    pArea->horizontalScrollBar()->setValue(int(std::lround(nx - inViewport.x())));
    pArea->verticalScrollBar()->setValue(int(std::lround(ny - inViewport.y())));
}

namespace {
// The middle of what the view shows, in its own coordinates.
QPointF VisibleCentre(const QWidget& view)
{
    const QRect visible = view.visibleRegion().boundingRect();
    return visible.isEmpty() ? QPointF(view.rect().center()) : QPointF(visible.center());
}
} // namespace

void CCorvalaView::OnZoomIn() { ZoomAbout(ZoomIn(m_zoom), VisibleCentre(*this)); }
void CCorvalaView::OnZoomOut() { ZoomAbout(ZoomOut(m_zoom), VisibleCentre(*this)); }
void CCorvalaView::OnActualSize() { ZoomAbout(kZoomActual, VisibleCentre(*this)); }

void CCorvalaView::OnFitToWindow()
{
    m_eZoomMode = EZoomMode::Fit;
    UpdateLayout();
}

void CCorvalaView::OnResultOverImage()
{
    m_bResultOver = !m_bResultOver;
    UpdateLayout();
}

void CCorvalaView::wheelEvent(QWheelEvent* pEvent)
{
    if (!(pEvent->modifiers() & Qt::ControlModifier) || m_nImageWidth <= 0) {
        pEvent->ignore(); // the scroll area scrolls
        return;
    }
    // A wheel notch is 120; touchpads send it in small parts, which add up to one step.
    constexpr int kNotch = 120;
    m_nWheelDelta += pEvent->angleDelta().y();
    while (m_nWheelDelta >= kNotch || m_nWheelDelta <= -kNotch) {
        const bool bIn = m_nWheelDelta > 0;
        m_nWheelDelta += bIn ? -kNotch : kNotch;
        ZoomAbout(bIn ? ZoomIn(m_zoom) : ZoomOut(m_zoom), pEvent->position());
    }
    pEvent->accept();
}

// Mouse ------------------------------------------------------------------------------------------

std::string CCorvalaView::ReadoutAt(QPointF point) const
{
    const CViewContent content = Content();
    const double dRatio = DeviceRatio();
    const auto pixel =
        PixelAt(Layout(), content, m_zoom, DevicePixel(point.x(), dRatio), DevicePixel(point.y(), dRatio));
    if (!pixel)
        return {};
    std::optional<COLORREF> image, result;
    if (pixel->y < m_nImageHeight)
        image = m_pDocument->GetPixel(pixel->x, pixel->y);
    if (pixel->y < content.nResultRows)
        result = m_bmpResult.GetPixel(pixel->x, pixel->y);
    return FormatPixelReadout(pixel->x, pixel->y, image, result);
}

void CCorvalaView::mouseMoveEvent(QMouseEvent* pEvent)
{
    const std::string text = ReadoutAt(pEvent->position());
    if (text.empty())
        return;
    emit StatusText(text);
    QWidget::mouseMoveEvent(pEvent);
}

void CCorvalaView::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::RightButton) {
        OnEditCopy();
    } else if (pEvent->button() == Qt::LeftButton) {
        const double dRatio = DeviceRatio();
        const auto pixel = PixelAt(Layout(), Content(), m_zoom, DevicePixel(pEvent->position().x(), dRatio),
                                   DevicePixel(pEvent->position().y(), dRatio));
        if (pixel && pixel->y < m_nImageHeight) {
            m_lastClicked = QPoint(pixel->x, pixel->y);
            RememberClickedPixel(m_lastClicked);
        }
    }
    QWidget::mousePressEvent(pEvent);
}
