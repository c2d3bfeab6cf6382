/*
 * Paints histograms into off-screen images and checks single pixels, then does the same with the
 * dialog that shows them. The expected positions follow one mapping: value v sits at x = 10 + v,
 * and a height h at y = 230 - h. Inked proves that an area stayed empty, while OnLine allows a
 * sloping line one pixel of rounding. The dialog takes its kind and counts from shared state,
 * which has to be set before it paints. Painting needs the application object, so App runs first
 * in both routes.
 */
#include "HistogramTestSupport.h"
#include "histogram/Histogram.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
// QApplication takes the count by reference and needs it and the argument array for its whole
// life, so they live at namespace scope.
int g_argc = 1;
char g_name[] = "corvala_histogram_window_tests";
char* g_argv[] = {g_name, nullptr};
QApplication& App()
{
    // Qt allows one application object at a time; the static creates it on first use and hands the
    // same one to each test.
    static QApplication app(g_argc, g_argv);
    return app;
}

const QRgb kBackground = qRgb(255, 255, 255);

QImage Painted(char cKind, const CHistogramTable& counts)
{
    App();
    QImage image(341, 258, QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    PaintHistogram(painter, image.rect(), cKind, counts);
    return image;
}

// Non-background pixels inside a rectangle.
int Inked(const QImage& image, const QRect& rc)
{
    // QRect's bottom() and right() are the last row and column inside, hence <=. QRect(0, 0, 9,
    // 258) covers columns 0 to 8.
    int n = 0;
    for (int y = rc.top(); y <= rc.bottom(); ++y)
        for (int x = rc.left(); x <= rc.right(); ++x)
            n += image.pixel(x, y) != kBackground;
    return n;
}

// The graph pixel of column x lies within one pixel of the ideal line.
bool OnLine(const QImage& image, int x, double y, QRgb colour)
{
    // Adding 0.5 rounds y to the nearest row, and the rows above and below it are accepted too.
    for (int dy = -1; dy <= 1; ++dy)
        if (image.pixel(x, int(y + 0.5) + dy) == colour)
            return true;
    return false;
}
} // namespace

TEST(HistogramWindow, BarHeights)
{
    EXPECT_EQ(HistogramBarHeight(160, 160), 160);
    // The division is whole: 361 / 160 = 2, so 361 becomes 180 and 100 becomes 50. With a largest
    // count of 3, a count of 1 becomes 160 / 3 = 53. A largest count of 0 must give 0 without a
    // division.
    EXPECT_EQ(HistogramBarHeight(361, 361), 180); // scale 361 div 160 = 2
    EXPECT_EQ(HistogramBarHeight(100, 361), 50);
    EXPECT_EQ(HistogramBarHeight(25, 25), 160); // below 160: count x 160 / largest
    EXPECT_EQ(HistogramBarHeight(1, 3), 53);
    EXPECT_EQ(HistogramBarHeight(0, 0), 0);
}

TEST(HistogramWindow, AxesSitAtTheDescribedCoordinates)
{
    const QImage image = Painted('s', CHistogramTable{});
    const QRgb black = qRgb(0, 0, 0);
    for (int y = 11; y <= 228; ++y)
        EXPECT_EQ(image.pixel(9, y), black) << y;
    for (int x = 9; x <= 265; ++x)
        EXPECT_EQ(image.pixel(x, 229), black) << x;
    EXPECT_NE(image.pixel(9, 10), black);
    EXPECT_NE(image.pixel(266, 229), black);
    // An all-zero table draws the axes only; the summary stays below them.
    EXPECT_EQ(Inked(image, QRect(10, 0, 331, 229)), 0);
    EXPECT_EQ(Inked(image, QRect(0, 0, 9, 258)), 0);
    EXPECT_EQ(Inked(image, QRect(9, 230, 332, 2)), 0);
    EXPECT_GT(Inked(image, QRect(9, 233, 240, 25)), 0);
}

TEST(HistogramWindow, WhiteImageLineRisesFromTheBaselineToValue255)
{
    // A 5 x 5 white image's RGB histogram: 25 pixels at 255, drawn 160 high.
    const struct {
        char cKind;
        QRgb colour;
    } kinds[] = {{'s', qRgb(0, 0, 0)}, {'r', qRgb(255, 0, 0)}, {'g', qRgb(0, 128, 0)}, {'b', qRgb(0, 0, 255)}};
    for (const auto& k : kinds) {
        // The largest count is 25, below 160, so the bar is 25 x 160 / 25 = 160 high. The line
        // runs from (10, 230) to (265, 70); at x = 137 it passes y = 150.3.
        const QImage image = Painted(k.cKind, Single(255, 25));
        EXPECT_EQ(image.pixel(10, 230), k.colour) << k.cKind;
        for (int x = 11; x < 265; ++x)
            EXPECT_TRUE(OnLine(image, x, 230 - 160.0 * (x - 10) / 255, k.colour)) << k.cKind << " " << x;
        EXPECT_EQ(Inked(image, QRect(11, 0, 330, 69)), 0) << k.cKind; // nothing above y = 70
    }
}

TEST(HistogramWindow, LinesJoinOnlyNonZeroEntries)
{
    CHistogramTable counts{};
    counts[0] = 320, counts[100] = 160; // scale 2: heights 160 and 80
    const QImage image = Painted('r', counts);
    const QRgb red = qRgb(255, 0, 0);
    // Entry 0 is not zero, so the line first climbs straight up at x = 10, from the baseline to
    // 230 - 160 = 70.
    EXPECT_EQ(image.pixel(10, 150), red); // the rise at value 0
    EXPECT_EQ(image.pixel(10, 70), red);
    EXPECT_TRUE(OnLine(image, 60, 70 + 80.0 * 50 / 100, red));
    EXPECT_TRUE(OnLine(image, 109, 70 + 80.0 * 99 / 100, red)); // towards value 100 at 80 high
    EXPECT_EQ(Inked(image, QRect(111, 0, 230, 229)), 0);        // nothing after the last entry
}

TEST(HistogramWindow, DialogLayoutAndPaint)
{
    App();
    // Both functions return references to shared state, so assigning through them chooses what the
    // dialog will draw.
    HistogramKind() = 's';
    HistogramCounts('s') = Single(255, 25);
    CHistogramDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Dialog");
    EXPECT_EQ(dialog.size(), QSize(341, 258));
    const auto buttons = dialog.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "OK");
    EXPECT_EQ(buttons[0]->geometry(), QRect(254, 231, 77, 23));
    EXPECT_TRUE(buttons[0]->isDefault());

    // Painting twice draws the same picture from the tables.
    QImage first(dialog.size(), QImage::Format_RGB32), second(dialog.size(), QImage::Format_RGB32);
    // The images start with undefined contents. They can be relied on to match only if the dialog
    // paints its whole area each time.
    dialog.render(&first);
    dialog.render(&second);
    EXPECT_EQ(first, second);
    const QRgb black = qRgb(0, 0, 0);
    EXPECT_EQ(first.pixel(10, 230), black);
    // Column 200 is value 190, so the line is expected at 230 - 160 x 190 / 255 = 110.8.
    EXPECT_TRUE(OnLine(first, 200, 230 - 160.0 * 190 / 255, black));
    EXPECT_EQ(first.pixel(9, 100), black);

    // click() runs the connected slots before it returns, so the result can be read without an
    // event loop.
    buttons[0]->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
