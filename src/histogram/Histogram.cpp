/*
 * Draws a table of 256 counts as a line graph with axes and a two-line summary, inside a
 * fixed-size dialog. A paint event looks up the current kind and its table in the program-wide
 * state and passes both to PaintHistogram, which counts nothing itself. The axes come first, then
 * the graph and the text if the kind is known. Axes and text follow the bottom of the client
 * rectangle, while the graph and the button sit at fixed pixel positions.
 */
#include "histogram/Histogram.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {
// The window's client area and its OK button, in pixels.
constexpr int kClientWidth = 341, kClientHeight = 258;
const QRect kOkButton(254, 231, 77, 23);

constexpr int kBaseline = 230;
constexpr int kFirstX = 10;

// One-pixel pens that leave out a line's end point, so that joined lines meet without overdraw.
QPen LinePen(const QColor& colour)
{
    QPen pen(colour, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    return pen;
}

// Returns false and leaves colour untouched for an unknown kind, and PaintHistogram then stops
// after the axes.
bool KindColour(char cKind, QColor& colour)
{
    switch (cKind) {
    case kHistogramRed:
        colour = QColor(255, 0, 0);
        return true;
    case kHistogramGreen:
        colour = QColor(0, 128, 0);
        return true;
    case kHistogramBlue:
        colour = QColor(0, 0, 255);
        return true;
    case kHistogramRgb:
        colour = QColor(0, 0, 0);
        return true;
    default:
        return false;
    }
}

void PaintAxes(QPainter& painter, const QRect& rcClient)
{
    // QRect::bottom() is one less than top plus height, so the sum is spelled out. At height 258
    // the vertical axis runs from y = 11 to y = 229.
    const int bottom = rcClient.top() + rcClient.height();
    const int height = rcClient.height();
    painter.setPen(LinePen(Qt::black));
    const QPoint top(9, bottom - 29 - (height - 40)), corner(9, bottom - 29), end(266, bottom - 29);
    painter.drawLine(top, corner);
    painter.drawLine(corner, end);
}

void PaintGraph(QPainter& painter, const QColor& colour, const CHistogramTable& counts)
{
    const int nLargest = std::max(0, *std::max_element(counts.begin(), counts.end()));
    painter.setPen(LinePen(colour));
    QPoint current(kFirstX, kBaseline);
    for (int i = 0; i < 256; ++i) {
        // An empty entry adds no point, so the line runs straight from the last counted value to
        // the next instead of dropping to the baseline.
        if (counts[i] == 0)
            continue;
        const QPoint point(i + kFirstX, kBaseline - HistogramBarHeight(counts[i], nLargest));
        painter.drawLine(current, point);
        current = point;
    }
}

void PaintSummary(QPainter& painter, const QRect& rcClient, const CHistogramTable& counts)
{
    const int bottom = rcClient.top() + rcClient.height();
    const QRect rcText(9, bottom - 25, kOkButton.left() - 9 - 6, 24);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The metrics must come from the font just set on the painter, or the elided text could miss
    // the line's width.
    const QFontMetrics metrics(font);
    const QStringList lines = QString::fromStdString(FormatHistogramSummary(SummariseHistogram(counts))).split('\n');
    const int nLineHeight = rcText.height() / 2;
    for (int n = 0; n < lines.size() && n < 2; ++n) {
        const QRect rcLine(rcText.left(), rcText.top() + n * nLineHeight, rcText.width(), nLineHeight);
        painter.drawText(rcLine, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(lines[n], Qt::ElideRight, rcLine.width()));
    }
}
} // namespace

int HistogramBarHeight(int nCount, int nLargest)
{
    if (nLargest <= 0)
        return 0;
    // Below 160 the quotient nLargest / 160 would be 0 and could not divide. Count 50 of a largest
    // 100 gives 80 pixels; with a largest of 1000 the divisor is 6, and count 600 gives 100.
    if (nLargest < 160)
        return nCount * 160 / nLargest;
    return nCount / (nLargest / 160);
}

void PaintHistogram(QPainter& painter, const QRect& rcClient, char cKind, const CHistogramTable& counts)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    PaintAxes(painter, rcClient);
    QColor colour;
    if (KindColour(cKind, colour)) {
        PaintGraph(painter, colour, counts);
        PaintSummary(painter, rcClient, counts);
    }
    painter.restore();
}

CHistogramDlg::CHistogramDlg(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle("Dialog");
    // The size must stay fixed because kOkButton and kBaseline are positions within exactly this
    // client area.
    setFixedSize(kClientWidth, kClientHeight);
    auto* pOk = new QPushButton("OK", this);
    pOk->setGeometry(kOkButton);
    pOk->setDefault(true);
    connect(pOk, &QPushButton::clicked, this, &CHistogramDlg::OnOK);
}

CHistogramDlg::~CHistogramDlg() = default;

void CHistogramDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const char cKind = HistogramKind();
    PaintHistogram(painter, rect(), cKind, HistogramCounts(cKind));
}

void CHistogramDlg::OnOK() { accept(); }
