// The progress line on terminals of every width: it never reaches the last column (a wrapped line
// is not cleared by the next redraw), and the bar gives way before the percentage does.
#include "cli/TerminalProgress.h"

#include <gtest/gtest.h>

#include <string>

TEST(TerminalProgress, TheLineFitsEveryWidth)
{
    struct CCase {
        std::size_t nColumns;
        float fPercent;
        const char* pszLine;
    };
    const CCase cases[] = {
        {80, 50.0f, "[###############               ]  50.0%"},
        {40, 100.0f, "[##############################] 100.0%"},
        {30, 50.0f, "[##########          ]  50.0%"},
        {12, 100.0f, "[##] 100.0%"},
        {10, 40.0f, "[]  40.0%"},
        {6, 40.0f, "[]  4"},
        {1, 40.0f, ""},
        {0, 40.0f, ""},
        {80, 250.0f, "[##############################] 100.0%"},
        {80, -5.0f, "[                              ]   0.0%"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.nColumns);
        const std::string strLine = ProgressBarLine(c.fPercent, c.nColumns);
        EXPECT_EQ(strLine, c.pszLine);
        EXPECT_LT(strLine.size(), std::max<std::size_t>(c.nColumns, 1));
    }
}

TEST(TerminalProgress, StatusTextIsCutOutsideUtf8Sequences)
{
    const std::string strText = "Median Filter on \xC3\xA9t\xC3\xA9.png";
    EXPECT_EQ(FitToColumns(strText, 80), strText);
    EXPECT_EQ(FitToColumns(strText, 19), "Median Filter on ");  // 18 bytes would end inside the first é
    EXPECT_EQ(FitToColumns(strText, 20), "Median Filter on \xC3\xA9");
    EXPECT_EQ(FitToColumns(strText, 0), "");
}
