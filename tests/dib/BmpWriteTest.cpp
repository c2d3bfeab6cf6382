// Writing: WriteBmpFile round trips, DibFromRaster, and SaveRasterAsBmp's atomic replacement.
#include "BmpBuilder.h"
#include "dib/Dib.h"
#include "dib/Myfile.h"
#include "platform/MemoryBudget.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// A fresh directory that goes with the test.
class CScratchDir {
public:
    CScratchDir()
    {
        // mkdtemp writes the chosen name over the X's in place, so the string must be modifiable
        // and is used as the path only after the call.
        std::string name = (fs::temp_directory_path() / "corvala-dib-XXXXXX").string();
        m_path = ::mkdtemp(name.data()) ? fs::path(name) : fs::path();
    }
    ~CScratchDir()
    {
        // Owner rights come back first: UnwritableDirectoryKeepsTheOldFile takes write permission
        // away, and without it the entries could not be removed. The error_code overloads keep the
        // destructor from throwing.
        std::error_code error;
        fs::permissions(m_path, fs::perms::owner_all, error);
        fs::remove_all(m_path, error);
    }
    const fs::path& Path() const { return m_path; }
    // Names come in no set order, so the tests compare lists of at most one entry. A temporary
    // file left behind shows up as an extra name.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    fs::path m_path;
};

// A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 5 x 3: rows of 15 bytes, padded to 16.
const CRaster kPicture = MakeRaster({{RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(10, 11, 12), RGB(13, 14, 15)},
                                     {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), 0, RGB(255, 255, 255)},
                                     {RGB(9, 9, 9), RGB(8, 8, 8), RGB(7, 7, 7), RGB(6, 6, 6), RGB(5, 5, 5)}});
} // namespace

TEST(BmpWrite, RasterRoundTripsThroughAFile)
{
    const CScratchDir dir;
    const fs::path path = dir.Path() / "picture.bmp";
    std::string strError;
    ASSERT_TRUE(SaveRasterAsBmp(kPicture, path.string(), strError)) << strError;
    const std::vector<std::uint8_t> bytes = ReadAll(path);
    // File header, info header and three padded rows make 102 bytes. With no table or masks the
    // pixels start at 14 + 40 = 54.
    ASSERT_EQ(bytes.size(), 14u + 40u + 16u * 3u);
    EXPECT_EQ(bytes[10], 54); // bits offset
    EXPECT_EQ(Decode(bytes), kPicture);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"picture.bmp"});
    // The top rows only, as the prototyping result is saved.
    ASSERT_TRUE(SaveRasterAsBmp(kPicture, path.string(), strError, 2));
    const CRaster top = Decode(ReadAll(path));
    EXPECT_EQ(top.Height(), 2);
    // The last pixel of the second row tells the top from the bottom: had the lower two rows been
    // saved, it would be RGB(5, 5, 5).
    EXPECT_EQ(top.GetPixel(4, 1), RGB(255, 255, 255));
}

// Each of the three files has something a plain 24-bit copy lacks: a short colour table with a
// top-down height, run lengths, or masks between header and pixels.
TEST(BmpWrite, WriteBmpFileKeepsPaletteAndRunLengths)
{
    CBmpFields palette;
    palette.nWidth = 3;
    palette.nHeight = -2;
    palette.nBitCount = 4;
    palette.nColoursUsed = 3;
    palette.palette = {RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90)};
    // Index 7 lies past the three table entries, so the copy must also agree with the original on
    // a colour that the table does not give.
    palette.pixels = StoreRows({{0, 1, 2}, {2, 7, 0}}, 4, true);
    CBmpFields rle;
    rle.nWidth = 4;
    rle.nHeight = 2;
    rle.nBitCount = 8;
    rle.nCompression = 1;
    rle.palette = palette.palette;
    rle.nColoursUsed = 3;
    // Four pixels of index 2, end of line, two pixels of index 1, end of bitmap. The bottom row
    // comes first, and the upper row is left half unset.
    rle.pixels = {0x04, 0x02, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01};
    CBmpFields masked;
    masked.nBitCount = 16;
    masked.nCompression = 3;
    masked.masks = {0xF800, 0x07E0, 0x001F};
    masked.nWidth = 1;
    masked.pixels = {0xFF, 0xFF, 0, 0};
    const CScratchDir dir;
    const fs::path path = dir.Path() / "copy.bmp";
    for (const CBmpFields& fields : {palette, rle, masked}) {
        const std::vector<std::uint8_t> original = BuildBmp(fields);
        const CDibHolder dib(ReadBytes(original));
        ASSERT_NE(dib.hDib, nullptr);
        {
            // The inner scope ends the CFile before ReadAll opens the same path, so the copy is
            // read only once the writer is done with it.
            CFile file;
            ASSERT_TRUE(file.Open(path.string(), CFile::modeWrite));
            EXPECT_TRUE(WriteBmpFile(dib.hDib, file));
        }
        // Pictures are compared, not bytes, so the copy's headers may differ from the original's
        // as long as it decodes alike.
        EXPECT_EQ(Decode(ReadAll(path)), PaintWhole(dib.hDib));
    }
}

TEST(BmpWrite, OnlyFortyByteHeadersAreWritten)
{
    CBmpFields core;
    core.nHeaderSize = 12;
    // One 24-bit pixel and a byte of row padding.
    core.pixels = {1, 2, 3, 0};
    const CDibHolder dib(ReadBytes(BuildBmp(core)));
    ASSERT_NE(dib.hDib, nullptr);
    const CScratchDir dir;
    CFile file;
    ASSERT_TRUE(file.Open((dir.Path() / "core.bmp").string(), CFile::modeWrite));
    // The reader took this 12-byte header and the file is open for writing, so the refusal is
    // about the header kind. A null handle is refused the same way.
    EXPECT_FALSE(WriteBmpFile(dib.hDib, file));
    EXPECT_FALSE(WriteBmpFile(nullptr, file));
}

TEST(BmpWrite, DibFromRasterIsATwentyFourBitDib)
{
    const CDibHolder dib(DibFromRaster(kPicture));
    ASSERT_NE(dib.hDib, nullptr);
    const auto info = DibDescribe(dib.hDib);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->nBitCount, 24);
    EXPECT_EQ(info->nHeaderSize, 40u);
    EXPECT_EQ(PaintWhole(dib.hDib), kPicture);
    // Nothing to store gives a null handle, not an empty DIB. A row count of 0 means no rows, not
    // all of them.
    EXPECT_EQ(DibFromRaster(CRaster()), nullptr);
    EXPECT_EQ(DibFromRaster(kPicture, 0), nullptr);
}

// A failed save leaves neither a temporary file nor a changed target behind.
TEST(BmpWrite, FailedSavesLeaveNothingBehind)
{
    const CScratchDir dir;
    std::string strError;
    EXPECT_FALSE(SaveRasterAsBmp(kPicture, (dir.Path() / "missing" / "x.bmp").string(), strError));
    // The message has to name the file the caller asked for.
    EXPECT_NE(strError.find("x.bmp"), std::string::npos) << strError;
    EXPECT_TRUE(dir.Names().empty());

    // The target is a directory: the rename fails and the directory stays as it was.
    fs::create_directory(dir.Path() / "taken.bmp");
    // The file inside shows whether a failed save touched the directory's contents.
    std::ofstream(dir.Path() / "taken.bmp" / "inside") << "kept";
    // Emptied so that the check below cannot pass on the message of the first failure.
    strError.clear();
    EXPECT_FALSE(SaveRasterAsBmp(kPicture, (dir.Path() / "taken.bmp").string(), strError));
    EXPECT_FALSE(strError.empty());
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"taken.bmp"});
    EXPECT_TRUE(fs::exists(dir.Path() / "taken.bmp" / "inside"));

    EXPECT_FALSE(SaveRasterAsBmp(CRaster(), (dir.Path() / "empty.bmp").string(), strError));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"taken.bmp"});
}

TEST(BmpWrite, UnwritableDirectoryKeepsTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    const CScratchDir dir;
    const fs::path path = dir.Path() / "old.bmp";
    std::string strError;
    ASSERT_TRUE(SaveRasterAsBmp(kPicture, path.string(), strError));
    const std::vector<std::uint8_t> before = ReadAll(path);
    // Listing and reading still work, but no entry can be created or renamed. The old file itself
    // stays writable, so a save that overwrote it in place would succeed and fail this test.
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(SaveRasterAsBmp(MakeUniform(2, 2, 0), path.string(), strError));
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"old.bmp"});
}

// Writes that fail half-way (here: a file-size limit) remove the temporary and keep the old file.
TEST(BmpWrite, FailedWriteKeepsTheOldFile)
{
    const CScratchDir dir;
    const fs::path path = dir.Path() / "old.bmp";
    std::string strError;
    ASSERT_TRUE(SaveRasterAsBmp(kPicture, path.string(), strError));
    const std::vector<std::uint8_t> before = ReadAll(path);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // The 102 bytes of the old file fit under this limit; the new picture needs 54 + 40 * 120 =
    // 4854 and is cut off. Only the soft limit is lowered, so it can be raised again without
    // privileges.
    small.rlim_cur = 200;
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error instead,
    // so it must be set before the limit and put back after it.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool bSaved = SaveRasterAsBmp(MakeUniform(40, 40, RGB(1, 1, 1)), path.string(), strError);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    // Checked only now because the limit holds for the whole process, the test's own output
    // included.
    EXPECT_FALSE(bSaved);
    EXPECT_NE(strError.find("old.bmp"), std::string::npos) << strError;
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"old.bmp"});
}

// The writer's limits are its own: a result larger than the reader's pixel limit still saves, and
// what the format cannot hold is known before any work.
TEST(BmpWrite, WriterLimitsAreItsOwn)
{
    const CScratchDir dir;
    const fs::path path = dir.Path() / "wide.bmp";
    std::string strError;
    // The picture has 15 pixels, so the reader would refuse it under this limit. The limit is
    // reset with 0 before Decode, which goes through the reader.
    SetImagePixelLimit(4);
    const bool bSaved = SaveRasterAsBmp(kPicture, path.string(), strError);
    SetImagePixelLimit(0);
    EXPECT_TRUE(bSaved) << strError;
    EXPECT_EQ(Decode(ReadAll(path)), kPicture);

    // An empty optional means the size can be written; otherwise it holds the message.
    EXPECT_FALSE(CheckBmpWritable(5, 3).has_value());
    // Rows of 18,000,000 bytes times 51 make 918,000,000, well below 4 GiB. Ten times the width
    // makes 9,180,000,000, which is beyond it.
    EXPECT_FALSE(CheckBmpWritable(6000000, 51).has_value());
    EXPECT_EQ(CheckBmpWritable(60000000, 51).value_or(""),
              "The result (60000000 x 51 pixels) is too large to save as a BMP file, which holds at most 4 GiB.");
    EXPECT_TRUE(CheckBmpWritable(0, 5).has_value());
}
