// The document: opening files, the messages it shows, and what it holds afterwards.
#include "dib/CorvalaDoc.h"
#include "BmpBuilder.h"
#include "dib/Dib.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
// Writes small BMP files into a temporary directory, opens them through CCorvalaDoc and compares
// the messages, path, image handle and palette that result. The fixture owns the directory from
// SetUp to TearDown. A CMessageBoxRecorder has to exist before the opening under test, because the
// messages are read back from it afterwards. The return value of OnOpenDocument separates two
// kinds of failure: false when the file cannot be opened at all, true when it was opened once but
// gave no image.
class CorvalaDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string name = (fs::temp_directory_path() / "corvala-doc-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer, and the name is final only after this call.
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        m_dir = name;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& strName, const std::vector<std::uint8_t>& bytes)
    {
        const fs::path path = m_dir / strName;
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before its path is returned. An empty vector gives a file of zero
        // bytes.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }
    static void ExpectMessage(const CMessageBoxRecorder& recorder, const std::string& strText)
    {
        // The fatal check guards the indexing below; it leaves only this helper, and the calling
        // test goes on.
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.messages[0].strText, strText);
        EXPECT_EQ(recorder.messages[0].strCaption, "Corvala");
        EXPECT_EQ(recorder.messages[0].nType, unsigned(MB_OK | MB_ICONEXCLAMATION));
    }

    fs::path m_dir;
};

// Builds a 2 x 2 image whose pixels use indices 0 and 1, so nEntries must be at least 2 for both
// to have a colour.
std::vector<std::uint8_t> Grey8(int nEntries)
{
    CBmpFields s;
    s.nWidth = 2;
    s.nHeight = 2;
    s.nBitCount = 8;
    s.nColoursUsed = std::uint32_t(nEntries);
    for (int i = 0; i < nEntries; ++i)
        s.palette.push_back(RGB(i, i, i));
    s.pixels = StoreRows({{0, 1}, {1, 0}}, 8);
    return BuildBmp(s);
}

std::vector<std::uint8_t> Rgb24()
{
    CBmpFields s;
    // One pixel stored as blue, green, red, plus a zero that pads the row to four bytes; it reads
    // back as RGB(3, 2, 1).
    s.pixels = {1, 2, 3, 0};
    return BuildBmp(s);
}

// Fails every opening after the first, as a file that vanishes between the two would.
class CSecondOpenFails : public CCorvalaDoc {
protected:
    bool OpenFile(CFile& file, const std::string& strPath) override
    {
        // The counter goes up before the short circuit decides, so the real opening runs only on
        // the first call. It is never reset, so an object serves for one document opening.
        return m_nOpens++ == 0 && CCorvalaDoc::OpenFile(file, strPath);
    }

private:
    int m_nOpens = 0;
};
} // namespace

TEST_F(CorvalaDocument, OpensImagesWithAndWithoutPalette)
{
    CMessageBoxRecorder recorder;
    CCorvalaDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(Write("grey.bmp", Grey8(17))));
    ASSERT_NE(doc.GetImageHandle(), nullptr);
    ASSERT_NE(doc.GetImagePalette(), nullptr);
    // The count follows the colours-used field, 17, and not the 256 entries that 8 bits could
    // address.
    EXPECT_EQ(doc.GetImagePalette()->Entries().size(), 17u);
    // A second file replaces the first.
    const std::string path = Write("rgb.bmp", Rgb24());
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(doc.GetImagePalette(), nullptr);
    EXPECT_EQ(PaintWhole(doc.GetImageHandle()), MakeRaster({{RGB(3, 2, 1)}}));
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetImageHandle(), nullptr);
    EXPECT_EQ(doc.GetImagePalette(), nullptr);
}

// After a failed read the document stays open under the file's name, without an image.
TEST_F(CorvalaDocument, UnreadableFilesSayErrorReadingDibSection)
{
    // Changing the first byte destroys the "BM" signature while the rest stays a valid bitmap. The
    // next case keeps the signature but ends after the 14-byte file header, and the last is an
    // empty file.
    std::vector<std::uint8_t> png = Rgb24();
    png[0] = 0x89;
    std::vector<std::uint8_t> header(14, 0);
    header[0] = 'B';
    header[1] = 'M';
    for (const auto& bytes : {png, header, std::vector<std::uint8_t>{}}) {
        CMessageBoxRecorder recorder;
        CCorvalaDoc doc;
        // A good image is loaded first, so the null handle and palette below prove that the failed
        // read dropped them.
        ASSERT_TRUE(doc.OnOpenDocument(Write("first.bmp", Grey8(4))));
        const std::string path = Write("bad.bmp", bytes);
        EXPECT_TRUE(doc.OnOpenDocument(path));
        ASSERT_EQ(recorder.messages.size(), 1u);
        // rfind with position 0 is a prefix test; the text after the first line may differ between
        // the cases.
        EXPECT_EQ(recorder.messages[0].strText.rfind("Error reading DIB section.\n", 0), 0u);
        EXPECT_EQ(doc.GetPathName(), path);
        EXPECT_EQ(doc.GetImageHandle(), nullptr);
        EXPECT_EQ(doc.GetImagePalette(), nullptr);
    }
}

TEST_F(CorvalaDocument, TooLargeImagesSayTheirSize)
{
    CBmpFields s;
    // 70000 x 70000 is 4,900,000,000 pixels, a product that does not fit in 32 bits.
    s.nWidth = 70000;
    s.nHeight = 70000;
    CMessageBoxRecorder recorder;
    CCorvalaDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(Write("big.bmp", BuildBmp(s))));
    ExpectMessage(recorder, "The image is too large to open: 70000 x 70000 pixels.");
    EXPECT_EQ(doc.GetImageHandle(), nullptr);
}

// A file that cannot be opened says why, and leaves the document as it was. Anything but a regular
// file is refused at once: a FIFO without a writer would otherwise block for ever.
TEST_F(CorvalaDocument, FileThatCannotBeOpenedSaysWhyAndLeavesTheDocumentAsItWas)
{
    const std::string fifo = (m_dir / "pipe.bmp").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string path = Write("kept.bmp", Grey8(4));
    // The last case has an escape character in its name, and the message must show it as the four
    // visible characters \x1b.
    const struct {
        std::string strPath, strMessage;
    } cases[] = {
        {(m_dir / "missing.bmp").string(),
         "Cannot open the file " + (m_dir / "missing.bmp").string() + ".\nNo such file or directory."},
        {m_dir.string(), "Cannot open the file " + m_dir.string() + ".\nIt is a directory."},
        {fifo, "Cannot open the file " + fifo + ".\nIt is a FIFO, not a regular file."},
        {"/dev/null", "Cannot open the file /dev/null.\nIt is a device, not a regular file."},
        {(m_dir / "x\x1b[2J.bmp").string(),
         "Cannot open the file " + (m_dir / "x\\x1b[2J.bmp").string() + ".\nNo such file or directory."},
    };
    CCorvalaDoc doc;
    for (const auto& c : cases) {
        CMessageBoxRecorder recorder;
        // Reopening the good file gives each case the same starting state, and the recorder made
        // anew in the loop keeps the message count at one.
        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_FALSE(doc.OnOpenDocument(c.strPath));
        ExpectMessage(recorder, c.strMessage);
        EXPECT_EQ(doc.GetPathName(), path);
        EXPECT_NE(doc.GetImageHandle(), nullptr);
    }
}

TEST_F(CorvalaDocument, SecondOpeningFailingSaysProblemOpeningFile)
{
    CMessageBoxRecorder recorder;
    CSecondOpenFails doc;
    const std::string path = Write("gone.bmp", Grey8(4));
    EXPECT_TRUE(doc.OnOpenDocument(path));
    ExpectMessage(recorder, "Problem opening file.");
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(doc.GetImageHandle(), nullptr);
}
