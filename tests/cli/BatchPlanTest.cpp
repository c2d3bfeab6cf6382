// Which files a batch reads, what it names their results, and what it refuses to overwrite.
#include "cli/BatchPlan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
// Builds a small folder tree on disk for each test, plans a batch over it and checks the resulting
// items: their order, output name, step and reason. SetUp creates the tree and TearDown removes
// it, so files a test adds do not reach the next one. Plan turns names relative to the tree into
// full paths, and Rel turns the planned paths back for comparison. Some tests call PlanBatch
// directly, where an input must not be prefixed or another output folder or format is needed.
class BatchPlan : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        m_dir = fs::path(::testing::TempDir()) / ("corvala-batch-plan-" + std::to_string(::getpid()));
        fs::create_directories(m_dir / "in" / "sub");
        fs::create_directories(m_dir / "out");
        // The files hold a single letter and no image data, so these tests show that planning does
        // not decode its inputs. The upper-case JPG and the text file try the choice by extension.
        for (const char* name : {"in/b.png", "in/a.bmp", "in/notes.txt", "in/sub/c.JPG", "in/a.invert.bmp"})
            std::ofstream(m_dir / name) << "x";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Takes the list by value because it rewrites each entry. The command is always invert and the
    // format png.
    std::vector<CBatchItem> Plan(std::vector<std::string> inputs, bool bRecursive = false, bool bOverwrite = false,
                                 const std::string& strOut = "out")
    {
        for (std::string& input : inputs)
            input = (m_dir / input).string();
        return PlanBatch({inputs, (m_dir / strOut).string(), "invert", "png", bRecursive, bOverwrite});
    }
    // Works on the text of the path alone, so it also suits missing files and broken links.
    std::string Rel(const std::string& strPath) const { return fs::path(strPath).lexically_relative(m_dir).string(); }
    fs::path m_dir;
};
} // namespace

TEST_F(BatchPlan, FoldersGiveTheirImageFilesSortedWithOutputNames)
{
    const auto flat = Plan({"in"});
    // An assertion that ends the test, as the lines below index the items.
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_EQ(Rel(flat[0].strInput), "in/a.bmp");
    EXPECT_EQ(Rel(flat[0].strOutput), "out/a.invert.png");
    // The names are equal up to "a.", then b sorts before i, so a.bmp comes ahead of a.invert.bmp.
    // The text file and the subfolder are left out.
    EXPECT_EQ(Rel(flat[1].strInput), "in/a.invert.bmp");
    EXPECT_EQ(Rel(flat[2].strInput), "in/b.png");
    for (const CBatchItem& item : flat)
        EXPECT_EQ(item.eStep, EBatchStep::Run) << item.strInput;

    const auto deep = Plan({"in", "in/b.png"}, true);
    ASSERT_EQ(deep.size(), 4u); // b.png once, the subfolder's JPEG too
    EXPECT_EQ(Rel(deep[3].strInput), "in/sub/c.JPG");
    // The subfolder is not repeated under the output folder: in/sub/c.JPG becomes
    // out/c.invert.png.
    EXPECT_EQ(Rel(deep[3].strOutput), "out/c.invert.png");
}

TEST_F(BatchPlan, ExistingOutputsInputsAndCollisions)
{
    std::ofstream(m_dir / "out" / "b.invert.png") << "earlier result";
    std::ofstream(m_dir / "out" / "old.bmp") << "in the output folder, so never an input";
    const auto items = Plan({"in/b.png", "in/sub/c.JPG", "missing.bmp", "out"});
    // Four inputs give three items: the output folder adds none, although it holds a bmp file.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].eStep, EBatchStep::Skip); // b.png
    EXPECT_NE(items[0].strReason.find("--overwrite"), std::string::npos);
    EXPECT_EQ(items[1].eStep, EBatchStep::Run);  // c.JPG
    EXPECT_EQ(items[2].eStep, EBatchStep::Fail); // missing.bmp
    EXPECT_EQ(items[2].strReason, "The file does not exist.");
    // The same input and existing result as above, but with overwriting on the step turns from
    // Skip to Run.
    EXPECT_EQ(Plan({"in/b.png"}, false, true)[0].eStep, EBatchStep::Run);

    // Results written beside the inputs: a.bmp's result would replace the input a.invert.bmp.
    const auto beside = PlanBatch({{(m_dir / "in" / "a.bmp").string(), (m_dir / "in" / "a.invert.bmp").string()},
                                   (m_dir / "in").string(),
                                   "invert",
                                   "bmp",
                                   false,
                                   true});
    ASSERT_EQ(beside.size(), 2u);
    // Fails although overwriting is on: that permission covers earlier results, not files of the
    // batch itself.
    EXPECT_EQ(beside[0].eStep, EBatchStep::Fail);
    EXPECT_NE(beside[0].strReason.find("is one of the inputs"), std::string::npos);
    // Its own result would be a.invert.invert.bmp, which clashes with nothing.
    EXPECT_EQ(beside[1].eStep, EBatchStep::Run);

    // Two inputs with one stem: the first in sorted order gets the name.
    std::ofstream(m_dir / "in" / "sub" / "a.png") << "x";
    // Both would be written to out/a.invert.png. in/a.bmp sorts before in/sub/a.png and so keeps
    // the name.
    const auto same = Plan({"in/a.bmp", "in/sub/a.png"});
    ASSERT_EQ(same.size(), 2u);
    EXPECT_EQ(same[0].eStep, EBatchStep::Run);
    EXPECT_EQ(same[1].eStep, EBatchStep::Fail);
    EXPECT_NE(same[1].strReason.find("another input's output"), std::string::npos);
}

// Inputs that cannot be image files each get a line that says why, never silence; one file named
// two ways is one input.
TEST_F(BatchPlan, OddInputsAreNamedAndSpellingsOfOneFileAreOne)
{
    fs::create_directories(m_dir / "odd");
    // Named like an image so that it is not passed over by its extension, as the text file is.
    ASSERT_EQ(mkfifo((m_dir / "odd" / "pipe.png").c_str(), 0600), 0);
    fs::create_symlink(m_dir / "odd" / "gone.png", m_dir / "odd" / "dangling.png");
    // A link to itself, the shortest loop there is.
    fs::create_symlink(m_dir / "odd" / "loop.png", m_dir / "odd" / "loop.png");
    fs::create_symlink(m_dir / "in" / "b.png", m_dir / "odd" / "linked.png");
    const auto items = Plan({"odd"});
    ASSERT_EQ(items.size(), 4u);
    // Rows stand in the plan's sorted order, as the loop below pairs them with the items by index.
    const struct {
        const char* pszName;
        EBatchStep eStep;
        const char* pszReason;
    } expected[] = {
        {"odd/dangling.png", EBatchStep::Fail, "The link leads to nothing."},
        {"odd/linked.png", EBatchStep::Run, ""},
        {"odd/loop.png", EBatchStep::Fail, "The link leads round in a loop."},
        {"odd/pipe.png", EBatchStep::Fail, "It is a FIFO, not a regular file."},
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(Rel(items[i].strInput), expected[i].pszName);
        EXPECT_EQ(items[i].eStep, expected[i].eStep) << expected[i].pszName;
        EXPECT_EQ(items[i].strReason, expected[i].pszReason) << expected[i].pszName;
    }

    // Calls PlanBatch directly, since Plan would turn the dash into a path inside the test folder.
    const auto dash = PlanBatch({{"-"}, (m_dir / "out").string(), "invert", "png", false, false});
    ASSERT_EQ(dash.size(), 1u);
    EXPECT_EQ(dash[0].eStep, EBatchStep::Fail);
    EXPECT_NE(dash[0].strReason.find("standard input"), std::string::npos);

    // Joining paths keeps the "." part, so the two strings differ while naming one file.
    const auto twice = PlanBatch({{(m_dir / "in" / "b.png").string(), (m_dir / "in" / "." / "b.png").string()},
                                  (m_dir / "out").string(),
                                  "invert",
                                  "png",
                                  false,
                                  false});
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].eStep, EBatchStep::Run);
}
