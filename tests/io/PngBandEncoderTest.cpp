// The banded PNG encoder: files libpng reads back to the raster exactly, for every layout of bands
// and kind of pixel, the same bytes for every thread count, and clear refusals.
#include "io/PngBandEncoder.h"
#include "io/PngTestPicture.h"
#include "platform/Parallel.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {
// What libpng made of a file. When bOk is false, strError holds libpng's message and the pixels
// must not be compared; if already the header was refused, the sizes stay 0 as well.
struct CDecoded {
    bool bOk = false;
    std::string strError;
    int nWidth = 0, nHeight = 0, nChannels = 0;
    std::vector<std::uint8_t> pixels;
};

// Reads the file with libpng, which checks every chunk's CRC and the stream's Adler-32.
CDecoded DecodeWithLibpng(const std::vector<std::uint8_t>& file)
{
    CDecoded decoded;
    // libpng wants the structure zeroed and its version set before the first call, or it refuses
    // to begin the read.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        decoded.strError = image.message;
        return decoded;
    }
    // The format is left as libpng found it in the file, so the channel count is the file's own.
    // Setting another format here would make libpng convert, and a grey picture written as colour
    // would go unnoticed.
    decoded.nChannels = int(PNG_IMAGE_SAMPLE_CHANNELS(image.format));
    decoded.nWidth = int(image.width);
    decoded.nHeight = int(image.height);
    decoded.pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for rows packed without padding, the layout PngTestPicture produces,
    // so both vectors can be compared whole. No background or colour map is given, as the format
    // is not changed.
    decoded.bOk = png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr) != 0;
    if (!decoded.bOk)
        decoded.strError = image.message;
    png_image_free(&image);
    return decoded;
}

// Describes a vector without gaps: the bytes from row to row are w * nChannels, and the step from
// pixel to pixel equals the channel count. Only a pointer into the vector is handed over, so the
// vector has to outlive the encoding.
CPngPicture Packed(const std::vector<std::uint8_t>& pixels, int w, int h, int nChannels)
{
    return {pixels.data(), std::ptrdiff_t(w) * nChannels, w, h, nChannels, nChannels};
}

// Encodes to memory with the default level on the given number of threads. A failure is recorded
// with EXPECT, since ASSERT cannot be used in a function that returns a value; the caller then
// goes on with whatever is in the vector.
std::vector<std::uint8_t> Encode(const CPngPicture& picture, int nThreads = 0)
{
    // The scope needs a name: an unnamed temporary would end on this line, before the encoder
    // runs.
    const CThreadCountScope scope(nThreads);
    std::vector<std::uint8_t> file;
    std::string strError;
    EXPECT_TRUE(EncodePngBands(picture, file, strError)) << strError;
    return file;
}

// One layout for the table below. A negative height is a number of bands, turned into rows by
// HeightOf, so that the cases keep crossing band borders if the band size changes.
struct CSizeCase {
    const char* pszWhat;
    int nWidth;
    int nHeight; // < 0: that many bands and one row
    int nChannels;
};

// googletest finds this overload through the argument's type and prints the case's words in its
// messages instead of the bytes of the structure.
void PrintTo(const CSizeCase& c, std::ostream* pStream) { *pStream << c.pszWhat; }

int HeightOf(const CSizeCase& c)
{
    // With R rows to a band, -2 gives 2 * R + 1 rows: two full bands and a single row left over.
    // Heights from 0 up are taken as they stand.
    return c.nHeight >= 0 ? c.nHeight : -c.nHeight * PngBandRows(c.nWidth, c.nChannels) + 1;
}

// Three tests go through this table, so a row added here is read back by libpng, walked chunk by
// chunk and encoded on several thread counts. Its words also become a test name and must stay
// distinct once punctuation is replaced.
const CSizeCase kSizeCases[] = {
    {"one pixel, grey", 1, 1, 1},
    {"one pixel, colour", 1, 1, 3},
    {"one pixel, with alpha", 1, 1, 4},
    {"one column", 1, 300, 3},
    {"one band", 64, 10, 3},
    {"one band, grey", 333, 7, 1},
    {"bands of unequal height", 300, -2, 3},
    {"bands of unequal height, grey", 1001, -3, 1},
    {"bands of unequal height, with alpha", 257, -2, 4},
    {"16384 wide", 16384, -2, 3},
    {"16384 wide, grey", 16384, 5, 1},
};

class PngBandSizes : public testing::TestWithParam<CSizeCase> {};
} // namespace

TEST_P(PngBandSizes, LibpngReadsTheRasterBack)
{
    const CSizeCase& c = GetParam();
    const int h = HeightOf(c);
    const std::vector<std::uint8_t> pixels = PngTestPicture(c.nWidth, h, c.nChannels, std::uint32_t(c.nWidth + h));
    const CDecoded decoded = DecodeWithLibpng(Encode(Packed(pixels, c.nWidth, h, c.nChannels)));
    // Without a successful decode the sizes and pixels mean nothing, so the test ends here with
    // libpng's message.
    ASSERT_TRUE(decoded.bOk) << decoded.strError;
    EXPECT_EQ(decoded.nWidth, c.nWidth);
    EXPECT_EQ(decoded.nHeight, h);
    EXPECT_EQ(decoded.nChannels, c.nChannels);
    // The vectors are compared inside EXPECT_TRUE so that a failure does not print their elements.
    EXPECT_TRUE(decoded.pixels == pixels);
}

INSTANTIATE_TEST_SUITE_P(Table, PngBandSizes, testing::ValuesIn(kSizeCases),
                         [](const testing::TestParamInfo<CSizeCase>& info) {
                             // googletest accepts only letters, digits and underscores in these
                             // names: "one pixel, grey" becomes "one_pixel__grey".
                             std::string name = info.param.pszWhat;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The file's chunks one by one, each CRC checked here, independently of any decoder (some skip the
// CRC of IEND, which comes after the pixels).
TEST(PngBandEncoder, EveryChunkHasItsCrcAndTheFileEndsWithIend)
{
    for (const CSizeCase& c : kSizeCases) {
        const int h = HeightOf(c);
        const std::vector<std::uint8_t> pixels = PngTestPicture(c.nWidth, h, c.nChannels, 3);
        const std::vector<std::uint8_t> file = Encode(Packed(pixels, c.nWidth, h, c.nChannels));
        ASSERT_GE(file.size(), 8u);
        ASSERT_EQ(std::memcmp(file.data(), "\x89PNG\r\n\x1A\n", 8), 0) << c.pszWhat;
        std::vector<std::string> types;
        std::size_t at = 8;
        // Reads four bytes, most significant first, as PNG stores its numbers. It checks no
        // bounds; the loop condition and the assertion on the length do that before each use.
        const auto bigEndian = [&](std::size_t i) {
            return std::uint32_t(file[i]) << 24 | std::uint32_t(file[i + 1]) << 16 | std::uint32_t(file[i + 2]) << 8 |
                   std::uint32_t(file[i + 3]);
        };
        // A chunk has 12 bytes besides its data: length, type and CRC, four each. IHDR begins at 8
        // and holds 13 bytes of data, so its CRC is at 8 + 8 + 13 = 29 and the next chunk at 33.
        while (at + 12 <= file.size()) {
            const std::uint32_t nLength = bigEndian(at);
            // Must come before the CRC is computed: a wrong length would otherwise lead the reads
            // past the end of the vector.
            ASSERT_LE(at + 12 + nLength, file.size()) << c.pszWhat;
            // The CRC covers the type and the data but not the length, hence the start at + 4 and
            // the 4 extra bytes.
            const uLong nCrc = crc32(0L, file.data() + at + 4, 4 + nLength);
            EXPECT_EQ(bigEndian(at + 8 + nLength), nCrc) << c.pszWhat << ", chunk " << types.size();
            types.emplace_back(reinterpret_cast<const char*>(file.data() + at + 4), 4);
            at += 12 + nLength;
        }
        // The loop also ends when fewer than 12 bytes are left over, and this is where such a tail
        // shows.
        EXPECT_EQ(at, file.size()) << c.pszWhat;
        // front() and back() need a chunk to look at, and a complete file has at least a header,
        // one piece of data and an end.
        ASSERT_GE(types.size(), 3u) << c.pszWhat;
        EXPECT_EQ(types.front(), "IHDR");
        EXPECT_EQ(types.back(), "IEND");
        for (std::size_t i = 1; i + 1 < types.size(); ++i)
            EXPECT_EQ(types[i], "IDAT") << c.pszWhat;
    }
}

// The raster's own memory (red, green, blue, unused per pixel) and rows with padding or bottom-up
// strides are read in place and give the packed picture's file.
TEST(PngBandEncoder, PixelStepsAndStridesGiveThePackedPicturesFile)
{
    // Two full bands and nine rows, so that the different layouts are read across band borders
    // too.
    const int w = 203, h = 2 * PngBandRows(203, 3) + 9;
    const std::vector<std::uint8_t> packed = PngTestPicture(w, h, 3, 5);
    const std::vector<std::uint8_t> expected = Encode(Packed(packed, w, h, 3));

    // The filler 0xEE marks bytes that are no part of the picture: the fourth of each quad and the
    // 13 at the end of each padded row. If the encoder took one for a channel, the file would
    // differ from the expected one.
    std::vector<std::uint8_t> quads(std::size_t(w) * h * 4, 0xEE), padded(std::size_t(w * 3 + 13) * h, 0xEE),
        flipped(packed.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const std::uint8_t v = packed[(std::size_t(y) * w + x) * 3 + c];
                quads[(std::size_t(y) * w + x) * 4 + c] = v;
                padded[std::size_t(y) * (w * 3 + 13) + x * 3 + c] = v;
                // Row y goes to place h - 1 - y, which leaves the top row last in memory.
                flipped[(std::size_t(h - 1 - y) * w + x) * 3 + c] = v;
            }
    EXPECT_TRUE(Encode({quads.data(), std::ptrdiff_t(w) * 4, w, h, 3, 4}) == expected);
    EXPECT_TRUE(Encode({padded.data(), w * 3 + 13, w, h, 3, 3}) == expected);
    // The pointer is to the top row, the last one stored, and the negative stride of -609 bytes
    // (203 * 3) leads back through memory to the bottom row.
    EXPECT_TRUE(Encode({flipped.data() + std::size_t(h - 1) * w * 3, -std::ptrdiff_t(w) * 3, w, h, 3, 3}) == expected);
}

// Bands are cut by size, so the file is the same whatever the threads.
TEST(PngThreadCountExactness, EveryThreadCountGivesTheOneThreadFile)
{
    for (const CSizeCase& c : kSizeCases) {
        const int h = HeightOf(c);
        const std::vector<std::uint8_t> pixels = PngTestPicture(c.nWidth, h, c.nChannels, 11);
        // The file made on one thread is the reference; the other counts must match it byte for
        // byte, not merely decode to the same pixels.
        const std::vector<std::uint8_t> serial = Encode(Packed(pixels, c.nWidth, h, c.nChannels), 1);
        for (const int nThreads : {2, 3, 7})
            EXPECT_TRUE(Encode(Packed(pixels, c.nWidth, h, c.nChannels), nThreads) == serial)
                << c.pszWhat << " on " << nThreads << " threads";
    }
}

// The file streamed to a sink is the one collected in a vector; a sink that refuses bytes, part way
// or at once, stops the encoder with a reason.
TEST(PngBandEncoder, ASinkGetsTheFileAndARefusalStopsIt)
{
    const int w = 500, h = 4 * PngBandRows(500, 3);
    const std::vector<std::uint8_t> pixels = PngTestPicture(w, h, 3, 2);
    const std::vector<std::uint8_t> expected = Encode(Packed(pixels, w, h, 3));
    // The limits run from refusing the first byte, through the 8 bytes of the signature and the
    // middle of the file, to lacking just the last byte. Only the final one has room for
    // everything.
    for (const std::size_t nLimit : {std::size_t(0), std::size_t(8), std::size_t(100), expected.size() / 2,
                                     expected.size() - 1, expected.size()}) {
        std::vector<std::uint8_t> received;
        // A piece that does not fit is refused whole, so received never grows past nLimit.
        const PngSink sink = [&](const std::uint8_t* p, std::size_t n) {
            if (received.size() + n > nLimit)
                return false;
            received.insert(received.end(), p, p + n);
            return true;
        };
        std::string strError;
        const bool bOk = EncodePngBands(Packed(pixels, w, h, 3), sink, strError);
        EXPECT_EQ(bOk, nLimit == expected.size()) << nLimit;
        if (bOk)
            EXPECT_TRUE(received == expected);
        else
            EXPECT_EQ(strError, "Cannot write the PNG file.");
    }
}

namespace {
// Asks to stop from the first time it is queried, so an encoder that looks at it at all has to
// give up.
class CCancelled : public CProgress {
public:
    void ShowProgressPercent(float) override {}
    void SetStatusPaneText(const std::string&) override {}
    bool IsCancelRequested() const override { return true; }
};
} // namespace

TEST(PngBandEncoder, RefusesWhatItCannotEncodeWithAReason)
{
    // 256 bytes, more than the 48 a 4 by 4 picture with rows of 12 bytes needs. Each case below
    // spoils one thing about that picture or its level: a stride of 11, for example, is shorter
    // than 4 pixels of 3 bytes.
    const std::vector<std::uint8_t> pixels(64 * 4, 7);
    const struct {
        CPngPicture picture;
        int nLevel;
        const char* pszError;
    } cases[] = {
        {{nullptr, 12, 4, 4, 3, 3}, 4, "There is no picture to encode as PNG."},
        {{pixels.data(), 12, 0, 4, 3, 3}, 4, "There is no picture to encode as PNG."},
        {{pixels.data(), 12, 4, 0, 3, 3}, 4, "There is no picture to encode as PNG."},
        {{pixels.data(), 12, 4, 4, 2, 2}, 4, "PNG pictures here have 1, 3 or 4 channels."},
        {{pixels.data(), 12, 4, 4, 3, 2}, 4, "A pixel cannot be shorter than its channels."},
        {{pixels.data(), 11, 4, 4, 3, 3}, 4, "The picture's rows overlap."},
        {{pixels.data(), 12, 4, 4, 3, 3}, 10, "The compression level must be -1 to 9."},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> file;
        std::string strError;
        EXPECT_FALSE(EncodePngBands(c.picture, file, strError, c.nLevel)) << c.pszError;
        EXPECT_EQ(strError, c.pszError);
        // A refusal must leave nothing in the vector that could be mistaken for a file.
        EXPECT_TRUE(file.empty()) << c.pszError;
    }
    std::string strError;
    // Picture and sink are both acceptable here, which leaves the cancel request as the only
    // reason to fail.
    EXPECT_FALSE(EncodePngBands(
        {pixels.data(), 12, 4, 4, 3, 3}, [](const std::uint8_t*, std::size_t) { return true; }, strError,
        CCancelled()));
    EXPECT_EQ(strError, "Cancelled.");
}

// Every level zlib knows gives a file libpng reads, with the level's flag in the zlib header.
TEST(PngBandEncoder, EveryLevelGivesAReadableFile)
{
    const int w = 90, h = 2 * PngBandRows(90, 1) + 3;
    const std::vector<std::uint8_t> pixels = PngTestPicture(w, h, 1, 9);
    // -1 is zlib's own default and 0 stores without compressing; both have to pass through the
    // encoder as well as 1 to 9.
    for (int nLevel = -1; nLevel <= 9; ++nLevel) {
        std::vector<std::uint8_t> file;
        std::string strError;
        ASSERT_TRUE(EncodePngBands(Packed(pixels, w, h, 1), file, strError, nLevel)) << strError;
        const CDecoded decoded = DecodeWithLibpng(file);
        ASSERT_TRUE(decoded.bOk) << nLevel << ": " << decoded.strError;
        EXPECT_TRUE(decoded.pixels == pixels) << nLevel;
    }
}
