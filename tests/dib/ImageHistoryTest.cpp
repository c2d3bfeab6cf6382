// The document's image history: Use Result as Image, Undo and Redo.
#include "command/ProcessingFrame.h"
#include "dib/CorvalaDoc.h"
#include "dib/Myfile.h"
#include "platform/MemoryBudget.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
class CImageHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = fs::temp_directory_path() / ("corvala-history-" + std::to_string(::getpid()) + ".bmp");
        std::string error;
        ASSERT_TRUE(SaveRasterAsBmp(Picture(0), m_path.string(), error)) << error;
        ASSERT_TRUE(m_doc.OnOpenDocument(m_path.string()));
    }
    void TearDown() override
    {
        SetMemoryBudgetForTesting(std::nullopt);
        fs::remove(m_path);
    }
    // A 5 x 3 picture that differs for each n.
    static CRaster Picture(int n)
    {
        CRaster r;
        r.Create(5, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                r.SetPixel(x, y, RGB(x * 40 + n, y * 70, n * 30));
        return r;
    }
    CRaster Shown() const
    {
        CRaster r;
        EXPECT_TRUE(PaintDocument(m_doc, r));
        return r;
    }
    void Use(int n) { m_doc.ReplaceImage(DibFromRaster(Picture(n))); }

    CCorvalaDoc m_doc;
    fs::path m_path;
};
} // namespace

TEST_F(CImageHistoryTest, TwoChainedImagesUndoneTwiceGiveTheOriginalBackAndRedoForward)
{
    EXPECT_FALSE(m_doc.CanUndo());
    EXPECT_FALSE(m_doc.IsModified());
    Use(1);
    Use(2);
    EXPECT_EQ(Shown(), Picture(2));
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_FALSE(m_doc.CanRedo());

    ASSERT_TRUE(m_doc.Undo());
    EXPECT_EQ(Shown(), Picture(1));
    ASSERT_TRUE(m_doc.Undo());
    EXPECT_EQ(Shown(), Picture(0));
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_FALSE(m_doc.CanUndo());
    EXPECT_FALSE(m_doc.Undo());
    EXPECT_EQ(Shown(), Picture(0));

    ASSERT_TRUE(m_doc.Redo());
    EXPECT_EQ(Shown(), Picture(1));
    EXPECT_TRUE(m_doc.IsModified());
    // A new image after an Undo drops what Redo would have brought back.
    Use(3);
    EXPECT_FALSE(m_doc.CanRedo());
    ASSERT_TRUE(m_doc.Undo());
    EXPECT_EQ(Shown(), Picture(1));
    ASSERT_TRUE(m_doc.Undo());
    EXPECT_EQ(Shown(), Picture(0));
}

TEST_F(CImageHistoryTest, OldestLevelsGoWhenTheHistoryOutgrowsItsBudgetButTheLastStays)
{
    // Each 5 x 3 24-bit block is 40 + 3 x 16 = 88 bytes: a budget of 400 leaves the history 200, two levels.
    SetMemoryBudgetForTesting(400);
    for (int n = 1; n <= 4; ++n)
        Use(n);
    ASSERT_TRUE(m_doc.Undo());
    ASSERT_TRUE(m_doc.Undo());
    EXPECT_EQ(Shown(), Picture(2));
    EXPECT_FALSE(m_doc.CanUndo());
    EXPECT_TRUE(m_doc.IsModified()); // still not the file's image

    SetMemoryBudgetForTesting(100); // less than two levels: one stays all the same
    Use(5);
    Use(6);
    ASSERT_TRUE(m_doc.Undo());
    EXPECT_EQ(Shown(), Picture(5));
    EXPECT_FALSE(m_doc.CanUndo());
}

TEST_F(CImageHistoryTest, OpeningOrNewForgetsTheHistory)
{
    Use(1);
    ASSERT_TRUE(m_doc.OnOpenDocument(m_path.string()));
    EXPECT_FALSE(m_doc.CanUndo());
    EXPECT_FALSE(m_doc.IsModified());
    Use(2);
    m_doc.OnNewDocument();
    EXPECT_FALSE(m_doc.CanUndo());
    EXPECT_FALSE(m_doc.IsModified());
}
