// Which files a batch reads, what it names their results, and what it refuses to overwrite.
#include "cli/BatchPlan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// Runs PlanBatch on a small real folder tree, rebuilt for each test, and checks the step, reason
// and names of the items it returns. Plan turns short names into full paths below that folder and
// Rel turns the results back, so the expectations hold no machine-specific part. The files contain
// just "x", so a planned Run says nothing about whether a picture can be decoded.
class BatchPlan : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        m_dir = fs::path(::testing::TempDir()) / ("corvala-batch-plan-" + std::to_string(::getpid()));
        fs::create_directories(m_dir / "in" / "sub");
        fs::create_directories(m_dir / "out");
        // The names are chosen for the tests: notes.txt must be filtered out, .JPG must match
        // despite its capitals, and a.invert.bmp is exactly what inverting a.bmp to BMP would be
        // called.
        for (const char* name : {"in/b.png", "in/a.bmp", "in/notes.txt", "in/sub/c.JPG", "in/a.invert.bmp"})
            std::ofstream(m_dir / name) << "x";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::vector<CBatchItem> Plan(std::vector<std::string> inputs, bool bRecursive = false, bool bOverwrite = false,
                                 const std::string& strOut = "out")
    {
        for (std::string& input : inputs)
            input = (m_dir / input).string();
        return PlanBatch({inputs, (m_dir / strOut).string(), "invert", "png", bRecursive, bOverwrite});
    }
    // Works on the path text alone, so it also serves for outputs that do not exist yet.
    std::string Rel(const std::string& strPath) const { return fs::path(strPath).lexically_relative(m_dir).string(); }
    fs::path m_dir;
};
} // namespace

TEST_F(BatchPlan, FoldersGiveTheirImageFilesSortedWithOutputNames)
{
    const auto flat = Plan({"in"});
    // The folder holds four files directly; notes.txt drops out and sub is not entered.
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_EQ(Rel(flat[0].strInput), "in/a.bmp");
    EXPECT_EQ(Rel(flat[0].strOutput), "out/a.invert.png");
    EXPECT_EQ(Rel(flat[1].strInput), "in/a.invert.bmp");
    EXPECT_EQ(Rel(flat[2].strInput), "in/b.png");
    for (const CBatchItem& item : flat)
        EXPECT_EQ(item.eStep, EBatchStep::Run) << item.strInput;

    const auto deep = Plan({"in", "in/b.png"}, true);
    ASSERT_EQ(deep.size(), 4u); // b.png once, the subfolder's JPEG too
    EXPECT_EQ(Rel(deep[3].strInput), "in/sub/c.JPG");
    // The subfolder is not repeated below the output folder, which is why inputs from different
    // folders can compete for one name.
    EXPECT_EQ(Rel(deep[3].strOutput), "out/c.invert.png");
}

TEST_F(BatchPlan, ExistingOutputsInputsAndCollisions)
{
    std::ofstream(m_dir / "out" / "b.invert.png") << "earlier result";
    std::ofstream(m_dir / "out" / "old.bmp") << "in the output folder, so never an input";
    const auto items = Plan({"in/b.png", "in/sub/c.JPG", "missing.bmp", "out"});
    // Four arguments give three items: the output folder adds none, while the missing file keeps
    // its item so that it can be reported.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].eStep, EBatchStep::Skip); // b.png
    EXPECT_NE(items[0].strReason.find("--overwrite"), std::string::npos);
    EXPECT_EQ(items[1].eStep, EBatchStep::Run);  // c.JPG
    EXPECT_EQ(items[2].eStep, EBatchStep::Fail); // missing.bmp
    EXPECT_EQ(items[2].strReason, "The file does not exist.");
    // The earlier b.invert.png is still there; the overwrite flag alone turns Skip into Run.
    EXPECT_EQ(Plan({"in/b.png"}, false, true)[0].eStep, EBatchStep::Run);

    // Results written beside the inputs: a.bmp's result would replace the input a.invert.bmp.
    const auto beside = PlanBatch({{(m_dir / "in" / "a.bmp").string(), (m_dir / "in" / "a.invert.bmp").string()},
                                   (m_dir / "in").string(), "invert", "bmp", false, true});
    ASSERT_EQ(beside.size(), 2u);
    // Overwriting is on here and the item still fails, so that flag does not cover inputs. The
    // second item would write a.invert.invert.bmp, which is free.
    EXPECT_EQ(beside[0].eStep, EBatchStep::Fail);
    EXPECT_NE(beside[0].strReason.find("is one of the inputs"), std::string::npos);
    EXPECT_EQ(beside[1].eStep, EBatchStep::Run);

    // Two inputs with one stem: the first in sorted order gets the name.
    std::ofstream(m_dir / "in" / "sub" / "a.png") << "x";
    // Both stems lead to out/a.invert.png, and in/a.bmp sorts before in/sub/a.png.
    const auto same = Plan({"in/a.bmp", "in/sub/a.png"});
    ASSERT_EQ(same.size(), 2u);
    EXPECT_EQ(same[0].eStep, EBatchStep::Run);
    EXPECT_EQ(same[1].eStep, EBatchStep::Fail);
    EXPECT_NE(same[1].strReason.find("another input's output"), std::string::npos);
}
