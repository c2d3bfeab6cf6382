// The edge-detection settings: commands, check marks and pressed buttons, the formula drop-down and
// the mask dialog.
#include "GuiTestSupport.h"

#include "app/EditToolBar.h"
#include "edge/filterdlg.h"
#include "platform/qt/PopupMenuRun.h"
#include "res/Resource.h"
#include "view/CorvalaView.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {
// What the user sees: menu check marks and pressed toolbar buttons, after an update.
std::map<int, bool> Marks(CMainFrame& frame)
{
    // The refresh has to come first, because the marks are read from the actions and would
    // otherwise show the state before the last command.
    frame.UpdateCommandUI();
    std::map<int, bool> marks;
    for (int nId : {ID_MONOCHROME, ID_COLOUR, ID_DIFFERENCE_AND, ID_DIFFERENCE_OR, ID_SUMMATION, ID_RESOLUTION_LOW,
                    ID_RESOLUTION_MEDIUM, ID_RESOLUTION_HIGH}) {
        // An ID without a menu action yields a null pointer here and is recorded as unmarked, so
        // its key is still in the map.
        QAction* pAction = frame.MenuActionsOf(nId).value(0);
        marks[nId] = pAction && pAction->isCheckable() && pAction->isChecked();
    }
    for (int nId : {ID_OUTPUT_TYPE, ID_INVERSE}) {
        QAction* pAction = frame.GetToolBar()->ActionOf(nId);
        marks[nId] = pAction->isCheckable() && pAction->isChecked();
    }
    // An unmarked item is drawn as a plain one, without an empty check box.
    for (const auto& [nId, bMarked] : marks) {
        // An ID with a menu action is checked there; the toolbar's action is only the fallback for
        // an ID that no menu holds.
        QAction* pAction = frame.MenuActionsOf(nId).value(0, frame.GetToolBar()->ActionOf(nId));
        EXPECT_EQ(pAction->isCheckable(), bMarked) << nId;
    }
    return marks;
}

// Stands in for the user at a popup menu: while it lives, its hook records what each menu offers
// and answers with a fixed choice. One hook is set at a time and the destructor clears it, so a
// recorder must be gone before the next one is made, or its end would remove the newer hook.
class CPopupRecorder {
public:
    // nChoose is the zero-based position of the entry to pick; a negative number picks nothing, as
    // when the user dismisses the menu.
    explicit CPopupRecorder(int nChoose) : m_nChoose(nChoose)
    {
        // The hook captures this, so the object must stay where it is; that is why copying is
        // deleted.
        SetPopupMenuHook([this](QMenu& menu, const QPoint& at) -> QAction* {
            ++nShown;
            ptAt = at;
            strDefault = menu.defaultAction() ? menu.defaultAction()->text() : QString();
            // The texts and flags describe the latest menu only, while nShown keeps counting
            // across menus.
            texts.clear();
            bAnyCheckable = false;
            for (QAction* pAction : menu.actions()) {
                texts << pAction->text();
                bAnyCheckable |= pAction->isCheckable();
            }
            return m_nChoose >= 0 ? menu.actions().value(m_nChoose) : nullptr;
        });
    }
    ~CPopupRecorder() { SetPopupMenuHook({}); }
    CPopupRecorder(const CPopupRecorder&) = delete;
    CPopupRecorder& operator=(const CPopupRecorder&) = delete;

    int nShown = 0;
    QPoint ptAt;
    QString strDefault;
    QStringList texts;
    bool bAnyCheckable = false;

private:
    int m_nChoose;
};
} // namespace

TEST(SettingsCommands, FreshStartMarksSummationMonochromeAndMedium)
{
    CFrameFixture f;
    // The maps are compared whole, so the unmarked commands must be listed as false too.
    const std::map<int, bool> expected = {
        {ID_MONOCHROME, true},   {ID_COLOUR, false},         {ID_DIFFERENCE_AND, false},   {ID_DIFFERENCE_OR, false},
        {ID_SUMMATION, true},    {ID_RESOLUTION_LOW, false}, {ID_RESOLUTION_MEDIUM, true}, {ID_RESOLUTION_HIGH, false},
        {ID_OUTPUT_TYPE, false}, {ID_INVERSE, false},
    };
    EXPECT_EQ(Marks(*f.frame), expected);
}

TEST(SettingsCommands, CommandsChangeTheSettingsAndTheirMarks)
{
    CFrameFixture f;
    CCorvalaView& view = f.View();
    // A reference, not a copy, so each check below sees what the preceding command changed.
    const CViewSettings& s = view.m_settings;

    f.frame->OnCmdMsg(ID_OUTPUT_TYPE);
    EXPECT_TRUE(s.m_bColourOutput);
    EXPECT_TRUE(Marks(*f.frame)[ID_OUTPUT_TYPE]);
    EXPECT_TRUE(Marks(*f.frame)[ID_COLOUR]);
    f.frame->OnCmdMsg(ID_OUTPUT_TYPE);
    EXPECT_FALSE(s.m_bColourOutput);
    EXPECT_TRUE(Marks(*f.frame)[ID_MONOCHROME]);
    // Choosing Colour twice stays Colour, even though a checked item unchecks itself when clicked.
    f.frame->MenuActionsOf(ID_COLOUR).value(0)->trigger();
    f.frame->MenuActionsOf(ID_COLOUR).value(0)->trigger();
    EXPECT_TRUE(s.m_bColourOutput);
    EXPECT_TRUE(Marks(*f.frame)[ID_COLOUR]);
    f.frame->OnCmdMsg(ID_MONOCHROME);
    EXPECT_FALSE(s.m_bColourOutput);

    f.frame->OnCmdMsg(ID_DIFFERENCE_OR);
    EXPECT_EQ(s.m_nFormula, 1);
    // One snapshot serves both checks, showing that marking one formula unmarks the other in the
    // same update.
    const std::map<int, bool> marks = Marks(*f.frame);
    EXPECT_TRUE(marks.at(ID_DIFFERENCE_OR));
    EXPECT_FALSE(marks.at(ID_SUMMATION));
    f.frame->OnCmdMsg(ID_DIFFERENCE_AND);
    EXPECT_EQ(s.m_nFormula, 0);

    f.frame->OnCmdMsg(ID_RESOLUTION_LOW);
    EXPECT_EQ(s.m_nResolution, 15);
    const std::map<int, bool> low = Marks(*f.frame);
    EXPECT_TRUE(low.at(ID_RESOLUTION_LOW));
    EXPECT_FALSE(low.at(ID_RESOLUTION_MEDIUM));
    EXPECT_FALSE(low.at(ID_RESOLUTION_HIGH));
    f.frame->OnCmdMsg(ID_RESOLUTION_HIGH);
    EXPECT_EQ(s.m_nResolution, 1);
    // An ID that is no resolution command must leave the value as it was, here the 1 set by High.
    view.OnResolution(ID_SUMMATION);
    EXPECT_EQ(s.m_nResolution, 1);
}

TEST(SettingsCommands, InverseSwapsEdgeAndBackgroundColours)
{
    CFrameFixture f;
    const CViewSettings& s = f.View().m_settings;
    f.frame->OnCmdMsg(ID_INVERSE);
    EXPECT_TRUE(s.m_bInverse);
    EXPECT_EQ(s.m_crEdge, RGB(255, 255, 255));
    EXPECT_EQ(s.m_crBackground, RGB(0, 0, 0));
    EXPECT_TRUE(Marks(*f.frame)[ID_INVERSE]);
    // Switching back goes through the button's own action instead of OnCmdMsg, so both routes are
    // covered.
    f.frame->GetToolBar()->ActionOf(ID_INVERSE)->trigger();
    EXPECT_FALSE(s.m_bInverse);
    EXPECT_EQ(s.m_crEdge, RGB(0, 0, 0));
    EXPECT_EQ(s.m_crBackground, RGB(255, 255, 255));
    EXPECT_FALSE(Marks(*f.frame)[ID_INVERSE]);
}

TEST(SettingsCommands, FormulaDropDownShowsTheCurrentFormulaAsDefault)
{
    CFrameFixture f;
    QWidget* pButton = f.frame->GetToolBar()->ButtonOf(ID_FORMULA_TYPE);
    ASSERT_NE(pButton, nullptr);
    {
        // Position 0 is Difference-AND, so the formula goes from Summation to 0. The inner block
        // ends this recorder before the next one sets its hook.
        CPopupRecorder popup(0);
        f.frame->GetToolBar()->ActionOf(ID_FORMULA_TYPE)->trigger();
        ASSERT_EQ(popup.nShown, 1);
        EXPECT_EQ(popup.texts, (QStringList{"Difference-&AND", "Difference-&OR", "&Summation"}));
        EXPECT_EQ(popup.strDefault, "&Summation");
        EXPECT_FALSE(popup.bAnyCheckable);
        EXPECT_EQ(popup.ptAt.x(), pButton->mapToGlobal(QPoint(0, 0)).x());
        // The menu may open at the button's bottom edge or lower, but must not cover the button.
        EXPECT_GE(popup.ptAt.y(), pButton->mapToGlobal(pButton->rect().bottomLeft()).y());
    }
    EXPECT_EQ(f.View().m_settings.m_nFormula, 0);
    {
        // Dismissing the menu must keep formula 0, which is now also the default entry.
        CPopupRecorder popup(-1);
        f.frame->OnCmdMsg(ID_FORMULA_TYPE);
        EXPECT_EQ(popup.strDefault, "Difference-&AND");
    }
    EXPECT_EQ(f.View().m_settings.m_nFormula, 0);

    // Without the button, nothing drops.
    CPopupRecorder popup(0);
    // The recorder would pick the first entry if a menu did appear, so the count of 0 covers both
    // this direct call and the command after it.
    f.View().ShowDropDownMenu(ID_PROTOTYPING_RESOLUTION, IDR_RESOLUTION_MENU, 1);
    f.frame->OnCmdMsg(ID_PROTOTYPING_RESOLUTION);
    EXPECT_EQ(popup.nShown, 0);
}

TEST(SettingsCommands, MaskTakesTheDialogsValuesWhicheverButtonClosedIt)
{
    CFrameFixture f;
    for (bool bAccept : {true, false}) {
        // The two passes use different values, 1 to 9 and then -2.5 to 5.5, so the Cancel pass
        // can't succeed on what the OK pass left behind. All of them are exact as floats, which
        // allows the plain equality check.
        const float fBase = bAccept ? 1.0f : -2.5f;
        CModalRecorder modals([&](QDialog& dialog) {
            // The cast to a reference throws if another kind of dialog opens, rather than going on
            // with a wrong type.
            auto& mask = dynamic_cast<CFilterDlg&>(dialog);
            for (int i = 0; i < 9; ++i)
                mask.m_fMask[i] = fBase + float(i);
            if (bAccept)
                mask.accept();
            else
                mask.reject();
            return mask.result();
        });
        f.frame->OnCmdMsg(ID_MASK);
        // Exactly one dialog must have opened; without it the mask values below would mean
        // nothing.
        ASSERT_EQ(modals.classes, std::vector<std::string>{"CFilterDlg"});
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(f.View().m_settings.m_fMask[i], fBase + float(i)) << i << (bAccept ? " OK" : " Cancel");
    }
}
