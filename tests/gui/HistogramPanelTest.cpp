// View > Histogram Panel: a dock of the frame showing the image's and the result's counts of every
// pixel, following a new result, with the log switch; the Histogram menu's window is untouched.
#include "GuiTestSupport.h"

#include "res/Resource.h"
#include "support/TestSupport.h"
#include "view/CorvalaView.h"
#include "view/HistogramPanel.h"

#include <QApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

TEST(HistogramPanel, ShowsTheImageAndTheResultAndFollowsANewResult)
{
    CFrameFixture f;
    const std::string photo = TestDataPath("photos/coffee.bmp");
    if (photo.empty())
        GTEST_SKIP() << "no test photos";
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(photo)));
    CCorvalaView& view = f.View();
    int w = 0, h = 0;
    view.GetImageSize(w, h);
    f.frame->OnCmdMsg(ID_VIEW_HISTOGRAM_PANEL);
    CHistogramPanel* pPanel = view.HistogramPanel();
    ASSERT_NE(pPanel, nullptr);
    EXPECT_EQ(f.frame->dockWidgetArea(pPanel), Qt::RightDockWidgetArea);
    ASSERT_TRUE(WaitUntil([&] { return !pPanel->IsCounting() && pPanel->ImageCounts(); }));
    EXPECT_EQ(pPanel->ImageCounts()->nPixels, std::int64_t(w) * h);
    EXPECT_FALSE(pPanel->ResultCounts());
    // The image's counts are those of the picture the view shows.
    const CPanelHistograms shown = CountPanelHistograms(*view.DocumentPicture());
    EXPECT_EQ(pPanel->ImageCounts()->channels, shown.channels);

    f.frame->OnCmdMsg(ID_INVERT_COLOURS);
    ASSERT_TRUE(WaitForCommand(view));
    view.repaint();
    ASSERT_TRUE(WaitUntil([&] { return !pPanel->IsCounting() && pPanel->ResultCounts(); }));
    // The result's counts are of the new result, not the image's (inverted but for its border).
    EXPECT_EQ(pPanel->ResultCounts()->channels, CountPanelHistograms(view.m_bmpResult, h).channels);
    EXPECT_NE(pPanel->ResultCounts()->channels, shown.channels);
    EXPECT_NE(pPanel->StatisticsText().indexOf("result n=" + QString::number(std::int64_t(w) * h)), -1)
        << pPanel->StatisticsText().toStdString();
    pPanel->SetLog(true);
    EXPECT_TRUE(pPanel->IsLog());

    f.frame->OnCmdMsg(ID_VIEW_HISTOGRAM_PANEL);
    EXPECT_TRUE(pPanel->isHidden());
}

TEST(HistogramPanel, ALargePictureIsCountedOffTheWindowsThreadAndWhole)
{
    CFrameFixture f;
    // Above a megapixel the panel counts on its own thread.
    const std::string path = TempPath("panel-large.bmp");
    WriteBmp24(path, 1300, 900, [](int x, int y) { return RGB(x % 256, y % 256, (x + y) % 7); });
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(path)));
    f.frame->OnCmdMsg(ID_VIEW_HISTOGRAM_PANEL);
    CHistogramPanel* pPanel = f.View().HistogramPanel();
    ASSERT_NE(pPanel, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !pPanel->IsCounting() && pPanel->ImageCounts(); }));
    EXPECT_EQ(pPanel->ImageCounts()->nPixels, 1300 * 900);
    // Red runs 0..255 five times across and then 0..19: 5 * 900 pixels of each value, 6 * 900 below 20.
    EXPECT_EQ(pPanel->ImageCounts()->channels[kPanelRed][19], 6 * 900);
    EXPECT_EQ(pPanel->ImageCounts()->channels[kPanelRed][20], 5 * 900);
    std::int64_t nBlue = 0;
    for (int v = 0; v < 7; ++v)
        nBlue += pPanel->ImageCounts()->channels[kPanelBlue][v];
    EXPECT_EQ(nBlue, 1300 * 900);
}
