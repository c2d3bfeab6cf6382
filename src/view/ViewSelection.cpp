// The rectangular selection: dragged with the left button on either pane in image pixels, shown in
// the status bar, cleared by Esc or a click, and Image > Crop to Selection.
#include "command/Crop.h"
#include "dib/CorvalaDoc.h"
#include "dib/Myfile.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtMessageBox.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "segmentation/RegionDlg.h"
#include "view/CorvalaView.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

void CCorvalaView::BuildSelectionCommands()
{
    m_commandMap[ID_IMAGE_CROP_TO_SELECTION] = [this] { OnCropToSelection(); };
    m_enableRules[ID_IMAGE_CROP_TO_SELECTION] = [this] { return Selection().has_value() && !IsCommandRunning(); };
}

std::optional<CCropRect> CCorvalaView::Selection() const
{
    // Kept in image pixels: after Undo to a smaller image only what is left of it counts.
    if (!m_selection || m_nImageWidth <= 0)
        return std::nullopt;
    std::string strUnused;
    return ClipCropRect(*m_selection, m_nImageWidth, m_nImageHeight, strUnused);
}

void CCorvalaView::SetSelection(std::optional<CCropRect> selection)
{
    m_selection = selection;
    if (m_selection)
        emit StatusText(SelectionText(*m_selection));
    update();
}

void CCorvalaView::BeginSelection(QPointF point)
{
    m_bSelectionDragged = false;
    m_selectionAnchor.reset();
    if (m_nImageWidth <= 0)
        return;
    const CViewLayout layout = Layout();
    const double dRatio = DeviceRatio();
    const std::int64_t dx = DevicePixel(point.x(), dRatio), dy = DevicePixel(point.y(), dRatio);
    const bool bOnResult = layout.ePlacement != EPlacement::ImageOnly && layout.result.Contains(dx, dy);
    if (!bOnResult && !layout.image.Contains(dx, dy))
        return;
    m_selectionAnchor =
        ClampedPixelOn(bOnResult ? layout.result : layout.image, m_zoom, m_nImageWidth, m_nImageHeight, dx, dy);
    m_selectionPress = point;
}

bool CCorvalaView::DragSelection(QPointF point)
{
    if (!m_selectionAnchor)
        return false;
    if (!m_bSelectionDragged && !IsSelectionDrag(point.x() - m_selectionPress.x(), point.y() - m_selectionPress.y()))
        return false;
    m_bSelectionDragged = true;
    // The pane the drag started on maps the pointer, wherever it goes now.
    const CViewLayout layout = Layout();
    const double dRatio = DeviceRatio();
    const std::int64_t px = DevicePixel(m_selectionPress.x(), dRatio), py = DevicePixel(m_selectionPress.y(), dRatio);
    const bool bOnResult = layout.ePlacement != EPlacement::ImageOnly && layout.result.Contains(px, py);
    const CImagePoint end =
        ClampedPixelOn(bOnResult ? layout.result : layout.image, m_zoom, m_nImageWidth, m_nImageHeight,
                       DevicePixel(point.x(), dRatio), DevicePixel(point.y(), dRatio));
    SetSelection(SelectionBetween(*m_selectionAnchor, end));
    return true;
}

void CCorvalaView::EndSelection()
{
    // A click (no drag) clears the selection; the pixel it remembered for region growing stays.
    if (m_selectionAnchor && !m_bSelectionDragged && m_selection) {
        m_selection.reset();
        update();
    }
    m_selectionAnchor.reset();
    m_bSelectionDragged = false;
}

void CCorvalaView::DrawSelection(QPainter& dc, const CViewLayout& layout, double dRatio) const
{
    const auto selection = Selection();
    if (!selection)
        return;
    auto draw = [&](const CPaneRect& pane) {
        const CPaneRect r = SelectionOnPane(pane, m_zoom, *selection);
        const QRectF box(r.x / dRatio, r.y / dRatio, r.cx / dRatio - 1, r.cy / dRatio - 1);
        dc.save();
        dc.setBrush(Qt::NoBrush);
        // Dashes in two colours show on any picture.
        dc.setPen(QPen(Qt::white, 1, Qt::SolidLine));
        dc.drawRect(box);
        dc.setPen(QPen(Qt::black, 1, Qt::DashLine));
        dc.drawRect(box);
        dc.restore();
    };
    draw(layout.image);
    if (layout.ePlacement == EPlacement::Beside || layout.ePlacement == EPlacement::Below)
        draw(layout.result);
}

bool CCorvalaView::event(QEvent* pEvent)
{
    // Esc clears the selection when no command runs; otherwise the frame's Esc cancels the command.
    if (pEvent->type() == QEvent::ShortcutOverride && m_selection && !IsCommandRunning() &&
        static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        pEvent->accept();
        return true;
    }
    if (pEvent->type() == QEvent::KeyPress && m_selection && !IsCommandRunning() &&
        static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        SetSelection(std::nullopt);
        emit MessagePrompt(AFX_IDS_IDLEMESSAGE);
        return true;
    }
    return QWidget::event(pEvent);
}

void CCorvalaView::OnCropToSelection()
{
    const auto selection = Selection();
    if (!selection || IsCommandRunning())
        return;
    CropImageTo(*selection);
}

bool CCorvalaView::CropImageTo(const CCropRect& rect)
{
    const auto selection = std::optional<CCropRect>(rect);
    CRaster cropped;
    std::string strError;
    HDIB hImage = nullptr;
    if (CropRaster(*m_pDocument, m_nImageHeight, *selection, cropped, strError))
        hImage = DibFromRaster(cropped);
    else if (strError.empty())
        strError = "Not enough memory to crop the image.";
    if (!hImage) {
        CMessageBoxOwner owner(this);
        ShowMessageBox(strError.empty() ? "Not enough memory to crop the image." : strError,
                       LoadString(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // A step of the history like any other; recipes replay it ("crop" with its rectangle).
    const std::string strRect = std::to_string(selection->nX) + "," + std::to_string(selection->nY) + "," +
                                std::to_string(selection->nWidth) + "," + std::to_string(selection->nHeight);
    CHistoryEntry entry;
    entry.steps = ImageRecipe().steps;
    entry.steps.push_back(CRecipeStep{"crop", {{"rect", strRect}}});
    entry.strLabel = "Crop to Selection " + strRect;
    m_history.resize(std::size_t(std::max(0, HistoryLevel())));
    m_doc.ReplaceImage(hImage);
    m_history.push_back(std::move(entry));
    // The result belongs to the old size: it goes, as after opening a file.
    m_selection.reset();
    m_bmpResult.Destroy();
    m_bmpSpare.Destroy();
    m_resultRun.reset();
    m_lastClicked.reset();
    RememberClickedPixel(std::nullopt);
    OnUpdate();
    ResultChanged();
    emit DocumentImageReplaced();
    emit HistoryChanged();
    return true;
}
