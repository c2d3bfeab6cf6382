/*
 * Checks the About box and the help window as the user meets them. The help test takes the
 * expected words from the same menu tree that the application uses, so a new menu command without
 * a mention in the help page fails here. It then follows the window's lifetime: closing only hides
 * it, a second call shows the same object, and destroying the owner destroys it.
 */
#include "DialogTestApp.h"
#include "app/AboutDlg.h"
#include "res/Menus.h"

#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Searches all widgets because ShowHelpContents is not used here for a pointer. Hidden windows are
// found too; the result is null when none has the title.
QDialog* FindHelpWindow()
{
    QDialog* pFound = nullptr;
    for (QWidget* pWidget : QApplication::allWidgets())
        if (pWidget->windowTitle() == "Corvala Help" && pWidget->isWindow())
            pFound = qobject_cast<QDialog*>(pWidget);
    return pFound;
}

void CollectMenuTexts(const std::vector<CMenuItem>& items, QStringList& texts)
{
    for (const CMenuItem& item : items) {
        if (!item.strText.empty()) {
            // A menu text holds the label, a tab and the shortcut, with & before the access key:
            // "&Open\tCtrl+O" becomes "Open", which is how it would read on the page.
            QString text = QString::fromStdString(item.strText).section('\t', 0, 0);
            texts << text.remove('&');
        }
        // Items without text add nothing themselves, but their children are still visited.
        CollectMenuTexts(item.children, texts);
    }
}
} // namespace

TEST(AboutDlgTest, CaptionTitleCreditsAndOk)
{
    CAboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "About VESTRAKO");
    const QString title = dlg.findChild<QLabel*>("title")->text();
    EXPECT_TRUE(title.endsWith(" Version 1.0")) << title.toStdString();
    EXPECT_TRUE(title.contains("(VESTRAKO)")) << title.toStdString();
    // The words before the parentheses spell the acronym with their capitals.
    QString initials;
    // Lower-case words such as "of" or "for" are skipped, so they don't disturb the acronym.
    for (const QString& word : title.section(" (", 0, 0).split(' '))
        if (!word.isEmpty() && word[0].isUpper())
            initials += word[0];
    EXPECT_EQ(initials, "VESTRAKO");
    EXPECT_FALSE(dlg.findChild<QLabel*>("credits")->text().isEmpty());
    EXPECT_FALSE(dlg.findChild<QLabel*>("icon")->pixmap().isNull());

    // The dialog must be visible first, or the check that OK hides it would prove nothing.
    dlg.show();
    auto* pOk = dlg.findChild<QPushButton*>("ok");
    ASSERT_NE(pOk, nullptr);
    EXPECT_TRUE(pOk->isDefault());
    pOk->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
}

TEST(HelpContentsTest, OneNonModalWindowListingEveryMenuCommand)
{
    // Held by pointer so that the owner can be destroyed in the middle of the test.
    auto pOwner = std::make_unique<QWidget>();
    ShowHelpContents(pOwner.get());
    QDialog* pHelp = FindHelpWindow();
    ASSERT_NE(pHelp, nullptr);
    EXPECT_TRUE(pHelp->isVisible());
    EXPECT_FALSE(pHelp->isModal());

    pHelp->close();
    ShowHelpContents(pOwner.get());
    EXPECT_EQ(FindHelpWindow(), pHelp);
    EXPECT_TRUE(pHelp->isVisible());

    const QString page = pHelp->findChild<QTextBrowser*>()->toPlainText();
    QStringList texts;
    CollectMenuTexts(MainMenu(), texts);
    for (const QString& text : texts) {
        if (text != "Recent File") {
            EXPECT_TRUE(page.contains(text)) << text.toStdString();
        }
    }
    // The shortcuts were cut off the collected texts at the tab, so they are looked up separately.
    for (const char* pszKey : {"Ctrl+C", "Ctrl+E", "Ctrl+N", "Ctrl+O", "Ctrl+P", "Ctrl+S", "Ctrl+Insert"})
        EXPECT_TRUE(page.contains(pszKey)) << pszKey;

    pOwner.reset(); // the window goes with its owner; the next call makes a new one
    EXPECT_EQ(FindHelpWindow(), nullptr);
    auto pSecond = std::make_unique<QWidget>();
    ShowHelpContents(pSecond.get());
    EXPECT_NE(FindHelpWindow(), nullptr);
}
