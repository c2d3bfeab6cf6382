// The settings dialog: defaults on every opening, Cancel, the integer refusal and the engine's limits.
#include "genetic/GeneticDlg.h"

#include "platform/MemoryBudget.h"
#include "platform/qt/ModalRun.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace {
// Qt widgets need an application object first, and a process may have only one, so it is built on
// the first call and shared. QApplication keeps references to argc and argv, which is why they are
// static too.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "corvala_genetic_dlg_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Object names of the edit boxes, in their order on the screen. The seed box is left out, since it
// belongs to no field of CGeneticSettings.
const char* const kFields[] = {"Generations", "GenerationSize", "CrossoverProb", "MutationProb", "Threshold"};

// Finds the box by its object name at any depth below the dialog. The result is null for an
// unknown name, so callers must pass one that exists.
QLineEdit* Edit(QDialog& dialog, const char* pszName) { return dialog.findChild<QLineEdit*>(pszName); }

// Runs AskGeneticSettings with `answer` in place of the user; restores the previous hook.
CGeneticSettings Ask(const std::function<int(QDialog&)>& answer, int w = 100, int h = 100)
{
    App();
    const ModalHook previous = SetModalHook(answer);
    CCommandParams params;
    // A value that no dialog run can leave behind. If it survived, the settings would be the
    // caller's old ones and not those of the dialog.
    params.genetic.m_nGenerationSize = -1;
    // True is expected after Cancel as well: the command then goes on with the default settings
    // instead of stopping.
    EXPECT_TRUE(AskGeneticSettings(params, w, h));
    SetModalHook(previous);
    return params.genetic;
}

// Only fills the boxes. Nothing is checked until the test calls accept.
void Type(QDialog& dialog, const std::map<std::string, QString>& values)
{
    for (const auto& [name, text] : values)
        Edit(dialog, name.c_str())->setText(text);
}

// Compares the five algorithm settings one by one. The random seed is not part of this type and is
// not compared.
bool SameSettings(const CGeneticSettings& a, const CGeneticSettings& b)
{
    return a.m_nCrossoverProb == b.m_nCrossoverProb && a.m_nGenerationSize == b.m_nGenerationSize &&
           a.m_nMutationProb == b.m_nMutationProb && a.m_nGenerations == b.m_nGenerations &&
           a.m_nThreshold == b.m_nThreshold;
}
} // namespace

TEST(GeneticDlg, OpensOnTheDefaultsEveryTime)
{
    // The first run accepts 3 generations and threshold 7. The second must show 8 and 255 again,
    // so accepted values are not remembered between openings.
    for (int nRun = 0; nRun < 2; ++nRun)
        Ask([](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Genetic algorithm settings");
            QStringList texts;
            for (const char* pszName : kFields)
                texts << Edit(dialog, pszName)->text();
            EXPECT_EQ(texts, QStringList({"8", "4", "80", "1", "255"}));
            // The boxes must be direct children of the dialog. The layout test relies on this when
            // it compares y positions, which count from the parent widget.
            EXPECT_EQ(Edit(dialog, "GenerationSize")->parentWidget(), &dialog);
            Type(dialog, {{"Generations", "3"}, {"Threshold", "7"}});
            dialog.accept();
            return int(QDialog::Accepted);
        });
}

TEST(GeneticDlg, LabelsAndTheOrderOfExchange)
{
    const std::map<std::string, QString> labels = {{"Generations", "No of Generations"},
                                                   {"GenerationSize", "Generation Size"},
                                                   {"CrossoverProb", "Crossover Probability"},
                                                   {"MutationProb", "Mutation Probability"},
                                                   {"Threshold", "Threshold"},
                                                   {"RandomSeed", "Random seed"}};
    // Letters everywhere: each OK refuses the first bad box in exchange order, not in screen order.
    const char* const kExchangeOrder[] = {"CrossoverProb", "GenerationSize", "MutationProb", "Generations", "Threshold"};
    // Collects the refusals in place of real message boxes, which would wait for a user.
    CMessageBoxRecorder boxes;
    const CGeneticSettings settings = Ask([&](QDialog& dialog) {
        int nLabelled = 0;
        for (const QLabel* pLabel : dialog.findChildren<QLabel*>()) {
            // The buddy ties a label to its edit box, so the text can be looked up by the box's
            // name. Labels without a buddy are skipped and not counted.
            if (pLabel->buddy()) {
                EXPECT_EQ(pLabel->text(), labels.at(pLabel->buddy()->objectName().toStdString()));
                EXPECT_EQ(pLabel->y(), pLabel->buddy()->y()) << "label beside its box";
                ++nLabelled;
            }
        }
        EXPECT_EQ(nLabelled, 6);
        // The dialog must be shown for the checks below: isVisible is how they tell a refused OK
        // from an accepted one, and the focus shows which box was refused.
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // Top to bottom on the screen: the boxes in kFields order, showing 8, 4, 80, 1, 255.
        QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>();
        EXPECT_EQ(edits.size(), 6);
        // findChildren follows the object tree, not the layout, so the boxes are sorted by height
        // on the screen before their order is compared.
        std::sort(edits.begin(), edits.end(), [](QLineEdit* a, QLineEdit* b) { return a->y() < b->y(); });
        QStringList names, texts;
        for (const QLineEdit* pEdit : edits)
            names << pEdit->objectName(), texts << pEdit->text();
        EXPECT_EQ(names, QStringList({"Generations", "GenerationSize", "CrossoverProb", "MutationProb", "Threshold",
                                      "RandomSeed"}));
        // The seed box opens empty: a seed from the clock.
        EXPECT_EQ(texts, QStringList({"8", "4", "80", "1", "255", ""}));
        // The seed box keeps its empty text, which is valid, so only these five boxes can cause a
        // refusal.
        for (const char* pszName : kFields)
            Edit(dialog, pszName)->setText("x");
        // Each pass repairs just the box that was refused, so the next OK must stop at the next
        // name. The 2 is valid in all five: an even size, a legal threshold, and within the limits
        // of the other three.
        for (const char* pszName : kExchangeOrder) {
            dialog.accept();
            EXPECT_TRUE(dialog.isVisible()) << pszName;
            EXPECT_EQ(dialog.focusWidget(), Edit(dialog, pszName)) << pszName;
            Edit(dialog, pszName)->setText("2");
        }
        dialog.accept();
        EXPECT_FALSE(dialog.isVisible());
        return dialog.result();
    });
    // One message for each refused OK. The sixth accept finds every box valid and adds none.
    EXPECT_EQ(boxes.messages.size(), 5u);
    EXPECT_EQ(settings.m_nGenerations, 2);
    EXPECT_EQ(settings.m_nThreshold, 2);
}

TEST(GeneticDlg, OkTakesTheValuesAndCancelTheDefaults)
{
    // Values at the ends of their ranges, 0 and 100 for the probabilities and 1 for the threshold,
    // must pass unchanged. All five differ from the defaults, so a box that is not read shows up.
    const std::map<std::string, QString> typed = {{"Generations", "12"}, {"GenerationSize", "6"},
                                                  {"CrossoverProb", "0"},  {"MutationProb", "100"},
                                                  {"Threshold", "1"}};
    const CGeneticSettings ok = Ask([&](QDialog& dialog) {
        Type(dialog, typed);
        dialog.accept();
        return dialog.result();
    });
    EXPECT_EQ(ok.m_nGenerations, 12);
    EXPECT_EQ(ok.m_nGenerationSize, 6);
    EXPECT_EQ(ok.m_nCrossoverProb, 0);
    EXPECT_EQ(ok.m_nMutationProb, 100);
    EXPECT_EQ(ok.m_nThreshold, 1);

    // The typed values are valid, so only Cancel can keep them out. The outcome is the defaults,
    // neither the typed values nor the -1 that Ask puts in.
    const CGeneticSettings cancelled = Ask([&](QDialog& dialog) {
        Type(dialog, typed);
        dialog.reject();
        return dialog.result();
    });
    EXPECT_TRUE(SameSettings(cancelled, CGeneticSettings{}));
}

TEST(GeneticDlg, OkRefusesWithTheFieldNamedAndStaysOpen)
{
    struct Case {
        const char* pszField;
        QString text;
        const char* pszMessage; // part of the message
        int w, h;
    } cases[] = {
        {"Threshold", "abc", "Please enter an integer.", 100, 100},
        {"Generations", "8x", "Please enter an integer.", 100, 100},
        {"GenerationSize", "5", "Generation Size", 100, 100},
        {"GenerationSize", "0", "Generation Size", 100, 100},
        {"GenerationSize", "-4", "Generation Size", 100, 100},
        {"Threshold", "0", "Threshold", 100, 100},
        {"Threshold", "256", "Threshold must be from 1 to 255", 100, 100},
        {"Generations", "-3", "No of Generations", 100, 100},
        {"CrossoverProb", "101", "Crossover Probability", 100, 100},
        {"MutationProb", "-1", "Mutation Probability", 100, 100},
        {"GenerationSize", "1002", "Generation Size must be an even number from 2 to 1000", 10, 10},
        {"GenerationSize", "8", "Generation Size", 1000, 1000}, // 16 MB over a 1 MB budget
    };
    // The budget is 1048576 bytes. The default size 4 on 100 x 100 needs 2 x 4 x 10000 = 80000, so
    // the rows for single fields fail on their own value and not on memory. Size 1002 on 10 x 10
    // needs 200400 and fits too, which leaves the range limit to refuse it.
    SetMemoryBudgetForTesting(1 << 20);
    for (const Case& c : cases) {
        // A new recorder for each row, so the count below covers this row's messages only.
        CMessageBoxRecorder boxes;
        const CGeneticSettings settings = Ask(
            [&](QDialog& dialog) {
                dialog.show();
                QApplication::setActiveWindow(&dialog);
                // The other boxes keep their valid defaults, which makes this field the only
                // possible reason for the refusal.
                Type(dialog, {{c.pszField, c.text}});
                dialog.accept();
                EXPECT_TRUE(dialog.isVisible()) << c.pszField << " " << c.text.toStdString();
                EXPECT_EQ(dialog.focusWidget(), Edit(dialog, c.pszField)) << c.pszField << " " << c.text.toStdString();
                // The refused dialog is still open and has to be closed. Leaving by Cancel also
                // gives the defaults that the last check of the loop expects.
                dialog.reject();
                return dialog.result();
            },
            c.w, c.h);
        // One refusal must give one message, not a chain of them. The check is fatal because the
        // next line reads the first element.
        ASSERT_EQ(boxes.messages.size(), 1u) << c.pszField << " " << c.text.toStdString();
        EXPECT_NE(boxes.messages[0].strText.find(c.pszMessage), std::string::npos) << boxes.messages[0].strText;
        EXPECT_TRUE(SameSettings(settings, CGeneticSettings{}));
    }
    SetMemoryBudgetForTesting(std::nullopt);
}

TEST(GeneticDlg, FieldsStateTheirRanges)
{
    App();
    CGeneticDlg dialog;
    EXPECT_EQ(Edit(dialog, "GenerationSize")->toolTip(), "An even number from 2 to 1000");
    EXPECT_EQ(Edit(dialog, "Threshold")->toolTip(), "1 to 255");
}

TEST(GeneticDlg, TheRandomSeedIsAWholeNumberOrEmptyForTheClock)
{
    struct CCase {
        const char* pszText;
        bool bAccepted;
        std::optional<std::uint32_t> seed;
    };
    // Blanks around the number are allowed. 4294967295 is the largest value of 32 bits, and one
    // more must be refused instead of wrapping to 0.
    const CCase cases[] = {{"", true, std::nullopt},       {"7", true, 7u},        {" 4294967295 ", true, 4294967295u},
                           {"4294967296", false, std::nullopt}, {"-1", false, std::nullopt}, {"12ab", false, std::nullopt}};
    App();
    for (const CCase& c : cases) {
        CMessageBoxRecorder boxes;
        // This dialog is never run modally: accept is called on it directly, so no modal hook is
        // needed.
        CGeneticDlg dialog;
        // OK also checks the memory the image would need, so the size has to be set before accept.
        dialog.SetImageSize(100, 100);
        Edit(dialog, "RandomSeed")->setText(c.pszText);
        dialog.accept();
        // A new QDialog has the result Rejected, and a refused OK must leave it so.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.bAccepted) << c.pszText;
        EXPECT_EQ(boxes.messages.empty(), c.bAccepted) << c.pszText;
        if (c.bAccepted) {
            // An empty box gives no value at all, which differs from a seed of 0.
            EXPECT_EQ(dialog.Seed(), c.seed) << c.pszText;
        } else {
            EXPECT_NE(boxes.messages[0].strText.find("random seed"), std::string::npos) << c.pszText;
        }
    }
}
