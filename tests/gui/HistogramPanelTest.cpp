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
