// How far the decoders read: a picture's bytes and no more (nothing after its data), and for a
// description its headers only.
#include "dib/BmpSource.h"
#include "io/ImageDecode.h"
#include "io/ImageEncoders.h"
#include "platform/MemoryBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Bytes in memory that remember the furthest byte anyone asked for.
class CCountingSource : public CBmpSource {
public:
    explicit CCountingSource(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}
    std::uint64_t Size() const override { return m_bytes.size(); }
    bool ReadAt(std::uint64_t nOffset, std::uint8_t* pOut, std::size_t nCount) override
    {
        if (nOffset > m_bytes.size() || nCount > m_bytes.size() - nOffset)
            return false;
        m_nFurthest = std::max<std::uint64_t>(m_nFurthest, nOffset + nCount);
        std::memcpy(pOut, m_bytes.data() + nOffset, nCount);
        return true;
    }
    std::uint64_t Furthest() const { return m_nFurthest; }

private:
    const std::vector<std::uint8_t>& m_bytes;
    std::uint64_t m_nFurthest = 0;
};

CRaster Picture(int w, int h)
{
    CRaster raster;
    raster.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            raster.SetPixel(x, y, RGB((x * 7 + y) & 255, (x * y) & 255, (255 - x) & 255));
    return raster;
}

using Encoder = bool (*)(const CRaster&, int, std::vector<std::uint8_t>&, std::string&);

struct CFormatCase {
    const char* pszName;
    Encoder pfnEncode;
};
const CFormatCase kFormats[] = {
    {"PNG", &EncodePng}, {"JPEG", &EncodeJpeg}, {"WebP", &EncodeWebp}, {"TIFF", &EncodeTiff}};
} // namespace

TEST(CodecRead, NothingAfterThePictureIsRead)
{
    const CRaster picture = Picture(48, 40);
    for (const CFormatCase& format : kFormats) {
        SCOPED_TRACE(format.pszName);
        std::vector<std::uint8_t> bytes;
        std::string strError;
        ASSERT_TRUE(format.pfnEncode(picture, 40, bytes, strError)) << strError;
        const std::size_t nPicture = bytes.size();
        bytes.resize(nPicture + (std::size_t(1) << 20)); // a megabyte of zeros behind it
        CCountingSource source(bytes);
        CBlockOwner dib(DecodeImageSource(source, &strError, nullptr));
        ASSERT_TRUE(dib.Get()) << strError;
        // JPEG is read ahead in chunks of at least 64 KiB, never past twice what it has.
        EXPECT_LE(source.Furthest(),
                  std::string(format.pszName) == "JPEG" ? std::max<std::size_t>(2 * nPicture, 1 << 16) : nPicture);
    }
}

TEST(CodecRead, ADescriptionReadsTheHeadersOnly)
{
    const CRaster picture = Picture(512, 512);
    for (const CFormatCase& format : kFormats) {
        SCOPED_TRACE(format.pszName);
        std::vector<std::uint8_t> bytes;
        std::string strError;
        ASSERT_TRUE(format.pfnEncode(picture, 512, bytes, strError)) << strError;
        CCountingSource source(bytes);
        const auto description = DescribeImageSource(source, strError);
        ASSERT_TRUE(description) << strError;
        EXPECT_EQ(description->nWidth, 512);
        EXPECT_EQ(description->nHeight, 512);
        EXPECT_EQ(description->strFormat, format.pszName);
        // TIFF keeps its directory after the strips, so only the others are bounded from the start.
        if (std::string(format.pszName) != "TIFF") {
            EXPECT_LE(source.Furthest(), std::uint64_t(1) << 16) << bytes.size();
        }
    }
}
