// Icon 128: a light "C" around a 3 x 3 kernel whose centre tap glows amber, on a deep blue tile.
// Drawn for each size with its strokes snapped to whole pixels, so it stays crisp from 16 px up.
#include "res/ResourceImages.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {
constexpr QRgb kTileTop = 0xff2c4185;
constexpr QRgb kTileBottom = 0xff0f6f80;
constexpr QRgb kRing = 0xfff4f7fc;
constexpr QRgb kTap = 0xffffa733;

void DrawTile(QPainter& p, int nSize)
{
    const qreal fInset = nSize >= 32 ? nSize / 32.0 : 0.0;
    const QRectF tile(fInset, fInset, nSize - 2 * fInset, nSize - 2 * fInset);
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0, QColor::fromRgb(kTileTop));
    fill.setColorAt(1, QColor::fromRgb(kTileBottom));
    const qreal fRadius = tile.width() * 0.2;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(tile, fRadius, fRadius);
    if (nSize >= 48) {
        // A faint sheen on the upper half gives the tile some depth at large sizes.
        QLinearGradient sheen(tile.topLeft(), QPointF(tile.left(), tile.center().y()));
        sheen.setColorAt(0, QColor(255, 255, 255, 46));
        sheen.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(sheen);
        p.drawRoundedRect(tile, fRadius, fRadius);
    }
}

void DrawRing(QPainter& p, int nSize)
{
    // The outer edge falls on a pixel boundary where the ring is widest (left, top, bottom).
    const qreal fWidth = std::max(2.0, std::round(nSize * 19.0 / 128));
    const qreal fRadius = std::round(nSize * 44.0 / 128) - fWidth / 2;
    const QPointF centre(nSize / 2.0, nSize / 2.0);
    QPen pen(QColor::fromRgb(kRing), fWidth, Qt::SolidLine, nSize >= 32 ? Qt::RoundCap : Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF box(centre.x() - fRadius, centre.y() - fRadius, 2 * fRadius, 2 * fRadius);
    p.drawArc(box, 42 * 16, 276 * 16); // open on the right
}

void DrawKernel(QPainter& p, int nSize)
{
    p.setPen(Qt::NoPen);
    if (nSize < 24) {
        const int nCell = 2;
        const int nOrigin = (nSize - nCell) / 2;
        p.fillRect(nOrigin, nOrigin, nCell, nCell, QColor::fromRgb(kTap));
        return;
    }
    const int nCell = std::max(2, int(std::lround(nSize * 9.0 / 128)));
    const int nGap = std::max(1, int(std::lround(nSize * 3.0 / 128)));
    const int nGrid = 3 * nCell + 2 * nGap;
    const int nOrigin = (nSize - nGrid) / 2;
    if (nSize >= 48) {
        QRadialGradient glow(QPointF(nSize / 2.0, nSize / 2.0), nCell * 1.6);
        glow.setColorAt(0, QColor(0xff, 0xa7, 0x33, 150));
        glow.setColorAt(1, QColor(0xff, 0xa7, 0x33, 0));
        p.setBrush(glow);
        p.drawEllipse(QPointF(nSize / 2.0, nSize / 2.0), nCell * 1.6, nCell * 1.6);
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const bool bCentre = r == 1 && c == 1;
            const QColor colour = bCentre ? QColor::fromRgb(kTap) : QColor(255, 255, 255, 120);
            p.fillRect(nOrigin + c * (nCell + nGap), nOrigin + r * (nCell + nGap), nCell, nCell, colour);
        }
    }
}
} // namespace

QImage ApplicationIconImage(int nSize)
{
    QImage image(nSize, nSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawTile(p, nSize);
    DrawRing(p, nSize);
    DrawKernel(p, nSize);
    p.end();
    return image;
}
