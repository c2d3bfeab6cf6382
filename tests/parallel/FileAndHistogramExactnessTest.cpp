// BMP encoding and decoding, and the histograms, for every thread count against plain versions.
#include "dib/Dib.h"
#include "dib/Myfile.h"
#include "histogram/HistogramCounts.h"
#include "parallel/CommandImages.h"
#include "platform/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// One thread is the serial path. Seven are more than the rows of the smallest pictures, so some
// threads may find no work.
constexpr int kThreadCounts[] = {1, 2, 3, 7};
// Odd widths for the padding; one over a few megabytes so that a save needs several buffers.
const std::pair<int, int> kSizes[] = {{1, 1}, {5, 3}, {4099, 9}, {1001, 1500}};

// Appends the lowest nBytes bytes, least significant first: 54 in four bytes becomes 54, 0, 0, 0.
void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t nValue, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        bytes.push_back(std::uint8_t(nValue >> (8 * i)));
}

// The file a 24-bit BMP of the top nRows rows is, byte by byte.
std::vector<std::uint8_t> PlainBmpFile(const CRaster& raster, int nRows)
{
    // BMP rows are filled up to a multiple of four bytes. A width of 5 has 15 bytes of colour and
    // a stride of (15 + 3) / 4 * 4 = 16; a width of 1 has 3 and a stride of 4.
    const std::uint32_t stride = (std::uint32_t(raster.Width()) * 3 + 3) / 4 * 4,
                        pixels = stride * std::uint32_t(nRows);
    std::vector<std::uint8_t> bytes = {'B', 'M'};
    // The size of the whole file: 14 bytes of file header, 40 of info header and the pixels. The
    // 54 written below is where the pixels begin.
    PutLittleEndian(bytes, 54 + pixels, 4);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, 54, 4);
    PutLittleEndian(bytes, 40, 4);
    PutLittleEndian(bytes, std::uint32_t(raster.Width()), 4);
    // A positive height says that the rows are stored from the bottom up, which is why the pixel
    // loop starts at nRows - 1.
    PutLittleEndian(bytes, std::uint32_t(nRows), 4);
    PutLittleEndian(bytes, 1, 2);
    PutLittleEndian(bytes, 24, 2);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, pixels, 4);
    // Both resolutions and both colour counts of the info header, all left at 0.
    for (int i = 0; i < 4; ++i)
        PutLittleEndian(bytes, 0, 4);
    for (int y = nRows - 1; y >= 0; --y) {
        for (int x = 0; x < raster.Width(); ++x) {
            const COLORREF c = raster.GetPixel(x, y);
            bytes.push_back(std::uint8_t(GetBValue(c)));
            bytes.push_back(std::uint8_t(GetGValue(c)));
            bytes.push_back(std::uint8_t(GetRValue(c)));
        }
        for (std::uint32_t i = std::uint32_t(raster.Width()) * 3; i < stride; ++i)
            bytes.push_back(0);
    }
    return bytes;
}

// A file that cannot be opened gives an empty vector, which then fails the comparison with the
// expected bytes.
std::vector<std::uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

TEST(FileCodingExactness, SavesAreThePlainFileForEveryThreadCount)
{
    // The process number keeps test processes running side by side from writing to the same file.
    const fs::path path = fs::temp_directory_path() / ("corvala-save-" + std::to_string(::getpid()) + ".bmp");
    for (const auto& [w, h] : kSizes) {
        const CRaster raster = CommandTestImage(w, h, std::uint32_t(w + h));
        // The full height and its upper half, rounded up so that a picture of one row still has
        // one to save: 3 rows give 2.
        for (const int nRows : {h, (h + 1) / 2}) {
            const std::vector<std::uint8_t> expected = PlainBmpFile(raster, nRows);
            for (const int nThreads : kThreadCounts) {
                const CThreadCountScope scope(nThreads);
                std::string strError;
                ASSERT_TRUE(SaveRasterAsBmp(raster, path.string(), strError, nRows)) << strError;
                ASSERT_TRUE(ReadAll(path) == expected) << w << "x" << h << " rows " << nRows << ", " << nThreads;
            }
        }
    }
    fs::remove(path);
}

// A file read whole is its bytes behind the file header, for every thread count; the largest is
// read in pieces across threads.
TEST(FileCodingExactness, ReadsAreTheFileBytesForEveryThreadCount)
{
    const fs::path path = fs::temp_directory_path() / ("corvala-read-" + std::to_string(::getpid()) + ".bmp");
    // The largest has a stride of 6000 bytes, 1999 * 3 = 5997 filled up, and so 6000 * 1501 =
    // 9006000 bytes of pixels.
    for (const auto& [w, h] : {std::pair{5, 3}, std::pair{1001, 1500}, std::pair{1999, 1501}}) {
        const CRaster raster = CommandTestImage(w, h, std::uint32_t(w ^ h));
        const std::vector<std::uint8_t> file = PlainBmpFile(raster, h);
        {
            // The inner block closes the stream, and so flushes it, before the file is opened for
            // reading.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        }
        for (const int nThreads : kThreadCounts) {
            const CThreadCountScope scope(nThreads);
            CFile in;
            ASSERT_TRUE(in.Open(path.string(), CFile::modeRead));
            const CBlockOwner dib(ReadBmpFile(in));
            ASSERT_NE(dib.Get(), nullptr);
            const CBlockLock lock(dib.Get());
            // The block lacks the 14 bytes of the file header: 88 of 102 bytes for the 5 by 3
            // picture. The size has to be settled first, because the comparison below reads
            // lock.Size() bytes of the expected file.
            ASSERT_EQ(lock.Size(), file.size() - 14);
            ASSERT_TRUE(std::equal(lock.Bytes(), lock.Bytes() + lock.Size(), file.begin() + 14))
                << w << "x" << h << " on " << nThreads;
        }
    }
    fs::remove(path);
}

// The picture painted from a block, unscaled and stretched both ways, is that of one thread.
TEST(FileCodingExactness, PaintingIsTheSameForEveryThreadCount)
{
    for (const auto& [w, h] : kSizes) {
        const CRaster raster = CommandTestImage(w, h, std::uint32_t(3 * w + h));
        const CBlockOwner dib(DibFromRaster(raster));
        ASSERT_NE(dib.Get(), nullptr);
        const RECT rcSource{0, 0, w, h};
        // Unscaled; wider and lower; and taller, starting left of the raster and below its top.
        // The last two reach past the raster's edges, so clipping is covered together with
        // scaling.
        for (const RECT rcDest : {RECT{0, 0, w, h}, RECT{0, 0, 2 * w + 1, h / 2 + 1}, RECT{-3, 2, w / 3 + 1, 3 * h}}) {
            CRaster serial;
            serial.Create(w, h);
            {
                const CThreadCountScope scope(1);
                ASSERT_TRUE(DibPaint(serial, rcDest, dib.Get(), rcSource, nullptr));
            }
            // True only for the unscaled rectangle, where the painting must be the source itself.
            // This ties the one-thread reference to a known picture; the stretched ones are only
            // compared between thread counts.
            if (rcDest.right == w && rcDest.bottom == h) {
                ASSERT_TRUE(serial == raster) << w << "x" << h;
            }
            for (const int nThreads : kThreadCounts) {
                const CThreadCountScope scope(nThreads);
                CRaster painted;
                painted.Create(w, h);
                ASSERT_TRUE(DibPaint(painted, rcDest, dib.Get(), rcSource, nullptr));
                ASSERT_TRUE(painted == serial) << w << "x" << h << " on " << nThreads;
            }
        }
    }
}

TEST(HistogramExactness, CountsAreThoseOfAPlainLoopForEveryThreadCount)
{
    const struct {
        char cKind;
        // The first row and column that are counted, which differs by kind. With a start of 10,
        // pictures of at most 9 rows have nothing to count and expect a table of zeros.
        int nStart;
        int (*value)(COLORREF);
    } kinds[] = {
        {kHistogramRed, 1, [](COLORREF c) { return int(GetRValue(c)); }},
        {kHistogramGreen, 10, [](COLORREF c) { return int(GetGValue(c)); }},
        {kHistogramBlue, 10, [](COLORREF c) { return int(GetBValue(c)); }},
        {kHistogramRgb, 0, [](COLORREF c) { return int(ColourValue(c)); }},
    };
    for (const auto& [w, h] : kSizes) {
        const CRaster raster = CommandTestImage(w, h, std::uint32_t(w * h));
        for (const auto& kind : kinds) {
            // Has to start at zero, as the plain loop only adds to it.
            CHistogramTable expected{};
            for (int y = kind.nStart; y < h; ++y)
                for (int x = kind.nStart; x < w; ++x)
                    ++expected[std::size_t(kind.value(raster.GetPixel(x, y)))];
            for (const int nThreads : kThreadCounts) {
                const CThreadCountScope scope(nThreads);
                CHistogramTable counts;
                CountHistogram(kind.cKind, raster, counts);
                ASSERT_EQ(counts, expected) << kind.cKind << " " << w << "x" << h << " on " << nThreads;
            }
        }
    }
}
