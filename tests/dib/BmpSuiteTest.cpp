// The shared test images: the BMP suite's good, questionable and bad files, and the photographs.
// Each test skips when the images are absent.
#include "BmpBuilder.h"
#include "dib/Dib.h"
#include "dib/Myfile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {
// Owns hDib and frees it on destruction, so it is handed about by unique_ptr: a plain copy would
// free the same block twice.
struct CLoaded {
    HDIB hDib = nullptr;
    std::string strError;
    CRaster picture;
    std::set<COLORREF> palette;
    ~CLoaded() { GlobalFree(hDib); }
};

// The result is never null. A file that cannot be opened or is refused comes back with a null
// hDib, the reason in strError, and an empty picture and palette, so callers look at hDib first.
std::unique_ptr<CLoaded> Load(const std::string& strPath)
{
    auto loaded = std::make_unique<CLoaded>();
    CFile file;
    if (!file.Open(strPath, CFile::modeRead)) {
        loaded->strError = "cannot open";
        return loaded;
    }
    loaded->hDib = ReadBmpFile(file, &loaded->strError);
    if (!loaded->hDib)
        return loaded;
    loaded->picture = PaintWhole(loaded->hDib);
    CPalette palette;
    // The palette stays empty when no palette can be made; PhotosOpenAtTheirSizes counts on that
    // for 24-bit files.
    if (DibCreatePalette(loaded->hDib, palette))
        for (const PALETTEENTRY& e : palette.Entries())
            loaded->palette.insert(RGB(e.peRed, e.peGreen, e.peBlue));
    return loaded;
}

// The worst single channel, not a sum: (10, 20, 30) against (13, 18, 30) gives 3.
int ChannelDistance(COLORREF a, COLORREF b)
{
    return std::max({std::abs(int(GetRValue(a)) - int(GetRValue(b))), std::abs(int(GetGValue(a)) - int(GetGValue(b))),
                     std::abs(int(GetBValue(a)) - int(GetBValue(b)))});
}

// Largest channel difference of single pixels over the area both rasters cover.
int PixelError(const CRaster& a, const CRaster& b)
{
    // Only the shared top left area counts, so a difference in size goes unnoticed here and an
    // empty raster gives 0. Callers that care about the size check it themselves.
    int worst = 0;
    for (int y = 0; y < std::min(a.Height(), b.Height()); ++y)
        for (int x = 0; x < std::min(a.Width(), b.Width()); ++x)
            worst = std::max(worst, ChannelDistance(a.GetPixel(x, y), b.GetPixel(x, y)));
    return worst;
}

// Largest channel difference of 8 x 8 block means: dithered palette pictures keep their local means.
int BlockMeanError(const CRaster& a, const CRaster& b)
{
    // Only whole blocks are compared: at a width of 127 the last block starts at 112, and columns
    // 120 to 126 are left out. The bounds come from a alone, so b must be at least as large.
    int worst = 0;
    for (int by = 0; by + 8 <= a.Height(); by += 8)
        for (int bx = 0; bx + 8 <= a.Width(); bx += 8) {
            int sum[2][3] = {};
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x)
                    for (int i = 0; i < 2; ++i) {
                        const COLORREF c = (i == 0 ? a : b).GetPixel(x, y);
                        sum[i][0] += int(GetRValue(c));
                        sum[i][1] += int(GetGValue(c));
                        sum[i][2] += int(GetBValue(c));
                    }
            // The sums cover 64 pixels, so dividing their difference by 64 gives the difference of
            // the means, rounded down: 831 counts as 12 and 832 as 13.
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(sum[0][c] - sum[1][c]) / 64);
        }
    return worst;
}

// Holds trivially for an empty picture, so the caller first asserts that there are pixels. The
// match is exact: a colour one step away from its palette entry fails.
bool AllFromPalette(const CLoaded& loaded)
{
    for (int y = 0; y < loaded.picture.Height(); ++y)
        for (COLORREF c : loaded.picture.row(y))
            if (!loaded.palette.count(c))
                return false;
    return true;
}

// Lists every entry, whatever its extension. Sorted because directory_iterator promises no order,
// and failures should come in the same order on each run.
std::vector<std::string> FilesIn(const std::string& strFolder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(strFolder))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The kinds differ in what a file is measured against: the 24-bit reference, another palette
// file's picture, or just its own palette where its colours need not match the reference.
enum class ECheck { Exact, Within4, SameAsPal8, CropOfPal8, SameAsPal4, SameAsPal1, PaletteMeans, PaletteOnly };
} // namespace

// Every good file shows the suite's picture, as exactly as its colour depth allows.
TEST(BmpSuite, GoodFilesShowTheirPicture)
{
    const std::string g = TestDataPath("bmpsuite/g");
    if (g.empty())
        GTEST_SKIP() << "the BMP suite is not there";
    const auto reference = Load(g + "/rgb24.bmp");
    const auto pal8 = Load(g + "/pal8.bmp"), pal4 = Load(g + "/pal4.bmp"), pal1 = Load(g + "/pal1.bmp");
    // Stops the test when the reference did not load. Against an empty raster PixelError and
    // BlockMeanError would return 0 and pass.
    ASSERT_EQ(reference->picture.Width(), 127);
    const std::pair<const char*, ECheck> checks[] = {
        {"rgb24.bmp", ECheck::Exact},
        {"rgb24pal.bmp", ECheck::Exact},
        {"rgb32.bmp", ECheck::Exact},
        {"rgb32bf.bmp", ECheck::Exact},
        {"rgb32bfdef.bmp", ECheck::Exact},
        {"rgb16.bmp", ECheck::Within4},
        {"rgb16bfdef.bmp", ECheck::Within4},
        {"rgb16-565.bmp", ECheck::Within4},
        {"rgb16-565pal.bmp", ECheck::Within4},
        {"pal8.bmp", ECheck::PaletteMeans},
        {"pal8-0.bmp", ECheck::SameAsPal8},
        {"pal8os2.bmp", ECheck::SameAsPal8},
        {"pal8rle.bmp", ECheck::SameAsPal8},
        {"pal8topdown.bmp", ECheck::SameAsPal8},
        {"pal8v4.bmp", ECheck::SameAsPal8},
        {"pal8v5.bmp", ECheck::SameAsPal8},
        {"pal8w124.bmp", ECheck::CropOfPal8},
        {"pal8w125.bmp", ECheck::CropOfPal8},
        {"pal8w126.bmp", ECheck::CropOfPal8},
        {"pal8gs.bmp", ECheck::PaletteOnly},
        {"pal8nonsquare.bmp", ECheck::PaletteOnly},
        {"pal4.bmp", ECheck::PaletteOnly},
        {"pal4rle.bmp", ECheck::SameAsPal4},
        {"pal4gs.bmp", ECheck::PaletteOnly},
        {"pal1.bmp", ECheck::PaletteOnly},
        {"pal1wb.bmp", ECheck::SameAsPal1},
        {"pal1bg.bmp", ECheck::PaletteOnly},
    };
    // Together with loading each distinct name below, the equal count means the table and the
    // folder match exactly. A file added to the folder needs a row here.
    ASSERT_EQ(FilesIn(g).size(), std::size(checks));
    for (const auto& [name, check] : checks) {
        SCOPED_TRACE(name);
        const auto loaded = Load(g + "/" + name);
        ASSERT_NE(loaded->hDib, nullptr) << loaded->strError;
        const CRaster& p = loaded->picture;
        ASSERT_FALSE(p.IsEmpty());
        // Checked apart from the switch because both palette kinds need it: a wrong index or a
        // misread table entry tends to show as a colour the file does not define.
        if (check == ECheck::PaletteMeans || check == ECheck::PaletteOnly) {
            EXPECT_TRUE(AllFromPalette(*loaded));
        }
        switch (check) {
        case ECheck::Exact:
            EXPECT_EQ(p, reference->picture);
            break;
        case ECheck::Within4:
            // Five bits give 32 levels about 8.2 apart (255 / 31), so a value rounded to the
            // nearest level is off by at most about 4.
            EXPECT_LE(PixelError(p, reference->picture), 4);
            break;
        case ECheck::PaletteMeans:
            // Single pixels of a dithered picture may be far from the reference, so only block
            // means are held to a limit.
            EXPECT_LE(BlockMeanError(p, reference->picture), 12);
            break;
        case ECheck::SameAsPal8:
            EXPECT_EQ(p, pal8->picture);
            break;
        case ECheck::CropOfPal8:
            // The sizes differ, so == cannot be used. Zero error over the shared area says that
            // the columns present are those of pal8 from the left, and the width check below
            // proves that the picture really is narrower.
            EXPECT_EQ(PixelError(p, pal8->picture), 0);
            EXPECT_LT(p.Width(), 127);
            break;
        case ECheck::SameAsPal4:
            EXPECT_EQ(p, pal4->picture);
            break;
        case ECheck::SameAsPal1:
            EXPECT_EQ(p, pal1->picture);
            break;
        case ECheck::PaletteOnly:
            // There is no reference picture for these; beyond the palette check above, only the
            // width is known.
            EXPECT_EQ(p.Width(), 127);
            break;
        }
    }
}

// Bad files are refused with the message, or decoded within their bounds (the sanitizer build
// watches every read).
TEST(BmpSuite, BadFilesAreRefusedOrDecodedSafely)
{
    const std::string b = TestDataPath("bmpsuite/b");
    if (b.empty())
        GTEST_SKIP() << "the BMP suite is not there";
    int refused = 0;
    for (const std::string& path : FilesIn(b)) {
        SCOPED_TRACE(path);
        const auto loaded = Load(path);
        if (!loaded->hDib) {
            ++refused;
            // rfind with position 0 can match only at the start, so this asks whether the text
            // begins with the prefix. A refusal has to be one of the two known messages; any other
            // text fails.
            EXPECT_TRUE(loaded->strError.rfind("Error reading DIB section.\n", 0) == 0 ||
                        loaded->strError.rfind("The image is too large to open: ", 0) == 0)
                << loaded->strError;
        } else {
            EXPECT_FALSE(loaded->picture.IsEmpty());
        }
    }
    // Keeps the loop from passing emptily, as it would with no files in the folder or a reader
    // that accepts everything.
    EXPECT_GE(refused, 10);
    const auto big = Load(b + "/reallybig.bmp");
    // The product is 6,000,000,000,000 pixels, far beyond 32 bits, yet the message must still show
    // the size as the header gives it.
    EXPECT_EQ(big->strError, "The image is too large to open: 3000000 x 2000000 pixels.");
}

TEST(BmpSuite, QuestionableFilesNeverCrash)
{
    const std::string q = TestDataPath("bmpsuite/q");
    if (q.empty())
        GTEST_SKIP() << "the BMP suite is not there";
    for (const std::string& path : FilesIn(q)) {
        SCOPED_TRACE(path);
        const auto loaded = Load(path);
        // Either outcome will do, but an accepted file must paint to something. Unlike the bad
        // files, none of these may be refused for its size.
        if (loaded->hDib)
            EXPECT_FALSE(loaded->picture.IsEmpty());
        else
            EXPECT_EQ(loaded->strError.rfind("Error reading DIB section.\n", 0), 0u) << loaded->strError;
    }
    // A gap before the pixels, and a short OS/2 palette, show the same picture as the plain file.
    const auto offs = Load(q + "/pal8offs.bmp"), os2 = Load(q + "/pal8os2sp.bmp");
    // The plain file lies in the folder of good files, not in this one.
    const auto pal8 = Load(TestDataPath("bmpsuite/g/pal8.bmp"));
    EXPECT_EQ(offs->picture, pal8->picture);
    EXPECT_EQ(os2->picture, pal8->picture);
}

TEST(BmpSuite, PhotosOpenAtTheirSizes)
{
    const std::string photos = TestDataPath("photos");
    if (photos.empty())
        GTEST_SKIP() << "the photos are not there";
    // Name, width, height and bit count.
    const std::tuple<const char*, int, int, int> sizes[] = {
        {"astronaut.bmp", 512, 512, 24},  {"coffee.bmp", 600, 400, 24},      {"chelsea.bmp", 451, 300, 24},
        {"rocket.bmp", 640, 427, 24},     {"camera-grey8.bmp", 512, 512, 8}, {"coins-grey8.bmp", 384, 303, 8},
        {"brick-grey8.bmp", 512, 512, 8},
    };
    for (const auto& [name, w, h, bits] : sizes) {
        SCOPED_TRACE(name);
        const auto loaded = Load(photos + "/" + name);
        ASSERT_NE(loaded->hDib, nullptr) << loaded->strError;
        EXPECT_EQ(loaded->picture.Width(), w);
        EXPECT_EQ(loaded->picture.Height(), h);
        EXPECT_EQ(DibDescribe(loaded->hDib)->nBitCount, bits);
        // The palette is a set, so 256 means that all entries of the grey table are distinct; a
        // table read from the wrong place would hardly give that. A 24-bit photo yields no
        // palette, hence 0.
        EXPECT_EQ(loaded->palette.size(), bits == 8 ? 256u : 0u);
    }
}
