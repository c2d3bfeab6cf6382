// Saving a result in every format and opening it again: lossless formats give the raster back
// exactly, JPEG within a small difference.
#include "command/ProcessingFrame.h"
#include "dib/CorvalaDoc.h"
#include "io/ImageEncode.h"
#include "io/ImageIo.h"
#include "platform/File.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// A smooth picture (JPEG's subsampling keeps it close) with a few sharp pixels for the exact formats.
CRaster Picture(int w, int h)
{
    // The slopes are gentle enough for the sizes used here: at 9 x 7 red ends at 88, green at 120,
    // and blue falls no lower than 164. A much larger picture would run out of the 0 to 255 range.
    CRaster raster;
    raster.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            raster.SetPixel(x, y, RGB(40 + 6 * x, 90 + 5 * y, 200 - 3 * x - 2 * y));
    return raster;
}

std::string Slurp(const fs::path& path)
{
    // Binary mode keeps line ends untranslated, so two files compare byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test an empty folder of its own and removes it afterwards with all its contents, so a
// test may check that nothing was left in it.
class ImageSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitImageIo();
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        m_dir = fs::path(::testing::TempDir()) / ("corvala-io-save-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};
} // namespace

TEST_F(ImageSave, RoundTripsInEveryFormat)
{
    const CRaster smooth = Picture(9, 7);
    // JPEG stores colour at a lower resolution and would spread a single red pixel over its
    // neighbours, so only the lossless formats get this picture.
    CRaster sharp = Picture(9, 7);
    sharp.SetPixel(4, 3, RGB(255, 0, 0));
    sharp.SetPixel(0, 0, RGB(0, 0, 0));
    struct CCase {
        EImageFormat eFormat;
        const char* pszName;
        const char* pszFormat;
        // Also chooses the picture: 0 means an exact match and takes the sharp one, anything else
        // takes the smooth one.
        int nTolerance;
    } cases[] = {
        {EImageFormat::Bmp, "out.bmp", "BMP", 0},   {EImageFormat::Png, "out.png", "PNG", 0},
        {EImageFormat::Tiff, "out.tif", "TIFF", 0}, {EImageFormat::Webp, "out.webp", "WebP", 0},
        {EImageFormat::Jpeg, "out.jpg", "JPEG", 6},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        const fs::path path = m_dir / c.pszName;
        const CRaster& raster = c.nTolerance == 0 ? sharp : smooth;
        std::string strError;
        // The last row is left out, as a result raster taller than its picture is saved.
        ASSERT_TRUE(SaveRasterImage(raster, path.string(), c.eFormat, strError, 6)) << strError;
        // A new recorder and document for each format, so nothing from one case can pass for the
        // result of the next.
        CMessageBoxRecorder recorder;
        CCorvalaDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.string()));
        ASSERT_TRUE(recorder.messages.empty()) << recorder.messages.front().strText;
        EXPECT_EQ(doc.GetFormatName(), c.pszFormat);
        CRaster back;
        ASSERT_TRUE(PaintDocument(doc, back));
        // The size is settled before the loops below read pixels: 9 columns and the 6 rows that
        // were saved out of 7.
        ASSERT_EQ(back.Width(), 9);
        ASSERT_EQ(back.Height(), 6);
        int largest = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x) {
                const COLORREF a = raster.GetPixel(x, y), b = back.GetPixel(x, y);
                // A COLORREF keeps red in bits 0 to 7, green in 8 to 15 and blue in 16 to 23, so
                // the three shifts visit each channel.
                for (int shift : {0, 8, 16})
                    largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
            }
        if (c.nTolerance == 0)
            EXPECT_EQ(largest, 0);
        else
            EXPECT_LE(largest, c.nTolerance);
    }
}

TEST_F(ImageSave, WritingToAnOpenFileGivesTheSameBytes)
{
    const CRaster raster = Picture(5, 4);
    // The file names have no extension, so the format can come only from the argument.
    for (EImageFormat eFormat : {EImageFormat::Bmp, EImageFormat::Png}) {
        const fs::path saved = m_dir / "saved", written = m_dir / "written";
        std::string strError;
        ASSERT_TRUE(SaveRasterImage(raster, saved.string(), eFormat, strError)) << strError;
        {
            // The inner block ends the life of the CFile before Slurp reads the file back.
            CFile file;
            ASSERT_TRUE(file.Open(written.string(), CFile::modeWrite));
            ASSERT_TRUE(WriteRasterImage(raster, file, eFormat, strError)) << strError;
        }
        EXPECT_EQ(Slurp(saved), Slurp(written));
    }
}

TEST_F(ImageSave, AFailedSaveLeavesNothingAndSaysWhy)
{
    std::string strError;
    EXPECT_FALSE(SaveRasterImage(CRaster(), (m_dir / "empty.png").string(), EImageFormat::Png, strError));
    EXPECT_EQ(strError, "There is no picture to save.");
    // The folder doesn't exist, so the file can't be created. The reason may depend on the system,
    // so the test only asks that there is one.
    const fs::path missing = m_dir / "no-such-folder" / "out.png";
    EXPECT_FALSE(SaveRasterImage(Picture(3, 3), missing.string(), EImageFormat::Png, strError));
    EXPECT_FALSE(strError.empty());
    // Neither attempt may leave a partial file, and the missing folder must not have been created
    // on the way.
    EXPECT_TRUE(fs::is_empty(m_dir));
}

// CheckEncodable needs only the format and the size, so pictures far too large to allocate can be
// tested. The pairs at a limit and one above it show that the limit itself is allowed. For TIFF,
// 40000 x 40000 pixels at 3 bytes are 4.8 billion bytes, more than the 4294967296 in 4 GiB.
TEST(ImageLimits, EachFormatsLargestPictureIsKnownBeforeEncoding)
{
    struct CCase {
        EImageFormat eFormat;
        int nWidth, nRows;
        const char* pszRefusal; // nullptr: writable; else a part of the message
    } cases[] = {
        {EImageFormat::Webp, kMaxWebpSide, 1, nullptr},
        {EImageFormat::Webp, kMaxWebpSide + 1, 1, "at most 16383 pixels a side"},
        {EImageFormat::Webp, 1, kMaxWebpSide + 1, "at most 16383 pixels a side"},
        {EImageFormat::Jpeg, kMaxJpegSide, 1, nullptr},
        {EImageFormat::Jpeg, 1, kMaxJpegSide + 1, "at most 65500 pixels a side"},
        {EImageFormat::Png, kMaxPngSide, 1, nullptr},
        {EImageFormat::Png, kMaxPngSide + 1, 1, "at most 1000000 pixels a side"},
        {EImageFormat::Tiff, 40000, 40000, "at most 4 GiB"},
        {EImageFormat::Bmp, 0, 5, "There is no picture to save."},
        {EImageFormat::Png, 5, 0, "There is no picture to save."},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(ImageFormatExtension(c.eFormat)) + " " + std::to_string(c.nWidth) + " x " +
                     std::to_string(c.nRows));
        const auto refusal = CheckEncodable(c.eFormat, c.nWidth, c.nRows);
        if (!c.pszRefusal) {
            // The refusal is read only if this check fails, and then it has a value.
            EXPECT_FALSE(refusal) << *refusal;
            continue;
        }
        ASSERT_TRUE(refusal);
        // Looks for a part of the message, so the words around the limit may change without
        // breaking the test.
        EXPECT_NE(refusal->find(c.pszRefusal), std::string::npos) << *refusal;
    }
}
