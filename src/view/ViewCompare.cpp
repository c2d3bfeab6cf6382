// Comparing the image with the result: Side by Side, Toggle, Difference and Split, the corner hint
// when the result is out of sight, the readout leaving the panes, and View > Zoom to....
#include "platform/qt/ModalRun.h"
#include "res/Resource.h"
#include "view/CorvalaView.h"

#include <QInputDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace {
// Compares the image with the result in one of four modes kept in m_compare. SetCompareMode
// switches between them, and DrawComparePane paints a single pane in the image's place for every
// mode but Side by Side, which it declines. The difference picture is cached and tied to the
// result and document serials. The Split divider is stored as an image column, so it stays on the
// same picture content when the zoom changes. Layout rectangles are in device pixels and Qt's
// coordinates in logical ones, so the methods convert with the device ratio.
QScrollArea* EnclosingScrollArea(const QWidget* pView)
{
    // A scroll area's widget is a child of its viewport, so the area is found further up than the
    // direct parent.
    for (QWidget* p = pView->parentWidget(); p; p = p->parentWidget())
        if (auto* pArea = qobject_cast<QScrollArea*>(p))
            return pArea;
    return nullptr;
}

constexpr int kSplitGrip = 4; // logical pixels either side of the divider that pick it up
} // namespace

void CCorvalaView::BuildCompareCommands()
{
    const std::pair<int, ECompareMode> modes[] = {{ID_VIEW_COMPARE_SIDE_BY_SIDE, ECompareMode::SideBySide},
                                                  {ID_VIEW_COMPARE_TOGGLE, ECompareMode::Toggle},
                                                  {ID_VIEW_COMPARE_DIFFERENCE, ECompareMode::Difference},
                                                  {ID_VIEW_COMPARE_SPLIT, ECompareMode::Split}};
    for (const auto& [nId, eMode] : modes) {
        // The mode is copied into each lambda, because the local array is gone by the time a
        // command runs.
        m_commandMap[nId] = [this, eMode] { SetCompareMode(eMode); };
        m_checkRules[nId] = [this, eMode] { return m_compare.eMode == eMode; };
        m_enableRules[nId] = [this] { return m_nImageWidth > 0; };
    }
    m_commandMap[ID_VIEW_ZOOM_TO] = [this] { OnZoomTo(); };
    m_enableRules[ID_VIEW_ZOOM_TO] = [this] { return m_nImageWidth > 0; };
}

void CCorvalaView::SetCompareMode(ECompareMode eMode)
{
    // Centred only on entering Split (column 320 of a 640 wide image); choosing Split again keeps
    // the divider where it was dragged.
    if (eMode == ECompareMode::Split && m_compare.eMode != ECompareMode::Split)
        m_compare.nSplitX = m_nImageWidth / 2;
    // Entering Toggle starts with the result, so one press of Space from another mode already
    // shows it.
    if (eMode == ECompareMode::Toggle && m_compare.eMode != ECompareMode::Toggle)
        m_compare.bToggleShowsResult = true;
    m_compare.eMode = eMode;
    // DragSplit goes by this flag alone, so a drag left over from Split would go on moving the
    // divider in another mode.
    m_bDraggingSplit = false;
    UpdateLayout();
    if (eMode == ECompareMode::Difference && !m_bmpResult.IsEmpty()) {
        // Made now rather than at the first paint, so that the scale shows at once.
        emit StatusText(DifferenceScaleText(CurrentDifference().nLargest));
    }
}

const CDifferencePicture& CCorvalaView::CurrentDifference() const
{
    // Made again only when the image or the result changed.
    if (m_nDifferenceResultSerial != m_nResultSerial || m_nDifferenceDocumentSerial != m_nDocumentSerial) {
        // Only rows that both pictures have are compared: a 480 row image with a 500 row result
        // gives 480.
        if (!MakeDifference(*m_pDocument, m_bmpResult, std::min(m_nImageHeight, Content().nResultRows), m_difference))
            m_difference = {};
        // Noted after a failure too, so that a difference that could not be made is not tried
        // again at each paint.
        m_nDifferenceResultSerial = m_nResultSerial;
        m_nDifferenceDocumentSerial = m_nDocumentSerial;
    }
    return m_difference;
}

void CCorvalaView::FlipToggle()
{
    if (m_compare.eMode != ECompareMode::Toggle) {
        SetCompareMode(ECompareMode::Toggle);
        return;
    }
    // The layout does not depend on which picture shows, so a repaint is enough.
    m_compare.bToggleShowsResult = !m_compare.bToggleShowsResult;
    update();
}

void CCorvalaView::SetSplitColumn(int nSplitX)
{
    m_compare.nSplitX = ClampSplit(nSplitX, m_nImageWidth);
    update();
}

// Returns false with nothing drawn in Side by Side, and true once the single pane has been
// handled.
bool CCorvalaView::DrawComparePane(QPainter& dc, const QRect& exposed, const CViewLayout& layout, double dRatio) const
{
    if (m_compare.eMode == ECompareMode::SideBySide)
        return false;
    const bool bHasResult = !m_bmpResult.IsEmpty();
    // The one pane is the image's: a result with extra rows (prototyping) shows its top h rows there.
    const int nResultRows = std::min(m_nImageHeight, Content().nResultRows);
    auto draw = [&](EPaneSource eSource, const QRect& part) {
        if (part.isEmpty())
            return;
        switch (eSource) {
        case EPaneSource::Image:
            DrawPane(dc, part, layout.image, *m_pDocument, m_nImageHeight, m_zoom, dRatio, &m_imageCache,
                     m_nDocumentSerial);
            break;
        case EPaneSource::Result:
            DrawPane(dc, part, layout.image, m_bmpResult, nResultRows, m_zoom, dRatio, &m_resultCache, m_nResultSerial);
            break;
        case EPaneSource::Difference:
            // Must come first: it brings the picture, its height and the serials passed below up
            // to date.
            CurrentDifference();
            // The cache takes one serial, so both are packed into it: result 2 and document 3 give
            // 131075.
            DrawPane(dc, part, layout.image, m_difference.picture, m_difference.picture.Height(), m_zoom, dRatio,
                     &m_differenceCache, m_nDifferenceResultSerial * 65536 + m_nDifferenceDocumentSerial);
            break;
        }
    };
    if (m_compare.eMode != ECompareMode::Split || !bHasResult) {
        draw(PaneSourceAt(m_compare, 0, bHasResult), exposed);
        return true;
    }
    // Split: the image left of the divider, the result right of it, both in the same place.
    const int nDivider = int(std::floor(SplitDeviceX(layout.image, m_compare.nSplitX, m_zoom) / dRatio));
    // QRect's corners are inclusive: with the divider at 150 the left part ends at 149 and the
    // right part starts at 150.
    const QRect left =
        exposed.intersected(QRect(QPoint(exposed.left(), exposed.top()), QPoint(nDivider - 1, exposed.bottom())));
    const QRect right = exposed.intersected(QRect(QPoint(nDivider, exposed.top()), exposed.bottomRight()));
    dc.save();
    // DrawPane may copy its whole cached picture whatever part it is given, so without the clip
    // the result would cover the image's side too.
    dc.setClipRect(left);
    draw(EPaneSource::Image, left);
    dc.setClipRect(right);
    draw(EPaneSource::Result, right);
    dc.restore();
    // Drawn after restore, since the line straddles both clips: for a divider at 150 it fills
    // columns 149 and 150.
    const int nBottom = int(std::ceil(layout.image.cy / dRatio));
    dc.fillRect(QRect(nDivider - 1, 0, 2, nBottom), QColor(255, 200, 0));
    return true;
}

// An empty string means no hint. Otherwise ResultHint decides, given the result pane and the
// visible part, both in device pixels.
std::string CCorvalaView::ResultHintText() const
{
    if (m_compare.eMode != ECompareMode::SideBySide || m_bmpResult.IsEmpty())
        return {};
    const QRect visible = visibleRegion().boundingRect();
    if (visible.isEmpty())
        return {};
    const double dRatio = DeviceRatio();
    // The origin is rounded down and the size up: at ratio 1.5, x 101 becomes 151 and width 333
    // becomes 500.
    const CPaneRect shown{int(std::floor(visible.x() * dRatio)), int(std::floor(visible.y() * dRatio)),
                          int(std::ceil(visible.width() * dRatio)), int(std::ceil(visible.height() * dRatio))};
    const CViewLayout layout = Layout();
    if (layout.ePlacement == EPlacement::ImageOnly || layout.ePlacement == EPlacement::Over)
        return {};
    return ResultHint(layout.result, shown);
}

void CCorvalaView::DrawResultHint(QPainter& dc) const
{
    const std::string strHint = ResultHintText();
    if (strHint.empty())
        return;
    const QString text = QString::fromStdString(strHint);
    const QRect visible = visibleRegion().boundingRect();
    const QFontMetrics metrics = dc.fontMetrics();
    // Placed by the visible part, not the widget, so it stays in the window's corner. With text
    // 100 wide and a right edge of 799, the box runs from 683 to 792.
    const QRect box(visible.right() - metrics.horizontalAdvance(text) - 16, visible.top() + 6,
                    metrics.horizontalAdvance(text) + 10, metrics.height() + 6);
    dc.fillRect(box, QColor(255, 255, 225, 230));
    dc.setPen(QColor(80, 80, 80));
    // A one pixel pen draws the right and bottom edges just outside the rectangle, hence one less
    // each way.
    dc.drawRect(box.adjusted(0, 0, -1, -1));
    dc.setPen(Qt::black);
    dc.drawText(box, Qt::AlignCenter, text);
}

void CCorvalaView::FollowScrolling()
{
    if (m_bFollowsScrolling)
        return;
    // Without a scroll area the flag stays unset, so a later call can still connect; once set, it
    // prevents double connections.
    QScrollArea* pArea = EnclosingScrollArea(this);
    if (!pArea)
        return;
    m_bFollowsScrolling = true;
    // Qt moves the painted pixels when scrolling: the hint would move with them.
    auto repaint = [this] {
        if (m_compare.eMode == ECompareMode::SideBySide && !m_bmpResult.IsEmpty())
            update();
    };
    connect(pArea->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(pArea->verticalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

std::string CCorvalaView::CompareReadoutSuffix() const
{
    if (m_compare.eMode != ECompareMode::Difference || m_bmpResult.IsEmpty())
        return {};
    // Reads the difference as last made; SetCompareMode and painting are what renew it.
    return " ; " + DifferenceScaleText(m_difference.nLargest);
}

void CCorvalaView::ClearReadout()
{
    if (!m_bReadoutShown)
        return;
    // Cleared even during a run, so that the idle text is not sent later for a readout long gone.
    m_bReadoutShown = false;
    // A running command's stage text stays.
    if (!IsCommandRunning())
        emit MessagePrompt(AFX_IDS_IDLEMESSAGE);
}

void CCorvalaView::leaveEvent(QEvent* pEvent)
{
    ClearReadout();
    QWidget::leaveEvent(pEvent);
}

bool CCorvalaView::StartSplitDrag(QPointF point)
{
    if (m_compare.eMode != ECompareMode::Split || m_bmpResult.IsEmpty())
        return false;
    const double dRatio = DeviceRatio();
    const double dDivider = SplitDeviceX(Layout().image, m_compare.nSplitX, m_zoom) / dRatio;
    // The grip is in logical pixels at any zoom: a divider at 150 is picked up from 146 to 154.
    if (std::abs(point.x() - dDivider) > kSplitGrip)
        return false;
    m_bDraggingSplit = true;
    return true;
}

// Returns true only while a drag moves the divider; otherwise it just sets the cursor that shows
// where the divider can be gripped.
bool CCorvalaView::DragSplit(QPointF point)
{
    const bool bSplit = m_compare.eMode == ECompareMode::Split && !m_bmpResult.IsEmpty();
    if (bSplit && !m_bDraggingSplit) {
        const double dDivider = SplitDeviceX(Layout().image, m_compare.nSplitX, m_zoom) / DeviceRatio();
        setCursor(std::abs(point.x() - dDivider) <= kSplitGrip ? QCursor(Qt::SplitHCursor) : m_hCursor);
    }
    if (!m_bDraggingSplit)
        return false;
    const std::int64_t nDevice = DevicePixel(point.x(), DeviceRatio()) - Layout().image.x;
    // Points at or left of the pane's edge give column 0, and SetSplitColumn clamps those beyond
    // the right side.
    SetSplitColumn(nDevice <= 0 ? 0 : ImageCoordinate(nDevice, m_zoom));
    return true;
}

void CCorvalaView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // Releasing any button ends the drag, while only the left one ends a selection.
    m_bDraggingSplit = false;
    if (pEvent->button() == Qt::LeftButton)
        EndSelection();
    QWidget::mouseReleaseEvent(pEvent);
}

void CCorvalaView::keyPressEvent(QKeyEvent* pEvent)
{
    // Space is in no accelerator table: it flips Toggle, entering it first.
    if (pEvent->key() == Qt::Key_Space && pEvent->modifiers() == Qt::NoModifier && m_nImageWidth > 0) {
        FlipToggle();
        pEvent->accept();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

void CCorvalaView::OnZoomTo()
{
    if (m_nImageWidth <= 0)
        return;
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Zoom to"));
    dialog.setLabelText(tr("Zoom in percent (6.3 to 3200):"));
    dialog.setTextValue(QString::fromStdString(ZoomText(m_zoom)));
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    const auto zoom = ParseZoomPercent(dialog.textValue().toStdString());
    // Text that does not parse leaves zoom and scroll position as they were.
    if (!zoom) {
        emit StatusText("Zoom to: a percentage between 6.25 and 3200 is needed, not \"" +
                        dialog.textValue().toStdString() + "\"");
        return;
    }
    // With nothing visible the widget's own centre is the anchor. ZoomAbout also fixes the zoom,
    // so a later resize does not refit it.
    const QRect visible = visibleRegion().boundingRect();
    ZoomAbout(*zoom, visible.isEmpty() ? QPointF(rect().center()) : QPointF(visible.center()));
}
