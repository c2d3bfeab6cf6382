/*
 * Draws one line of text in a sunken frame and cuts it with an ellipsis where the pane is too
 * narrow. SetText only stores the text and requests a repaint, so several changes before the next
 * paint cost one drawing.
 */
#include "app/StatusPane.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
constexpr int kMargin = 4;
}

CStatusPane::CStatusPane(QWidget* pParent) : QWidget(pParent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CStatusPane::SetText(const QString& strText)
{
    if (strText == m_strText)
        return;
    m_strText = strText;
    update();
}

void CStatusPane::SetFixedWidthFor(const QString& strText)
{
    // Painting takes 3 margins off the width, so 4 leave the text 4 pixels to spare: a 100 pixel
    // text gets a 116 pixel pane and 104 pixels to draw in.
    setFixedWidth(fontMetrics().horizontalAdvance(strText) + 4 * kMargin);
}

// Long texts are cut rather than widening the window.
QSize CStatusPane::sizeHint() const { return {minimumWidth(), fontMetrics().height() + 2 * kMargin}; }

QSize CStatusPane::minimumSizeHint() const { return {4 * kMargin, fontMetrics().height() + 2 * kMargin}; }

void CStatusPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.frameShape = QFrame::StyledPanel;
    frame.state |= QStyle::State_Sunken;
    frame.lineWidth = 1;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect text = rect().adjusted(2 * kMargin, 0, -kMargin, 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     fontMetrics().elidedText(m_strText, Qt::ElideRight, text.width()));
}
