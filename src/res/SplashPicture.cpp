// Bitmap 165, the splash picture: the title beside three cards showing one small landscape as
// drawn, as its edge map and as flat regions, quantised to a 256-colour palette at the end.
#include "res/ResourceImages.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {
constexpr int kWidth = 560;
constexpr int kHeight = 341;
// Size in pixels of all three card pictures. Many of DrawScene's coordinates are plain numbers
// chosen for 156 x 112, so changing these constants alone would not rescale the landscape.
constexpr int kCardWidth = 156;
constexpr int kCardHeight = 112;

// The landscape's flat colours; the region card labels each pixel with the nearest of them.
constexpr std::array<QRgb, 7> kSceneColours = {
    0xff9cc8f0, // sky
    0xffffd45a, // sun
    0xff6c6fb0, // far mountain
    0xff3f8f5c, // near hill
    0xff3478c0, // lake
    0xff7cba5a, // meadow
    0xffe9f3ff, // snow
};

// Sizes are in pixels, not points, so the text keeps its place beside the fixed coordinates
// whatever the screen's DPI. The style hint steers Qt to another sans-serif face when the named
// one is not installed.
QFont SplashFont(int nPixels, int nWeight)
{
    QFont font("DejaVu Sans");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(nPixels);
    font.setWeight(QFont::Weight(nWeight));
    return font;
}

// Sets only the brush; the outline comes from the painter's current pen, so the caller must have
// switched the pen off.
void FillPolygon(QPainter& p, const QPolygonF& polygon, QRgb colour)
{
    p.setBrush(QColor::fromRgb(colour));
    p.drawPolygon(polygon);
}

QImage DrawScene()
{
    QImage scene(kCardWidth, kCardHeight, QImage::Format_RGB32);
    QPainter p(&scene);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 70);
    sky.setColorAt(0, QColor(0x7f, 0xb4, 0xea));
    sky.setColorAt(1, QColor(0xc4, 0xe0, 0xf7));
    p.fillRect(scene.rect(), sky);
    // Stays in force for the rest of the scene, so no shape gets an outline.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(kSceneColours[1]));
    p.drawEllipse(QPointF(118, 26), 13, 13);

    // Shapes are painted from back to front. The mountain's base reaches down to y 92, below the
    // meadow's top at 86, so that no strip of sky shows between them.
    FillPolygon(p, {{{0, 72}, {28, 40}, {44, 52}, {70, 22}, {104, 62}, {kCardWidth, 52}, {kCardWidth, 92}, {0, 92}}},
                kSceneColours[2]);
    // Shares the peak (70, 22) with the mountain polygon; move both together.
    FillPolygon(p, {{{70, 22}, {80, 34}, {72, 31}, {66, 36}, {61, 32}}}, kSceneColours[6]);
    QPainterPath hill;
    hill.moveTo(0, 84);
    hill.cubicTo(30, 56, 70, 58, 112, 90);
    hill.lineTo(0, 90);
    p.setBrush(QColor::fromRgb(kSceneColours[3]));
    p.drawPath(hill);
    p.setBrush(QColor::fromRgb(kSceneColours[5]));
    p.drawRect(QRectF(0, 86, kCardWidth, 30));
    QLinearGradient lake(0, 88, 0, 112);
    lake.setColorAt(0, QColor(0x3f, 0x86, 0xcc));
    lake.setColorAt(1, QColor(0x2a, 0x66, 0xb0));
    p.setBrush(lake);
    // Runs past the right and bottom edges of the picture (to x 178 and y 124) and is clipped
    // there.
    p.drawEllipse(QRectF(58, 90, 120, 34));
    return scene;
}

// Channel 0 is red, 1 green, 2 blue. For 0xff3478c0, channel 1 shifts by 8 and gives 0x78.
int Channel8(QRgb c, int nChannel) { return (c >> (16 - 8 * nChannel)) & 0xff; }

// The largest Sobel magnitude of the three channels, drawn dark on white; the border ring stays white.
QImage EdgeCard(const QImage& scene)
{
    QImage card(scene.size(), QImage::Format_RGB32);
    card.fill(Qt::white);
    // Starts at 1 and stops one short of the far edge because the 3 x 3 window reads one pixel to
    // every side.
    for (int y = 1; y + 1 < scene.height(); ++y) {
        for (int x = 1; x + 1 < scene.width(); ++x) {
            double fMagnitude = 0;
            for (int c = 0; c < 3; ++c) {
                auto L = [&](int dx, int dy) { return Channel8(scene.pixel(x + dx, y + dy), c); };
                const int gx = L(1, -1) + 2 * L(1, 0) + L(1, 1) - L(-1, -1) - 2 * L(-1, 0) - L(-1, 1);
                const int gy = L(-1, 1) + 2 * L(0, 1) + L(1, 1) - L(-1, -1) - 2 * L(0, -1) - L(1, -1);
                fMagnitude = std::max(fMagnitude, std::hypot(gx, gy));
            }
            const int nInk = std::min(255, int(fMagnitude * 1.6));
            // Ink below 40 is dropped so that gentle gradients leave no grey. A vertical edge with
            // a step of 6 in one channel gives gx = 24 and ink 38, hence white; a step of 7 gives
            // 28, ink 44 and level 211.
            const int nLevel = 255 - (nInk < 40 ? 0 : nInk);
            card.setPixel(x, y, qRgb(nLevel, nLevel, std::min(255, nLevel + 12)));
        }
    }
    return card;
}

// Compares squared RGB distances and returns an index into kSceneColours; on a tie the lower index
// wins. The sky's top colour 0x7fb4ea is 1277 from entry 0 and 8486 from entry 2, so it becomes 0.
// The starting distance exceeds the largest possible one, 3 * 255 * 255.
int NearestSceneColour(QRgb c)
{
    int nBest = 0;
    int nBestDistance = 1 << 30;
    for (int i = 0; i < int(kSceneColours.size()); ++i) {
        const int dr = qRed(c) - qRed(kSceneColours[i]), dg = qGreen(c) - qGreen(kSceneColours[i]),
                  db = qBlue(c) - qBlue(kSceneColours[i]);
        const int nDistance = dr * dr + dg * dg + db * db;
        if (nDistance < nBestDistance) {
            nBestDistance = nDistance;
            nBest = i;
        }
    }
    return nBest;
}

// Each pixel takes the nearest flat colour; pixels where the label changes are drawn as borders.
QImage RegionCard(const QImage& scene)
{
    const int w = scene.width(), h = scene.height();
    // All labels are worked out before any drawing, since the border test looks ahead to the next
    // column and the next row.
    std::vector<int> labels(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            labels[std::size_t(y) * w + x] = NearestSceneColour(scene.pixel(x, y));
    QImage card(scene.size(), QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int n = labels[std::size_t(y) * w + x];
            // Looking only right and down keeps borders one pixel wide: in a row labelled 0 0 2 2
            // with equal rows below, only the second pixel turns dark. The range tests keep the
            // last column and row inside the labels.
            const bool bBorder = (x + 1 < w && labels[std::size_t(y) * w + x + 1] != n) ||
                                 (y + 1 < h && labels[std::size_t(y + 1) * w + x] != n);
            card.setPixel(x, y, bBorder ? qRgb(0x1c, 0x22, 0x33) : kSceneColours[n]);
        }
    }
    return card;
}

void DrawBackground(QPainter& p)
{
    QLinearGradient fill(0, 0, kWidth, kHeight);
    fill.setColorAt(0, QColor(0x10, 0x1b, 0x3d));
    fill.setColorAt(1, QColor(0x0e, 0x4a, 0x5e));
    p.fillRect(0, 0, kWidth, kHeight, fill);
    // A soft glow behind the cards.
    QRadialGradient glow(QPointF(420, 170), 220);
    glow.setColorAt(0, QColor(0x5f, 0xa8, 0xd8, 70));
    glow.setColorAt(1, QColor(0x5f, 0xa8, 0xd8, 0));
    p.fillRect(0, 0, kWidth, kHeight, glow);
    // A faint pixel grid, the workbench's raw material.
    p.setPen(QColor(255, 255, 255, 10));
    for (int x = 0; x < kWidth; x += 14)
        p.drawLine(x, 0, x, kHeight);
    for (int y = 0; y < kHeight; y += 14)
        p.drawLine(0, y, kWidth, y);
}

// `at` is the picture's top left corner; the frame extends 4 pixels beyond it on every side. The
// shadow has the frame's size but is shifted, so 9 pixels of it show on the right and 11 below.
void DrawCard(QPainter& p, const QImage& card, QPoint at, const QString& strLabel)
{
    // The painter arrives with the pen of the grid or of the previous card's label, which would
    // outline the shadow and the frame.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(QRectF(at.x() + 5, at.y() + 7, kCardWidth + 8, kCardHeight + 8), 4, 4);
    p.setBrush(QColor(0xf4, 0xf7, 0xfc));
    p.drawRoundedRect(QRectF(at.x() - 4, at.y() - 4, kCardWidth + 8, kCardHeight + 8), 3, 3);
    p.drawImage(at, card);
    p.setFont(SplashFont(10, QFont::DemiBold));
    p.setPen(QColor(0x1c, 0x22, 0x33));
    const QRect tag(at.x(), at.y(), 58, 15);
    p.fillRect(tag, QColor(0xf4, 0xf7, 0xfc, 225));
    p.drawText(tag.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, strLabel);
}

void DrawTitle(QPainter& p)
{
    p.drawImage(QPoint(40, 46), ApplicationIconImage(64));
    p.setPen(QColor(0xf4, 0xf7, 0xfc));
    p.setFont(SplashFont(54, QFont::Bold));
    p.drawText(QPoint(36, 172), "Corvala");
    p.fillRect(QRect(40, 188, 58, 3), QColor(0xff, 0xa7, 0x33));
    p.setPen(QColor(0xc7, 0xd6, 0xee));
    p.setFont(SplashFont(17, QFont::Normal));
    p.drawText(QPoint(40, 218), "Image-processing workbench");
    p.setPen(QColor(0x9d, 0xb4, 0xd6));
    p.setFont(SplashFont(13, QFont::Normal));
    p.drawText(QPoint(40, 242), "Version 1.0");
    p.setPen(QColor(0x7f, 0x98, 0xbd));
    p.setFont(SplashFont(11, QFont::Normal));
    // The lowest card's shadow ends at y 277, so this line can run beneath the cards across almost
    // the full width.
    p.drawText(QRect(40, 290, 480, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("Edges \u00b7 Genetic optimisation \u00b7 Prototyping \u00b7 Filters \u00b7 "
                                 "Histograms \u00b7 Segmentation"));
}

// Median cut over a 5-bit-per-channel histogram: boxes of colours are split at their median along
// their longest side until there are 256; each box gives one palette entry (its pixels' mean colour)
// and every pixel takes the entry nearest to its histogram cell.
struct CColourBox {
    std::vector<int> cells; // histogram cells in this box
    // Weighs the box when MedianCut picks the next one to split, and divides the colour sums in
    // QuantiseTo256.
    long long nPixels = 0;
    int nLongest = 0;       // channel (0 red, 1 green, 2 blue) with the widest range
    // Difference between the highest and lowest 5-bit value on channel nLongest; 0 means the box
    // holds a single cell and cannot be split.
    int nRange = 0;
};

// Undoes the packing of CellOf: red in bits 10 to 14, green in 5 to 9, blue in 0 to 4.
int Channel(int nCell, int nChannel) { return (nCell >> (10 - 5 * nChannel)) & 31; }

// Recomputes everything but the cell list, so it must run again whenever the cells change. On
// equal ranges red is preferred to green and green to blue.
void Measure(CColourBox& box, const std::vector<long long>& counts)
{
    int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
    box.nPixels = 0;
    for (int nCell : box.cells) {
        box.nPixels += counts[nCell];
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], Channel(nCell, c));
            hi[c] = std::max(hi[c], Channel(nCell, c));
        }
    }
    box.nLongest = 0;
    for (int c = 1; c < 3; ++c)
        if (hi[c] - lo[c] > hi[box.nLongest] - lo[box.nLongest])
            box.nLongest = c;
    box.nRange = hi[box.nLongest] - lo[box.nLongest];
}

std::vector<CColourBox> MedianCut(const std::vector<long long>& counts, int nColours)
{
    std::vector<CColourBox> boxes(1);
    for (int nCell = 0; nCell < int(counts.size()); ++nCell)
        if (counts[nCell] > 0)
            boxes[0].cells.push_back(nCell);
    Measure(boxes[0], counts);
    while (int(boxes.size()) < nColours) {
        auto widest = std::max_element(boxes.begin(), boxes.end(), [](const CColourBox& a, const CColourBox& b) {
            // Pixels times range: a box of 1000 pixels with range 4 (4000) is split before one of
            // 100 pixels with range 31 (3100).
            return double(a.nPixels) * a.nRange < double(b.nPixels) * b.nRange;
        });
        // Every box holds at least one pixel, so a largest product of 0 means that all boxes are
        // single cells. The result then has fewer than nColours boxes.
        if (widest->nRange == 0)
            break;
        const int nChannel = widest->nLongest;
        std::vector<int>& cells = widest->cells;
        std::sort(cells.begin(), cells.end(),
                  [nChannel](int a, int b) { return Channel(a, nChannel) < Channel(b, nChannel); });
        long long nHalf = 0;
        std::size_t nSplit = 0;
        // Moves cells to the lower half until it has at least half the pixels, but leaves one for
        // the upper. Counts 5, 1, 1, 1 split after the first cell; 1, 1, 1, 5 split after the
        // third.
        while (nSplit + 1 < cells.size() && 2 * nHalf < widest->nPixels)
            nHalf += counts[cells[nSplit++]];
        nSplit = std::max<std::size_t>(nSplit, 1);
        CColourBox upper;
        upper.cells.assign(cells.begin() + std::ptrdiff_t(nSplit), cells.end());
        cells.resize(nSplit);
        Measure(*widest, counts);
        Measure(upper, counts);
        // Must come last: growing the vector can move the boxes, which would leave `widest` and
        // `cells` dangling.
        boxes.push_back(std::move(upper));
    }
    return boxes;
}

QImage QuantiseTo256(const QImage& picture)
{
    constexpr int kCells = 1 << 15;
    // Keeps the top five bits of each channel. 0xff9cc8f0 gives 19, 25 and 30, so cell 19 * 1024 +
    // 25 * 32 + 30 = 20286.
    auto CellOf = [](QRgb c) { return (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3; };
    // The sums keep the full 8-bit values, so a palette entry is a true mean and not one of 32
    // coarse levels.
    std::vector<long long> counts(kCells), sums(std::size_t(kCells) * 3);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            const int nCell = CellOf(c);
            ++counts[nCell];
            sums[3 * nCell] += qRed(c);
            sums[3 * nCell + 1] += qGreen(c);
            sums[3 * nCell + 2] += qBlue(c);
        }
    }
    const std::vector<CColourBox> boxes = MedianCut(counts, 256);
    QList<QRgb> palette;
    // Cells without pixels stay 0 and are never looked up, because the last pass reads the same
    // picture that was counted. An index fits a byte as long as MedianCut is asked for no more
    // than 256 boxes.
    std::vector<uchar> entryOfCell(kCells);
    for (const CColourBox& box : boxes) {
        long long rgb[3] = {};
        for (int nCell : box.cells)
            for (int c = 0; c < 3; ++c)
                rgb[c] += sums[3 * nCell + c];
        const long long n = std::max(1LL, box.nPixels);
        for (int nCell : box.cells)
            entryOfCell[nCell] = uchar(palette.size());
        palette.push_back(qRgb(int(rgb[0] / n), int(rgb[1] / n), int(rgb[2] / n)));
    }
    QImage indexed(picture.size(), QImage::Format_Indexed8);
    indexed.setColorTable(palette);
    for (int y = 0; y < picture.height(); ++y) {
        uchar* pRow = indexed.scanLine(y);
        for (int x = 0; x < picture.width(); ++x)
            pRow[x] = entryOfCell[CellOf(picture.pixel(x, y))];
    }
    return indexed;
}
} // namespace

QImage SplashPicture()
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Has to come first: a new QImage is uninitialised, and this covers every pixel before
    // anything translucent is blended on top.
    DrawBackground(p);
    const QImage scene = DrawScene();
    // Each card lies 38 pixels right of and 58 below the one before and covers part of it, so the
    // order of the calls decides which is in front. The label at the top left of each stays
    // visible.
    DrawCard(p, scene, QPoint(300, 34), "Image");
    DrawCard(p, EdgeCard(scene), QPoint(338, 92), "Edges");
    DrawCard(p, RegionCard(scene), QPoint(376, 150), "Regions");
    DrawTitle(p);
    // Finishes the painting before the pixels are read back.
    p.end();
    return QuantiseTo256(picture);
}
