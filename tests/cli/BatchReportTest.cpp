// What a batch shows: a bar with counts, current file and time left on a terminal, one line per file
// elsewhere, and the summary.
#include "cli/BatchReport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {
// Runs a batch report against temporary files in place of the standard streams and compares the
// text it wrote. Contents flushes and rewinds a stream before reading it to the end, so it must
// follow the report's writing and can be called again for the same text. CStreams owns the two
// files for one pass of a loop. The tests go through both modes, terminal and pipe, with the same
// calls, so that their outputs can be set against each other.
std::string Contents(std::FILE* pFile)
{
    std::fflush(pFile);
    std::rewind(pFile);
    std::string text;
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0)
        text.append(buffer, n);
    return text;
}

struct CStreams {
    std::FILE* pOut = std::tmpfile();
    std::FILE* pErr = std::tmpfile();
    // The destructor closes the files even when an assertion leaves the test early. A report is
    // declared after its streams and so is destroyed before they close.
    ~CStreams()
    {
        std::fclose(pOut);
        std::fclose(pErr);
    }
};
} // namespace

TEST(BatchReport, LinesElsewhereBarOnATerminal)
{
    for (const bool bTerminal : {false, true}) {
        SCOPED_TRACE(bTerminal ? "terminal" : "pipe");
        CStreams streams;
        ASSERT_TRUE(streams.pOut && streams.pErr);
        // Four files are announced but only three are finished, which leaves the one that the
        // summary counts as not started.
        CBatchReport report(4, bTerminal, streams.pOut, streams.pErr);
        report.Started("a.png");
        report.Finished("a.png", "out/a.median.bmp", EBatchOutcome::Done, "");
        // Finished without a Started call: a skipped file is never begun.
        report.Finished("b.png", "out/b.median.bmp", EBatchOutcome::Skipped, "out/b.median.bmp exists");
        report.Started("c.png");
        // The line break inside the reason becomes a space and the one at the end is dropped, so
        // that each file keeps to one line.
        report.Finished("c.png", "out/c.median.bmp", EBatchOutcome::Failed, "Error reading DIB section.\nIt is empty.\n");
        report.Summary(true);
        const std::string out = Contents(streams.pOut), err = Contents(streams.pErr);
        EXPECT_EQ(report.Done(), 1u);
        EXPECT_EQ(report.Skipped(), 1u);
        EXPECT_EQ(report.Failed(), 1u);
        if (!bTerminal) {
            EXPECT_EQ(out, "done a.png -> out/a.median.bmp\n"
                           "skipped b.png: out/b.median.bmp exists\n"
                           "failed c.png: Error reading DIB section. It is empty.\n"
                           "1 done, 1 skipped, 1 failed, 1 not started (interrupted)\n");
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(out, "1 done, 1 skipped, 1 failed, 1 not started (interrupted)\n");
            // The count is of finished files: a.png and b.png are over when c.png starts, hence 2
            // of 4.
            EXPECT_NE(err.find("] 2/4  c.png"), std::string::npos) << err;
            EXPECT_NE(err.find("corvala-cli: failed c.png: Error reading DIB section. It is empty.\n"), std::string::npos) << err;
            EXPECT_NE(err.find(" left"), std::string::npos) << err;
            // Four characters: a carriage return and the three-character sequence that clears to
            // the end of the line.
            EXPECT_EQ(err.substr(err.size() - 4), "\r\033[K"); // the bar is gone before the summary
        }
    }
}

TEST(BatchReport, TimeLeft)
{
    EXPECT_EQ(FormatTimeLeft(0.2), "0s");
    EXPECT_EQ(FormatTimeLeft(59.4), "59s");
    // 185 seconds are 3 minutes and 5 seconds, the seconds padded to two digits. From an hour on
    // the seconds are dropped: 3725 is 1 hour, 2 minutes and 5 seconds, shown as 1h02m.
    EXPECT_EQ(FormatTimeLeft(185), "3m05s");
    EXPECT_EQ(FormatTimeLeft(3725), "1h02m");
    EXPECT_EQ(FormatTimeLeft(-5), "0s");
}

// Names come from outside: their control characters are escaped in every line, and the bar stays on
// one line of the terminal (80 columns when it does not say), keeping the end of a long path.
TEST(BatchReport, NamesAreEscapedAndTheBarFitsTheTerminal)
{
    for (const bool bTerminal : {false, true}) {
        SCOPED_TRACE(bTerminal ? "terminal" : "pipe");
        CStreams streams;
        ASSERT_TRUE(streams.pOut && streams.pErr);
        CBatchReport report(2, bTerminal, streams.pOut, streams.pErr);
        // 209 characters, far too long for a line of 80 columns, with an ending that can be
        // recognised.
        const std::string strLong = std::string(200, 'd') + "/last.png";
        report.Started(strLong);
        report.Finished("\x1b]0;owned\x07.png", "out/x.bmp", EBatchOutcome::Failed, "bad \x1b[2J");
        report.Summary(false);
        const std::string all = Contents(streams.pOut) + Contents(streams.pErr);
        // Looks for the sequences from the names and not for a bare escape character, because the
        // bar writes its own to clear the line.
        EXPECT_EQ(all.find("\x1b]"), std::string::npos) << all;
        EXPECT_EQ(all.find("\x1b[2J"), std::string::npos) << all;
        // The doubled backslashes stand for visible text: the escape character must appear as the
        // four characters \x1b.
        EXPECT_NE(all.find("failed \\x1b]0;owned\\x07.png: bad \\x1b[2J"), std::string::npos) << all;
        if (bTerminal) {
            const std::string err = Contents(streams.pErr);
            const std::size_t at = err.find("...");
            ASSERT_NE(at, std::string::npos) << err;
            // From the dots of the shortened path, back to the clearing sequence that began this
            // drawing of the bar; the 4 skips that sequence. The next carriage return ends the
            // drawing.
            const std::size_t bar = err.rfind("\r\033[K", at) + 4;
            const std::size_t end = err.find('\r', at);
            // At most 79 of 80 columns, so the last one stays free and the terminal does not wrap.
            EXPECT_LE(end - bar, 79u) << err;
            EXPECT_NE(err.substr(bar, end - bar).find("dddd/last.png"), std::string::npos) << err;
        }
    }
}
