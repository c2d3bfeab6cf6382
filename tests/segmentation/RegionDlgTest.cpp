/*
 * Drives the seed dialog and the AskSeedPixel loop around it without a user. A hook set through
 * SetModalHook stands in for the modal run, and each queued answer types into the edits, presses
 * OK or Cancel and hands back the dialog's result. The tests then compare the returned flag, the
 * seed in the params, the number of dialogs shown and the recorded messages. The hook and the
 * remembered click outlive a single dialog, so both have to be put back once a test is done with
 * them.
 */
#include "segmentation/RegionDlg.h"
#include "platform/qt/ModalRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <deque>
#include <functional>
#include <string>

namespace {
// One application for the whole program, destroyed at its end so that its font caches go too.
class CApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { delete QApplication::instance(); }
};

void EnsureApplication()
{
    // Static because QApplication keeps referring to argc and argv for as long as it lives, well
    // past this call.
    static int argc = 1;
    static char name[] = "corvala_segmentation_gui_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        new QApplication(argc, argv);
        ::testing::AddGlobalTestEnvironment(new CApplicationEnvironment);
    }
}

// Answers each seed dialog with the next step: a typed seed and OK, or Cancel.
class CSeedAnswers {
public:
    explicit CSeedAnswers(std::deque<std::function<int(CRegionDlg&)>> answers) : m_answers(std::move(answers))
    {
        // The lambda holds this, so the hook must not outlast the object; the destructor puts the
        // previous one back.
        m_previous = SetModalHook([this](QDialog& dialog) {
            // A cast to a reference throws when another kind of dialog turns up, which fails the
            // test.
            auto& dlg = dynamic_cast<CRegionDlg&>(dialog);
            ++nShown;
            // One dialog too many is recorded as a failure and then cancelled, as front() on an
            // empty deque is undefined.
            EXPECT_FALSE(m_answers.empty());
            if (m_answers.empty())
                return int(QDialog::Rejected);
            auto answer = std::move(m_answers.front());
            m_answers.pop_front();
            return answer(dlg);
        });
    }
    ~CSeedAnswers() { SetModalHook(m_previous); }
    int nShown = 0;

private:
    std::deque<std::function<int(CRegionDlg&)>> m_answers;
    ModalHook m_previous;
};

// Compares the whole text, including the ampersand of a shortcut as in "&Last Click"; nullptr when
// no button matches.
QPushButton* Button(CRegionDlg& dlg, const QString& text)
{
    for (QPushButton* pButton : dlg.findChildren<QPushButton*>())
        if (pButton->text() == text)
            return pButton;
    return nullptr;
}

// The returned function copies the two pointers, not the characters, so pass literals or strings
// that outlive it.
std::function<int(CRegionDlg&)> Type(const char* pszX, const char* pszY)
{
    return [=](CRegionDlg& dlg) {
        dlg.m_pEditXseed->setText(pszX);
        dlg.m_pEditYseed->setText(pszY);
        // OnOK may refuse the text and leave the dialog open; result() is then still Rejected.
        dlg.OnOK();
        return dlg.result();
    };
}

std::function<int(CRegionDlg&)> Cancel()
{
    return [](CRegionDlg& dlg) {
        Button(dlg, "Cancel")->click();
        return dlg.result();
    };
}

} // namespace

TEST(RegionDlg, ShowsOneAndOneButHoldsZeros)
{
    EnsureApplication();
    CRegionDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Seed Pixels");
    EXPECT_EQ(dlg.m_pEditXseed->text(), "1");
    EXPECT_EQ(dlg.m_pEditYseed->text(), "1");
    // The edits' starting text and the members differ on purpose: the members take the typed
    // values at OK.
    EXPECT_EQ(dlg.m_nXseed, 0);
    EXPECT_EQ(dlg.m_nYseed, 0);
    QStringList labels;
    for (QLabel* pLabel : dlg.findChildren<QLabel*>())
        labels << pLabel->text();
    EXPECT_EQ(labels, QStringList({"     Enter the seed Pixel for Region Growing.", "Xseed", "Yseed"}));
    ASSERT_TRUE(Button(dlg, "OK") && Button(dlg, "Cancel"));
    EXPECT_TRUE(Button(dlg, "OK")->isDefault());
    EXPECT_LT(dlg.m_pEditXseed->geometry().top(), dlg.m_pEditYseed->geometry().top());

    // OK reads both edits; Cancel leaves the members as they are.
    dlg.m_pEditXseed->setText("-12");
    // Blanks around the number are accepted. The -12 above passes too, since the dialog checks
    // only for an integer and the range is judged afterwards.
    dlg.m_pEditYseed->setText(" 34 ");
    Button(dlg, "OK")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nXseed, -12);
    EXPECT_EQ(dlg.m_nYseed, 34);

    CRegionDlg cancelled;
    cancelled.m_pEditXseed->setText("5");
    Button(cancelled, "Cancel")->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.m_nXseed, 0);
}

TEST(RegionDlg, RejectedSeedsShowTheirMessageThenTheDialogAgain)
{
    EnsureApplication();
    CMessageBoxRecorder recorder;
    // On a 20 x 10 image X runs from 1 to 19 and Y from 1 to 9. So 20,7 and 3,10 are each one too
    // far, and 19,9 is the last valid seed. The pair -1,0 breaks two rules and must get the
    // negative message, which pins the order of those tests.
    CSeedAnswers answers(
        {Type("0", "7"), Type("-1", "7"), Type("-1", "0"), Type("20", "7"), Type("3", "10"), Type("19", "9")});
    CCommandParams params;
    EXPECT_TRUE(AskSeedPixel(params, 20, 10));
    EXPECT_EQ(answers.nShown, 6);
    EXPECT_EQ(params.nSeedX, 19);
    EXPECT_EQ(params.nSeedY, 9);

    const std::string outOfImage =
        "The seed pixel is out of image.Unable to Region grow.\n\nPress OK to re-enter the seed pixel.";
    const std::string negative = "Negative value for coordinates not allowed.\n\nPress OK to re-enter the seed pixel.";
    const struct {
        std::string strText;
        unsigned nType;
    } expected[] = {
        {"Zeros are illegal coordinates", MB_OK | MB_ICONEXCLAMATION},
        {negative, MB_OK | MB_ICONEXCLAMATION},
        {negative, MB_OK | MB_ICONEXCLAMATION},
        {outOfImage, MB_OK | MB_ICONINFORMATION},
        {outOfImage, MB_OK | MB_ICONINFORMATION},
    };
    // Asserted, not expected, because the loop below indexes the messages by the same count.
    ASSERT_EQ(recorder.messages.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(recorder.messages[i].strText, expected[i].strText) << i;
        EXPECT_EQ(recorder.messages[i].strCaption, "Error in Region Growing.") << i;
        EXPECT_EQ(recorder.messages[i].nType, expected[i].nType) << i;
    }
}

TEST(RegionDlg, CancelEndsTheCommand)
{
    EnsureApplication();
    CMessageBoxRecorder recorder;
    {
        CSeedAnswers answers({Cancel()});
        CCommandParams params;
        EXPECT_FALSE(AskSeedPixel(params, 2, 2));
        EXPECT_EQ(answers.nShown, 1);
        // The cancelled dialog's seed must not reach the params: an untouched dialog holds 0, not
        // 1.
        EXPECT_EQ(params.nSeedX, 1);
    }
    {
        CSeedAnswers answers({Type("0", "0"), Cancel()});
        CCommandParams params;
        EXPECT_FALSE(AskSeedPixel(params, 8, 8));
        EXPECT_EQ(answers.nShown, 2);
    }
    // The recorder spans both blocks, so a single message also shows that Cancel itself reports
    // nothing.
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].strText, "Zeros are illegal coordinates");
}

// No seed passes on an image 1 pixel wide or high: it is said once, without asking for one.
TEST(RegionDlg, ImagesTooSmallForASeedAreSaidToBeWithoutTheDialog)
{
    EnsureApplication();
    for (auto [w, h] : {std::pair{1, 1}, {1, 7}, {7, 1}}) {
        CMessageBoxRecorder recorder;
        // Not meant to be used: should a dialog appear after all, this answer ends it and the
        // count of 0 fails.
        CSeedAnswers answers({Cancel()});
        CCommandParams params;
        EXPECT_FALSE(AskSeedPixel(params, w, h));
        EXPECT_EQ(answers.nShown, 0);
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_NE(recorder.messages[0].strText.find("too small for region growing"), std::string::npos);
        // With a side of 1 the usual range, 1 to side - 1, would read "from 1 to 0".
        EXPECT_EQ(recorder.messages[0].strText.find("from 1 to 0"), std::string::npos);
        EXPECT_EQ(recorder.messages[0].strCaption, "Error in Region Growing.");
    }
}

TEST(RegionDlg, TextThatIsNoIntegerKeepsTheDialogOpen)
{
    EnsureApplication();
    CMessageBoxRecorder recorder;
    // One answer covers both attempts, because refused text keeps the same dialog open instead of
    // bringing up a new one.
    CSeedAnswers answers({[](CRegionDlg& dlg) {
        dlg.m_pEditXseed->setText("4");
        dlg.m_pEditYseed->setText("abc");
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        return Type("4", "5")(dlg);
    }});
    CCommandParams params;
    EXPECT_TRUE(AskSeedPixel(params, 8, 8));
    EXPECT_EQ(params.nSeedX, 4);
    EXPECT_EQ(params.nSeedY, 5);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].strText, "Please enter an integer.");
}

TEST(RegionDlg, LastClickButtonFillsInTheRememberedPixel)
{
    EnsureApplication();
    // The remembered pixel is shared by the whole program, so it is cleared here and again at the
    // end.
    RememberClickedPixel(std::nullopt);
    {
        CRegionDlg dlg;
        ASSERT_NE(Button(dlg, "&Last Click"), nullptr);
        EXPECT_FALSE(Button(dlg, "&Last Click")->isEnabled());
    }
    // Inside the 200 x 100 image used below, so the filled-in seed passes without a message.
    RememberClickedPixel(QPoint(120, 45));
    CMessageBoxRecorder recorder;
    CSeedAnswers answers({[](CRegionDlg& dlg) {
        // The edits still start at 1; the button fills them in.
        EXPECT_EQ(dlg.m_pEditXseed->text(), "1");
        EXPECT_EQ(dlg.m_pEditYseed->text(), "1");
        Button(dlg, "&Last Click")->click();
        EXPECT_EQ(dlg.m_pEditXseed->text(), "120");
        EXPECT_EQ(dlg.m_pEditYseed->text(), "45");
        dlg.OnOK();
        return dlg.result();
    }});
    CCommandParams params;
    EXPECT_TRUE(AskSeedPixel(params, 200, 100));
    EXPECT_EQ(params.nSeedX, 120);
    EXPECT_EQ(params.nSeedY, 45);
    EXPECT_TRUE(recorder.messages.empty());
    RememberClickedPixel(std::nullopt);
}
