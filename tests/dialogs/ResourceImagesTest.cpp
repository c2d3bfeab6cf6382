/*
 * Checks the program's built-in pictures by size, transparency and palette rather than against
 * stored copies. The icon and cursor tests go through QPixmap, which needs a running Qt
 * application, supplied by DialogTestApp.h.
 */
#include "res/ResourceImages.h"
#include "DialogTestApp.h"

#include <QPixmap>

#include <gtest/gtest.h>

#include <set>

namespace {
// Counts each pixel that is not fully transparent, so half-transparent ones are included.
int OpaquePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) != 0;
    return n;
}
} // namespace

TEST(ResourceImagesTest, NineDistinctToolbarImagesOf16By15)
{
    std::set<QByteArray> seen;
    for (int i = 0; i < 9; ++i) {
        const QImage image = ToolbarImage(i);
        ASSERT_EQ(image.size(), QSize(16, 15)) << i;
        EXPECT_TRUE(image.hasAlphaChannel()) << i;
        EXPECT_GT(OpaquePixels(image), 30) << i;
        EXPECT_LT(OpaquePixels(image), 16 * 15) << i; // something of the toolbar shows through
        // QByteArray copies the bytes, so the set stays valid after the image goes; equal pictures
        // would collapse into one entry.
        seen.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes())));
    }
    EXPECT_EQ(seen.size(), 9u);
    // Indexes just outside 0 to 8 give a null image.
    EXPECT_TRUE(ToolbarImage(-1).isNull());
    EXPECT_TRUE(ToolbarImage(9).isNull());
}

TEST(ResourceImagesTest, ApplicationIconAtEverySize)
{
    const QIcon icon = ApplicationIcon();
    for (int nSize : {16, 32, 48, 128}) {
        const QImage image = icon.pixmap(nSize, nSize).toImage();
        // QIcon does not enlarge a pixmap, so a missing 128 size would come back smaller and fail
        // here.
        ASSERT_EQ(image.size(), QSize(nSize, nSize)) << nSize;
        // Opaque in the middle, the tile's corners rounded off.
        EXPECT_EQ(qAlpha(image.pixel(nSize / 2, nSize / 2)), 255) << nSize;
        EXPECT_LT(qAlpha(image.pixel(0, 0)), 255) << nSize;
    }
}

TEST(ResourceImagesTest, NoImageCursorIs32By32WithItsHotSpotOnTheTip)
{
    const QCursor cursor = NoImageCursor();
    const QImage image = cursor.pixmap().toImage();
    ASSERT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(cursor.hotSpot(), QPoint(0, 0));
    // The hot spot pixel itself must be visible, or the cursor would point with nothing.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(image.pixel(31, 0)), 0);
}

TEST(ResourceImagesTest, SplashIs560By341With256PaletteColours)
{
    const QImage splash = SplashPicture();
    ASSERT_EQ(splash.size(), QSize(560, 341));
    // Must hold before the rows are read below, where one byte is taken as one palette index.
    ASSERT_EQ(splash.format(), QImage::Format_Indexed8);
    ASSERT_GT(splash.colorCount(), 16);
    ASSERT_LE(splash.colorCount(), 256);
    std::set<int> used;
    for (int y = 0; y < splash.height(); ++y) {
        const uchar* pRow = splash.constScanLine(y);
        for (int x = 0; x < splash.width(); ++x) {
            // An index past the palette would have no colour.
            ASSERT_LT(pRow[x], splash.colorCount());
            used.insert(pRow[x]);
        }
    }
    EXPECT_GT(used.size(), 100u); // a real picture, not a flat fill
}
