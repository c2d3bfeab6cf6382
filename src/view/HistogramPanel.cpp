/*
 * Counts the pixel values of the view's image and result, draws them as four stacked plots and
 * lists their statistics below. The view's Painted signal drives Refresh, which returns early
 * unless a document or result serial has moved, then fills a CCounting with everything the count
 * needs. Small pictures are counted on the spot; larger ones on a thread that writes only into
 * that CCounting, while a timer on the panel's thread polls its flag. Both routes end in Take,
 * which moves the counts into the members the graph paints from, so painting and counting share no
 * data and need no lock.
 */
#include "view/HistogramPanel.h"

#include "view/CorvalaView.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// Pictures of more pixels than this are counted on the panel's thread.
constexpr std::int64_t kCountOnThread = 1 << 20;

// Indexed by EPanelChannel, as are the colours below, so both must stay in the order red, green,
// blue, luminance.
const char* const kChannelNames[kPanelChannels] = {"Red", "Green", "Blue", "Luminance"};
const QColor kChannelColours[kPanelChannels] = {QColor(200, 30, 30), QColor(30, 150, 30), QColor(30, 60, 210),
                                                QColor(70, 70, 70)};
} // namespace

// One count in flight: its inputs, its results and the thread that may run it. The shared pointer
// keeps the picture alive for the thread even if the view lets go of it meanwhile.
struct CHistogramPanel::CCounting {
    std::shared_ptr<const CRaster> pImage;
    CRaster result;
    int nImageRows = 0, nResultRows = 0;
    CPanelHistograms image, resultCounts;
    bool bHasResult = false;
    std::atomic<bool> bDone{false};
    std::thread thread;
    void Count()
    {
        image = CountPanelHistograms(*pImage, nImageRows);
        if (bHasResult)
            resultCounts = CountPanelHistograms(result, nResultRows);
        // Must stay the last write: the release here pairs with the acquire load in the timer's
        // slot, so whoever sees true also sees the finished counts.
        bDone.store(true, std::memory_order_release);
    }
    // Destroying a joinable std::thread ends the program, so destroying the panel in mid-count
    // waits here until the count is through.
    ~CCounting()
    {
        if (thread.joinable())
            thread.join();
    }
};

// Four plots, one per channel: the image filled, the result outlined, on one count axis each.
class CHistogramGraph : public QWidget {
public:
    explicit CHistogramGraph(CHistogramPanel& panel) : QWidget(&panel), m_panel(panel) { setMinimumSize(320, 380); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter dc(this);
        dc.fillRect(rect(), Qt::white);
        // Integer division: at a height of 383 each plot gets 95 rows and the last 3 stay white.
        const int nPlotHeight = height() / kPanelChannels;
        for (int c = 0; c < kPanelChannels; ++c)
            DrawPlot(dc, QRect(0, c * nPlotHeight, width(), nPlotHeight), c);
    }

private:
    void DrawPlot(QPainter& dc, const QRect& area, int nChannel)
    {
        const bool bLog = m_panel.IsLog();
        const QFontMetrics metrics = dc.fontMetrics();
        // The left margin is as wide as an eight-digit count label plus a gap.
        const int nLeft = metrics.horizontalAdvance("10000000") + 8;
        const QRect plot = area.adjusted(nLeft, metrics.height() + 4, -8, -(metrics.height() + 6));
        dc.setPen(Qt::black);
        dc.drawText(area.adjusted(nLeft, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, kChannelNames[nChannel]);
        if (plot.width() < 16 || plot.height() < 16)
            return;
        // The largest count of the image and the result together scales both curves, so their
        // heights can be compared within a channel. It stays 0 when neither has been counted.
        std::int64_t nLargest = 0;
        for (const auto* pCounts : {&m_panel.m_image, &m_panel.m_result})
            if (*pCounts)
                nLargest = std::max(nLargest, *std::max_element((*pCounts)->channels[nChannel].begin(),
                                                                (*pCounts)->channels[nChannel].end()));
        // Maps a count to a height, 0 on the baseline and nLargest at the top. Adding 1 before the
        // logarithm keeps empty values at 0: with nLargest 999, a count of 99 reaches 2/3 of the
        // height on the log axis but about 1/10 on the linear one.
        auto yOf = [&](std::int64_t n) {
            double f = 0;
            if (nLargest > 0)
                f = bLog ? std::log10(1.0 + double(n)) / std::log10(1.0 + double(nLargest))
                         : double(n) / double(nLargest);
            return plot.bottom() - f * plot.height();
        };
        // The centre of the value's 1/256 share of the width: in a plot 512 wide, value 0 lies 1
        // pixel from the left and 255 lies 511.
        auto xOf = [&](int v) { return plot.left() + (v + 0.5) * plot.width() / 256.0; };
        // Axes and their ticks: values 0..255 below, counts left.
        dc.setPen(QColor(120, 120, 120));
        dc.drawLine(plot.bottomLeft(), plot.bottomRight());
        dc.drawLine(plot.bottomLeft(), plot.topLeft());
        for (int v : {0, 64, 128, 192, 255}) {
            const int x = int(xOf(v));
            dc.drawLine(x, plot.bottom(), x, plot.bottom() + 3);
            dc.drawText(QRect(x - 20, plot.bottom() + 3, 40, metrics.height()), Qt::AlignCenter, QString::number(v));
        }
        // Starts one text height below the baseline so that a tick on the baseline passes the
        // overlap test. Ticks come in ascending order, so y only moves up from here.
        int nLastLabel = plot.bottom() + metrics.height();
        for (std::int64_t n : CountAxisTicks(nLargest, bLog)) {
            const int y = int(yOf(n));
            dc.drawLine(plot.left() - 3, y, plot.left(), y);
            // A short plot has room for fewer labels than ticks: the ones that would overlap go.
            if (nLastLabel - y < metrics.height())
                continue;
            nLastLabel = y;
            dc.drawText(QRect(area.left(), y - metrics.height() / 2, nLeft - 5, metrics.height()),
                        Qt::AlignRight | Qt::AlignVCenter, QString::number(n));
        }
        // The area starts and ends on the baseline so that the closed path fills down to it. It is
        // painted before the result's line, which would otherwise be tinted by it.
        if (m_panel.m_image) {
            QPainterPath fill;
            fill.moveTo(plot.left(), plot.bottom());
            for (int v = 0; v < 256; ++v)
                fill.lineTo(xOf(v), yOf(m_panel.m_image->channels[nChannel][v]));
            fill.lineTo(plot.right(), plot.bottom());
            fill.closeSubpath();
            QColor light = kChannelColours[nChannel];
            light.setAlpha(90);
            dc.fillPath(fill, light);
        }
        if (m_panel.m_result) {
            QPainterPath line;
            for (int v = 0; v < 256; ++v) {
                const QPointF p(xOf(v), yOf(m_panel.m_result->channels[nChannel][v]));
                v == 0 ? line.moveTo(p) : line.lineTo(p);
            }
            dc.setPen(QPen(kChannelColours[nChannel].darker(130), 1.5));
            dc.drawPath(line);
        }
    }

    CHistogramPanel& m_panel;
};

CHistogramPanel::CHistogramPanel(CCorvalaView& view, QWidget* pParent)
    : QDockWidget(tr("Histogram"), pParent), m_view(view)
{
    setObjectName("HistogramPanel");
    auto* pBox = new QWidget(this);
    auto* pLayout = new QVBoxLayout(pBox);
    m_pGraph = new CHistogramGraph(*this);
    m_pGraph->setParent(pBox);
    pLayout->addWidget(m_pGraph, 1);
    m_pLog = new QCheckBox(tr("&Log counts"), pBox);
    pLayout->addWidget(m_pLog);
    auto* pNote = new QLabel(tr("Filled: image, line: result. Every pixel is counted; luminance is "
                                "(299 R + 587 G + 114 B) / 1000."),
                             pBox);
    pNote->setWordWrap(true);
    pLayout->addWidget(pNote);
    m_pStatistics = new QLabel(pBox);
    m_pStatistics->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont fixed("DejaVu Sans Mono");
    fixed.setStyleHint(QFont::Monospace);
    fixed.setPointSizeF(fixed.pointSizeF() * 0.85);
    m_pStatistics->setFont(fixed);
    pLayout->addWidget(m_pStatistics);
    setWidget(pBox);
    // Switching the axis changes only the drawing, so a repaint is enough and nothing is counted
    // again.
    connect(m_pLog, &QCheckBox::toggled, m_pGraph, [this] { m_pGraph->update(); });
    connect(&view, &CCorvalaView::Painted, this, [this] { Refresh(); });
    m_poll.setInterval(15);
    // The counting thread never touches a widget; this slot collects its work on the panel's
    // thread. The null test covers a tick that finds no count in flight.
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (m_pCounting && m_pCounting->bDone.load(std::memory_order_acquire))
            Take();
    });
}

CHistogramPanel::~CHistogramPanel() = default;

bool CHistogramPanel::IsLog() const { return m_pLog->isChecked(); }

void CHistogramPanel::SetLog(bool bLog) { m_pLog->setChecked(bLog); }

QString CHistogramPanel::StatisticsText() const { return m_pStatistics->text(); }

void CHistogramPanel::Refresh()
{
    // A closed panel counts nothing; it counts when shown again.
    if (isHidden())
        return;
    // Repaints that change neither picture stop here. Both members start at -1, and the serials
    // are stored only when a count really starts, so a change seen while hidden or busy is still
    // noticed later.
    if (m_view.DocumentSerial() == m_nDocumentSerial && m_view.ResultSerial() == m_nResultSerial)
        return;
    // One count at a time: further changes only set the flag, and however many arrive, Take starts
    // a single new count with the latest state.
    if (m_pCounting) {
        m_bAgain = true;
        return;
    }
    m_nDocumentSerial = m_view.DocumentSerial();
    m_nResultSerial = m_view.ResultSerial();
    auto pCounting = std::make_unique<CCounting>();
    int w = 0, h = 0;
    m_view.GetImageSize(w, h);
    pCounting->pImage = m_view.DocumentPicture();
    pCounting->nImageRows = h;
    pCounting->bHasResult = !m_view.m_bmpResult.IsEmpty();
    if (pCounting->bHasResult) {
        // A copy: the view reuses the result's memory for the next command.
        pCounting->result = m_view.m_bmpResult;
        pCounting->nResultRows = m_view.Content().nResultRows;
    }
    // Widened before multiplying, since the product of two ints can overflow. A 1024 x 1024 image
    // is exactly at the limit and is still counted here, without a thread.
    const std::int64_t nPixels = std::int64_t(w) * h;
    m_pCounting = std::move(pCounting);
    if (nPixels <= kCountOnThread) {
        m_pCounting->Count();
        Take();
        return;
    }
    m_pStatistics->setText(tr("Counting..."));
    try {
        // The raw pointer stays valid because the CCounting joins this thread before its members
        // go. If no thread can be started, the handler below counts on this one, and the window
        // waits.
        m_pCounting->thread = std::thread([p = m_pCounting.get()] { p->Count(); });
        m_poll.start();
    } catch (const std::system_error&) {
        m_pCounting->Count();
        Take();
    }
}

// Ends a count, whether it ran on a thread or inside Refresh. Requires m_pCounting to be set.
void CHistogramPanel::Take()
{
    m_poll.stop();
    // Taken out of the member first: the Refresh at the end would otherwise find a count still
    // running and merely set m_bAgain again.
    std::unique_ptr<CCounting> pCounting = std::move(m_pCounting);
    if (pCounting->thread.joinable())
        pCounting->thread.join();
    // No value, rather than all-zero counts, stands for a missing picture; the graph and the
    // statistics skip what has no value.
    m_image = pCounting->pImage->IsEmpty() ? std::nullopt : std::optional<CPanelHistograms>(pCounting->image);
    m_result = pCounting->bHasResult ? std::optional<CPanelHistograms>(pCounting->resultCounts) : std::nullopt;
    ShowStatistics();
    m_pGraph->update();
    // The flag is cleared before the call, so a change during the next count can set it anew.
    // Refresh compares the serials itself and does nothing if they match after all.
    if (std::exchange(m_bAgain, false))
        Refresh();
}

// Rebuilds the whole text, replacing "Counting...". Channel names are listed even when there is no
// picture to describe.
void CHistogramPanel::ShowStatistics()
{
    QString text;
    for (int c = 0; c < kPanelChannels; ++c) {
        text += QString("%1\n").arg(kChannelNames[c]);
        if (m_image)
            text += "  image  " + QString::fromStdString(FormatPanelStatistics(PanelStatistics(m_image->channels[c]))) +
                    "\n";
        if (m_result)
            text += "  result " +
                    QString::fromStdString(FormatPanelStatistics(PanelStatistics(m_result->channels[c]))) + "\n";
    }
    m_pStatistics->setText(text.trimmed());
}
