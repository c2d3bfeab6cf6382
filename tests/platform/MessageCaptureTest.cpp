// Message boxes shown while a CMessageCapture lives are kept for its thread only.
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {
// Puts a recording handler in place of the real message box, so a test can tell captured messages
// (absent from m_shown) from shown ones. The handler holds this fixture's pointer, so TearDown
// must put the previous one back before the fixture goes.
class MessageCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = SetMessageBoxHandler([this](const CMessageBoxRequest& request) {
            m_shown.push_back(request.strText);
            return IDOK;
        });
    }
    void TearDown() override { SetMessageBoxHandler(m_previous); }

    std::vector<std::string> m_shown;
    MessageBoxHandler m_previous;
};
} // namespace

TEST_F(MessageCapture, KeepsThisThreadsMessagesInOrderAndShowsThemAgainWhenGone)
{
    {
        const CMessageCapture capture;
        EXPECT_EQ(capture.Text(), "");
        EXPECT_EQ(ShowMessageBox("first", "caption", MB_OK), IDOK);
        ShowMessageBox("second\nwith a reason", "caption", MB_OK);
        {
            // While captures are nested, only the innermost one keeps a message: "inner" never
            // turns up in the outer text checked below.
            const CMessageCapture inner;
            ShowMessageBox("inner", "caption", MB_OK);
            EXPECT_EQ(inner.Text(), "inner");
        }
        ShowMessageBox("third", "caption", MB_OK);
        EXPECT_EQ(capture.Text(), "first\nsecond\nwith a reason\nthird");
        EXPECT_EQ(capture.Text(" "), "first second\nwith a reason third");
    }
    EXPECT_TRUE(m_shown.empty());
    ShowMessageBox("shown", "caption", MB_OK);
    EXPECT_EQ(m_shown, std::vector<std::string>{"shown"});
}

TEST_F(MessageCapture, OtherThreadsMessagesAreShown)
{
    const CMessageCapture capture;
    // Joining before the checks means m_shown is no longer being written when it is read.
    std::thread([] { ShowMessageBox("from another thread", "caption", MB_OK); }).join();
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(m_shown, std::vector<std::string>{"from another thread"});
}
