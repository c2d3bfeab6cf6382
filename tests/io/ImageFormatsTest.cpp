// Format names, extensions and signatures: the decisions the dialogs, the CLI and the decoder share.
#include "io/ImageFormats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

// Case is ignored, and only the last extension of the last path component counts: "x.png.txt" and
// "dir.png/name" give no format. A name that is just ".png" has no extension. GIF and PPM can be
// opened but not saved, so they give none either.
TEST(ImageFormats, ExtensionsChooseTheSaveFormat)
{
    struct CCase {
        const char* pszPath;
        std::optional<EImageFormat> expected;
    } cases[] = {
        {"out.bmp", EImageFormat::Bmp}, {"OUT.PNG", EImageFormat::Png}, {"a/b.tif", EImageFormat::Tiff},
        {"b.tiff", EImageFormat::Tiff}, {"c.JPG", EImageFormat::Jpeg},  {"c.jpeg", EImageFormat::Jpeg},
        {"d.webp", EImageFormat::Webp}, {"e.gif", std::nullopt},        {"f.ppm", std::nullopt},
        {"noextension", std::nullopt},  {"dir.png/name", std::nullopt}, {".png", std::nullopt},
        {"x.png.txt", std::nullopt},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(ImageFormatFromPath(c.pszPath), c.expected) << c.pszPath;
    // Names come without a dot, and both the long and the short form are understood.
    EXPECT_EQ(ImageFormatFromName("JPEG"), EImageFormat::Jpeg);
    EXPECT_EQ(ImageFormatFromName("tif"), EImageFormat::Tiff);
    EXPECT_EQ(ImageFormatFromName("gif"), std::nullopt);
    EXPECT_EQ(UnknownSaveFormatMessage("x/out.xyz"), "Cannot save as .xyz: use .bmp, .png, .tif, .jpg or .webp.");
    EXPECT_EQ(UnknownSaveFormatMessage("out"), "The file name has no extension: use .bmp, .png, .tif, .jpg or .webp.");
}

TEST(ImageFormats, SaveDialogAnswersGetAFormat)
{
    // The format chosen in the dialog only fills in a missing extension. One the user typed wins
    // over it and keeps its spelling, as "result.TIFF" shows.
    const auto png = ChooseSaveTarget("/d/result", EImageFormat::Png);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->strPath, "/d/result.png");
    const auto tif = ChooseSaveTarget("/d/result.TIFF", EImageFormat::Png);
    ASSERT_TRUE(tif);
    EXPECT_EQ(tif->strPath, "/d/result.TIFF");
    EXPECT_EQ(tif->eFormat, EImageFormat::Tiff);
    // An extension that can't be saved is refused; the chosen format's extension isn't added
    // behind it.
    EXPECT_FALSE(ChooseSaveTarget("/d/result.gif", EImageFormat::Png));
    EXPECT_FALSE(ChooseSaveTarget("/d/result.doc", EImageFormat::Bmp));
    std::size_t nCount = 0;
    const CSaveFilter* filters = SaveFilters(nCount);
    ASSERT_EQ(nCount, 5u);
    for (std::size_t i = 0; i < nCount; ++i) { // every filter's first pattern names its own format
        // Starts just after the first '*', so a pattern such as "*.png" leaves ".png". Each filter
        // therefore needs a '*' in its text.
        const std::string_view filter = std::strchr(filters[i].pszFilter, '*') + 1;
        // The "x" gives the pattern a base name, since a bare ".png" counts as having no
        // extension.
        std::string pattern = "x";
        pattern += filter.substr(0, filter.find_first_of(" )"));
        EXPECT_EQ(ImageFormatFromPath(pattern), filters[i].eFormat) << filters[i].pszFilter;
    }
}

TEST(ImageFormats, SignaturesNameTheFormat)
{
    // Literals with zero bytes inside carry their length, or they would be cut short. RIFF also
    // wraps other content such as WAVE, so the name at offset 8 decides. A "P" and its digit must
    // be followed by white space or '#', and the text and binary variants of a type share one
    // name. Four of the eight PNG signature bytes aren't enough.
    struct CCase {
        std::string strBytes;
        const char* pszExpected; // nullptr: not a format read through io/
    } cases[] = {
        {std::string("\x89PNG\r\n\x1a\n", 8), "PNG"},
        {"\xFF\xD8\xFF\xE0", "JPEG"},
        {"GIF89a..", "GIF"},
        {"GIF87a", "GIF"},
        {std::string("II*\0", 4), "TIFF"},
        {std::string("MM\0*", 4), "TIFF"},
        {std::string("RIFF\x10\0\0\0WEBPVP8L", 16), "WebP"},
        {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), nullptr},
        {"P1\n", "PBM"},
        {"P4 ", "PBM"},
        {"P2#", "PGM"},
        {"P5\n", "PGM"},
        {"P3\n", "PPM"},
        {"P6\t", "PPM"},
        {"P7\n", nullptr},
        {"P6x", nullptr},
        {"P", nullptr},
        {"BM", nullptr},
        {"", nullptr},
        {std::string("\x89PNG", 4), nullptr},
    };
    for (const CCase& c : cases) {
        const auto sniffed =
            SniffImageFormat(reinterpret_cast<const std::uint8_t*>(c.strBytes.data()), c.strBytes.size());
        if (c.pszExpected) {
            // ASSERT leaves the test here, so the next line never looks into an empty result.
            ASSERT_TRUE(sniffed) << c.strBytes;
            EXPECT_STREQ(sniffed->pszDisplayName, c.pszExpected);
        } else {
            EXPECT_FALSE(sniffed) << c.strBytes;
        }
    }
}

TEST(ImageFormats, OpenableExtensions)
{
    // More can be opened than saved: GIF and PGM count here, although neither is a save format.
    EXPECT_TRUE(HasImageExtension("a/b.GIF"));
    EXPECT_TRUE(HasImageExtension("b.pgm"));
    EXPECT_FALSE(HasImageExtension("notes.txt"));
    EXPECT_FALSE(HasImageExtension("README"));
    const std::string patterns = OpenableImagePatterns();
    // The first check wants the list to start with these two patterns; the second accepts its
    // pattern at any place.
    EXPECT_EQ(patterns.rfind("*.bmp *.png", 0), 0u);
    EXPECT_NE(patterns.find("*.webp"), std::string::npos);
}
