// Every BMP variant a common tool writes opens and shows what the tool itself decodes: palette 1, 2,
// 4 and 8 bits with and without run lengths, grey, 16-bit 555 and 565, 24-bit, 32-bit with alpha,
// the core, info and V5 headers, odd widths and 1 x 1. The variants are made from a photo crop by
// ImageMagick's convert at test time; the test skips when convert is not installed.
#include "BmpBuilder.h"
#include "dib/Myfile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The command's exit status, its stdout in *pstrOut when given.
int Shell(const std::string& strCommand, std::string* pstrOut = nullptr)
{
    // One thread each: convert's start-up across every core costs more than these tiny pictures.
    FILE* pipe = popen(("export MAGICK_THREAD_LIMIT=1; " + strCommand + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[65536];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        if (pstrOut)
            pstrOut->append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const fs::path& path)
{
    std::string quoted = "'";
    quoted.append(path.string()).push_back('\'');
    return quoted;
}

struct CVariant {
    const char* pszName;
    const char* pszOptions; // convert's options, then the output's format prefix
};

const CVariant kVariants[] = {
    {"pal1", "-type Palette -colors 2 -compress None BMP3"},
    {"pal2", "-type Palette -colors 4 -compress None BMP3"},
    {"pal4", "-type Palette -colors 16 -compress None BMP3"},
    {"pal8", "-type Palette -colors 256 -compress None BMP3"},
    {"pal4rle", "-type Palette -colors 16 -compress RLE BMP3"},
    {"pal8rle", "-type Palette -colors 256 -compress RLE BMP3"},
    {"grey", "-colorspace Gray -type Palette -colors 256 -compress None BMP3"},
    {"grey24", "-colorspace Gray -type Grayscale BMP3"},
    {"rgb555", "-define bmp:subtype=RGB555 BMP"},
    {"rgb565", "-define bmp:subtype=RGB565 BMP"},
    {"rgb24", "-type TrueColor BMP3"},
    {"rgba32", "-alpha on -channel A -evaluate set 60% +channel BMP"},
    {"core", "-type TrueColor BMP2"},
    {"v5", "-type TrueColor BMP"},
};

// The picture as our reader and painter give it, as packed RGB bytes like convert's rgb: output.
std::string OurRgb(const fs::path& path, std::string& strError)
{
    CFile file;
    if (!file.Open(path.string(), CFile::modeRead)) {
        strError = file.OpenFailure();
        return {};
    }
    const CDibHolder dib(ReadBmpFile(file, &strError));
    const CRaster picture = PaintWhole(dib.hDib);
    std::string rgb;
    for (int y = 0; y < picture.Height(); ++y)
        for (COLORREF c : picture.row(y)) {
            rgb += char(GetRValue(c));
            rgb += char(GetGValue(c));
            rgb += char(GetBValue(c));
        }
    return rgb;
}
} // namespace

TEST(BmpVariants, EveryVariantAToolWritesOpensAsItDecodesIt)
{
    if (Shell("convert -version") != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    std::string photo = TestDataPath("photos/coffee.bmp");
    if (photo.empty())
        photo = std::string(CORVALA_SOURCE_DIR) + "/samples/astronaut.bmp";
    std::string name = (fs::temp_directory_path() / "corvala-variants-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    const fs::path dir = name;
    const fs::path base = dir / "base.png";
    ASSERT_EQ(Shell("convert " + Quoted(photo) + " -crop 64x32+120+90 +repage " + Quoted(base)), 0);
    // Odd widths (a run-length row is padded past its end), and the smallest picture. The variants
    // are written side by side (quantising a palette takes convert a while); one convert decodes them
    // all (its raw output is the pictures one after another).
    for (const char* crop : {"33x17+20+9", "1x1+10+10"}) {
        const fs::path source = dir / "crop.png";
        ASSERT_EQ(Shell("convert " + Quoted(base) + " -crop " + crop + " +repage " + Quoted(source)), 0);
        std::string write, decode = "convert";
        for (const CVariant& v : kVariants) {
            std::string options = v.pszOptions;
            const std::size_t prefix = options.rfind(' ');
            const fs::path file = dir / (std::string(v.pszName) + ".bmp");
            fs::remove(file);
            write.append("convert ").append(Quoted(source)).append(" ").append(options, 0, prefix).append(" ");
            write.append(options, prefix + 1).append(":").append(Quoted(file)).append(" & ");
            decode.append(" ").append(Quoted(file));
        }
        ASSERT_EQ(Shell(write + "wait"), 0);
        for (const CVariant& v : kVariants)
            ASSERT_TRUE(fs::exists(dir / (std::string(v.pszName) + ".bmp"))) << v.pszName;
        std::string decoded;
        ASSERT_EQ(Shell(decode + " -depth 8 rgb:-", &decoded), 0);
        const std::size_t nEach = decoded.size() / std::size(kVariants);
        ASSERT_EQ(nEach * std::size(kVariants), decoded.size());
        for (std::size_t i = 0; i < std::size(kVariants); ++i) {
            SCOPED_TRACE(std::string(kVariants[i].pszName) + " " + crop);
            std::string strError;
            const std::string ours = OurRgb(dir / (std::string(kVariants[i].pszName) + ".bmp"), strError);
            EXPECT_FALSE(ours.empty()) << strError;
            EXPECT_TRUE(ours == decoded.substr(i * nEach, nEach)) << "the decoded pixels differ";
        }
    }
    fs::remove_all(dir);
}
