/*
 * Drives the mask dialog through its own widgets, as a user would, and checks what ends up in its
 * public mask. The nine edits and the list are found by object name, so renaming a widget breaks
 * the lookups. Choosing an operator fills both the grid and the mask at once, while typed text
 * reaches the mask only through OK, which reads all nine edits back. The tests follow these two
 * paths and the ways out: OK, Cancel, Enter, Escape and the modal loop.
 */
#include "edge/filterdlg.h"
#include "DialogTestApp.h"
#include "edge/MaskOperators.h"
#include "platform/qt/ModalRun.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>

namespace {
using Mask = std::array<float, 9>;

// GoogleTest builds a new fixture for each test, so m_dlg starts out hidden and with a zero mask;
// most tests must call show() first to get the opening operator.
class FilterDlgTest : public ::testing::Test {
protected:
    // Cells are numbered 0 to 8 row by row and map to edit1000 to edit1008; cell 5, the right end
    // of the middle row, is edit1005.
    QLineEdit* Edit(int i) { return m_dlg.findChild<QLineEdit*>(QString("edit%1").arg(1000 + i)); }
    QComboBox* Combo() { return m_dlg.findChild<QComboBox*>("combo1009"); }
    QPushButton* Button(const char* pszName) { return m_dlg.findChild<QPushButton*>(pszName); }

    // What a user does when picking an item from the list.
    void Choose(int nIndex)
    {
        // setCurrentIndex does not send activated, which Qt keeps for user actions, so the signal
        // is emitted by hand.
        Combo()->setCurrentIndex(nIndex);
        emit Combo()->activated(nIndex);
    }
    QStringList Texts()
    {
        QStringList texts;
        for (int i = 0; i < 9; ++i)
            texts << Edit(i)->text();
        return texts;
    }
    Mask Members() const
    {
        // Copied into a std::array because plain arrays cannot be compared by value with ==.
        Mask mask;
        std::copy(std::begin(m_dlg.m_fMask), std::end(m_dlg.m_fMask), mask.begin());
        return mask;
    }

    CFilterDlg m_dlg;
};

// The grid shows six significant digits: the stored 1/6 or so appears as 0.166667.
const QStringList kApproxTexts = {"0.166667", "0.666667", "0.166667", "0.666667", "-3.33333",
                                  "0.666667", "0.166667", "0.666667", "0.166667"};
} // namespace

TEST_F(FilterDlgTest, ControlsAndZeroMaskAtConstruction)
{
    EXPECT_EQ(m_dlg.windowTitle(), "Mask Settings");
    EXPECT_EQ(Members(), Mask{});
    ASSERT_NE(Combo(), nullptr);
    EXPECT_TRUE(Combo()->isEditable());
    // ASSERT, since the loop reads six items and six table entries.
    ASSERT_EQ(Combo()->count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Combo()->itemText(i).toStdString(), kMaskOperators[i].pszName);
    for (int i = 0; i < 9; ++i)
        ASSERT_NE(Edit(i), nullptr) << i;
    EXPECT_TRUE(Button("ok")->isDefault());
    // The grid reads row by row, left to right.
    EXPECT_LT(Edit(0)->x(), Edit(1)->x());
    EXPECT_LT(Edit(1)->x(), Edit(2)->x());
    EXPECT_EQ(Edit(0)->x(), Edit(3)->x());
    EXPECT_LT(Edit(2)->y(), Edit(5)->y());
    EXPECT_LT(Edit(5)->y(), Edit(8)->y());
}

TEST_F(FilterDlgTest, OpensOnLaplacianApproximation)
{
    m_dlg.show();
    EXPECT_EQ(Combo()->currentIndex(), 1);
    EXPECT_EQ(Combo()->currentText(), "Laplacian Approximation");
    EXPECT_EQ(Texts(), kApproxTexts);
    // On opening, the mask has the table's full-precision values although the grid already shows
    // rounded text.
    EXPECT_EQ(Members(), std::to_array(kMaskOperators[1].fMask));
    EXPECT_EQ(m_dlg.focusWidget(), Edit(0));
}

TEST_F(FilterDlgTest, OkAtOnceGivesTheSixDigitValues)
{
    m_dlg.show();
    Button("ok")->click();
    EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(m_dlg.isVisible());
    // OK reads the rounded texts back, so an untouched dialog still changes the mask: cell 0
    // becomes 0.166667f, which is not the table's value.
    const float a = 0.166667f, b = 0.666667f, c = -3.33333f;
    EXPECT_EQ(Members(), (Mask{a, b, a, b, c, b, a, b, a}));
    EXPECT_NE(m_dlg.m_fMask[0], kMaskOperators[1].fMask[0]);
}

TEST_F(FilterDlgTest, EachOperatorFillsTheGrid)
{
    const QStringList expected[6] = {
        {"1", "1", "1", "1", "-8", "1", "1", "1", "1"},     kApproxTexts,
        {"-1", "-2", "-1", "0", "0", "0", "1", "2", "1"},   {"-1", "-1", "-1", "0", "0", "0", "1", "1", "1"},
        {"5", "5", "-3", "5", "0", "-3", "-3", "-3", "-3"}, {"-1", "0", "-1", "0", "4", "0", "-1", "0", "-1"},
    };
    m_dlg.show();
    // The dialog opens on 1, so starting with 2 and ending with 1 makes each choice a real change
    // of index.
    for (int nIndex : {2, 0, 3, 5, 4, 1}) {
        Choose(nIndex);
        EXPECT_EQ(Texts(), expected[nIndex]) << nIndex;
        // Operator 1 is compared by its texts alone here.
        if (nIndex != 1) {
            EXPECT_EQ(Members(), std::to_array(kMaskOperators[nIndex].fMask)) << nIndex;
        }
    }
}

TEST_F(FilterDlgTest, LaplacianThenOk)
{
    m_dlg.show();
    Choose(0);
    Button("ok")->click();
    EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Members(), (Mask{1, 1, 1, 1, -8, 1, 1, 1, 1}));
}

TEST_F(FilterDlgTest, CancelKeepsTheOperatorLastChosenNotTheTypedValue)
{
    m_dlg.show();
    Choose(4);
    Edit(4)->setText("9");
    Button("cancel")->click();
    EXPECT_EQ(m_dlg.result(), QDialog::Rejected);
    // The centre is 0 from operator 4, not the typed 9: choosing wrote the mask, typing did not.
    EXPECT_EQ(Members(), (Mask{5, 5, -3, 5, 0, -3, -3, -3, -3}));
}

TEST_F(FilterDlgTest, TypedValuesReachTheMaskOnOk)
{
    m_dlg.show();
    Choose(3);
    // Blanks around a number and exponent notation are both accepted.
    Edit(4)->setText(" 2.5 ");
    Edit(8)->setText("-1e-3");
    Button("ok")->click();
    EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Members(), (Mask{-1, -1, -1, 0, 2.5f, 0, 1, 1, -0.001f}));
}

TEST_F(FilterDlgTest, TextThatIsNotANumberIsRefusedOnce)
{
    // No number, nothing at all, a decimal comma and a value too large for the type. Each text
    // gets its own dialog, and the other eight cells stay valid, so exactly one message is due.
    for (const char* pszText : {"abc", "", "1,5", "1e999"}) {
        CFilterDlg dlg;
        dlg.show();
        auto* pEdit = dlg.findChild<QLineEdit*>("edit1005");
        pEdit->setText(pszText);
        CMessageBoxRecorder recorder;
        dlg.findChild<QPushButton*>("ok")->click();
        ASSERT_EQ(recorder.messages.size(), 1u) << pszText;
        EXPECT_EQ(recorder.messages[0].strText, "Please enter a number.");
        EXPECT_EQ(dlg.focusWidget(), pEdit) << pszText;
        EXPECT_TRUE(dlg.isVisible()) << pszText;
        EXPECT_NE(dlg.result(), QDialog::Accepted) << pszText;
    }
}

TEST_F(FilterDlgTest, EnterRefusesLikeOkAndEscapeCancels)
{
    m_dlg.show();
    Edit(0)->setText("x");
    {
        // The recorder lives only for the Enter step and is gone before Escape is sent.
        CMessageBoxRecorder recorder;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(Edit(0), &enter);
        EXPECT_EQ(recorder.messages.size(), 1u);
        EXPECT_TRUE(m_dlg.isVisible());
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(Edit(0), &escape);
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.result(), QDialog::Rejected);
    // The refused OK and the cancel both left the opening mask as it was.
    EXPECT_EQ(Members(), std::to_array(kMaskOperators[1].fMask));
}

TEST_F(FilterDlgTest, ArrowKeyInTheListSelectsTheNextOperator)
{
    m_dlg.show();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(Combo(), &down);
    // From the opening index 1, one step down gives 2.
    EXPECT_EQ(Combo()->currentIndex(), 2);
    EXPECT_EQ(Members(), std::to_array(kMaskOperators[2].fMask));
    EXPECT_EQ(Edit(1)->text(), "-2");
}

TEST_F(FilterDlgTest, RunsModallyThroughTheEventLoop)
{
    // exec() shows the dialog (running OnInitDialog); a queued click on OK closes it.
    QTimer::singleShot(0, &m_dlg, [this] { Button("ok")->click(); });
    EXPECT_EQ(RunModal(m_dlg), QDialog::Accepted);
    EXPECT_FLOAT_EQ(m_dlg.m_fMask[4], -3.33333f);
}
