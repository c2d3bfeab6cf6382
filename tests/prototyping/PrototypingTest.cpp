// Prototyping: the learning rule, distances and ties, patches past the edge, the tiles and the strip,
// each against a plain per-pixel version of the whole run.
#include "prototyping/Prototyping.h"
#include "command/ProcessingFrame.h"
#include "dib/Myfile.h"
#include "prototyping/PrototypingCommand.h"
#include "res/Resource.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {
// The run as written plainly: [i][j] patches, pixel reads (255 outside), every draw in its place.
class CReferenceRun {
public:
    using Patch = int[20][20];

    // The draws come from one generator in an order that RunPrototypeClassification has to share:
    // 1000 pairs of x and y, then 9 x 400 prototype values with i outside j, then one sample
    // number for each of 10000 steps. A draw added, dropped or moved shifts the ones after it.
    CRaster Run(const CRaster& source, const CViewSettings& settings, std::uint32_t nSeed)
    {
        const int w = source.Width(), h = source.Height(), t = settings.m_nResolution;
        CRaster result;
        result.Create(w, h + 100);
        result.BitBlt(0, 0, source);
        CRandom random(nSeed);
        for (auto& sample : m_samples) {
            // Two statements, because as arguments of one call the two draws could happen in
            // either order.
            const int x0 = random.rand() % w;
            const int y0 = random.rand() % h;
            Read(source, x0, y0, sample);
        }
        for (auto& prototype : m_prototypes)
            for (int i = 0; i < 20; ++i)
                for (int j = 0; j < 20; ++j)
                    prototype[i][j] = random.rand() % 255;
        for (int step = 0; step < 10000; ++step) {
            const Patch& v = m_samples[random.rand() % 1000];
            Patch& p = m_prototypes[Winner(v)];
            // The division comes first and truncates, so a difference under 100 gives 0 and the
            // cell takes the sample's value. With p = 250, v = 100 and j = 3 the result is 100 + 1
            // * 3 = 103. As j is at most 19, the result stays between v and p and so fits a byte.
            for (int i = 0; i < 20; ++i)
                for (int j = 0; j < 20; ++j)
                    p[i][j] = v[i][j] + ((p[i][j] - v[i][j]) / 100) * j;
        }
        Patch window;
        // Running to w + t and not to w adds a last column of tiles. Tiles are shifted left by t /
        // 2, so with w = 11 and t = 4 the tiles of x = 0, 4 and 8 end at column 9, and the one of
        // x = 12 is needed for column 10.
        for (int x = 0; x < w + t; x += t) {
            for (int y = 0; y < h + t; y += t) {
                // The patch spans x - 10 to x + 9 and the same in y, so the tile's point lies near
                // its middle.
                Read(source, x - 10, y - 10, window);
                result.FillSolidRect(x - t / 2, y - t / 2, t, t, settings.m_crPrototype[Winner(window)]);
            }
            // The last column can pass 100: with w = 10 and t = 4, x = 12 gives 120.
            percents.push_back(float(x) / float(w) * 100.0f);
        }
        // Drawn after the tiles, since the lowest of them can reach past row h and would paint
        // over the band.
        result.FillSolidRect(0, h, w, 50, RGB(255, 255, 255));
        for (int p = 0; p < 9; ++p) {
            // Pictures are 20 wide but 16 apart, so a later one covers the last four columns of
            // the one before. The ninth ends at column 147, and SetPixel drops what falls outside
            // a narrower image.
            for (int i = 0; i < 20; ++i)
                for (int j = 0; j < 20; ++j) {
                    const int v = m_prototypes[p][i][j];
                    result.SetPixel(16 * p + i, h + 5 + j, RGB(v, v, v));
                }
            result.FillSolidRect(16 * p, h + 25, 20, 5, settings.m_crPrototype[p]);
        }
        return result;
    }

    // One entry per column of tiles, in the order they are painted.
    std::vector<float> percents;

private:
    // The first index is the column and the second the row. A pixel outside reads as CLR_INVALID,
    // whose low byte is 255, so no bounds check is needed.
    static void Read(const CRaster& source, int x0, int y0, Patch& patch)
    {
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j)
                patch[i][j] = int(source.GetPixel(x0 + i, y0 + j) & 0xFF);
    }
    // Distances are compared after the division by 400, so sums of 400 and 644 both count as 1,
    // and the strict < leaves a tie with the lower number.
    int Winner(const Patch& v) const
    {
        int nBest = 0, nBestDistance = 0;
        for (int p = 0; p < 9; ++p) {
            int sum = 0;
            for (int i = 0; i < 20; ++i)
                for (int j = 0; j < 20; ++j)
                    sum += std::abs(m_prototypes[p][i][j] - v[i][j]);
            if (p == 0 || sum / 400 < nBestDistance)
                nBest = p, nBestDistance = sum / 400;
        }
        return nBest;
    }

    // 1000 patches of 400 ints take about 1.6 MB, which lies on the stack when the object is a
    // local variable. Run fills both arrays before it reads them.
    Patch m_samples[1000];
    Patch m_prototypes[9];
};

// Blocks of random reds on a smooth field, so that prototypes differ and tiles pick several.
CRaster Picture(int w, int h, std::uint32_t nSeed)
{
    CRandom random(nSeed);
    CRaster raster;
    raster.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Red is 0, 90 or 180 by block plus 0 to 29, so at most 209, which keeps image pixels
            // apart from the 255 read outside.
            const int r = ((x / 6 + y / 5) % 3) * 90 + random.rand() % 30;
            // Green is noise and blue a ramp, so a run that read the wrong channel would see a
            // different picture.
            raster.SetPixel(x, y, RGB(r, random.rand() % 256, 7 * x % 256));
        }
    return raster;
}

CPatch Uniform(std::uint8_t v)
{
    CPatch patch;
    patch.fill(v);
    return patch;
}
} // namespace

TEST(Prototyping, UpdateRule)
{
    // The cells checked are those of row j. Negative differences truncate towards zero too: for p
    // = 0, v = 255 and j = 19 the quotient is -255 / 100 = -2, giving 255 - 2 * 19 = 217.
    struct Case {
        int p, v, j, expected;
    } cases[] = {
        {200, 150, 7, 150}, // a difference below 100 takes the sample's value
        {150, 200, 19, 200}, {250, 100, 3, 103}, {0, 255, 19, 217}, {255, 0, 19, 38},
        {100, 0, 1, 1},      {99, 0, 19, 0},     {0, 200, 10, 180}, {200, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CPatch prototype = Uniform(std::uint8_t(c.p));
        UpdatePrototype(prototype, Uniform(std::uint8_t(c.v)));
        // The factor depends on the row alone, so columns at both ends and in between must agree.
        for (int i : {0, 13, 19})
            EXPECT_EQ(prototype[c.j * kPatchSide + i], c.expected) << c.p << ", " << c.v << ", j " << c.j;
    }
}

TEST(Prototyping, DistanceTruncatesAndTiesGoToTheLowerNumber)
{
    CPatch patch = Uniform(10);
    CPrototypes prototypes;
    // A distance of 190 from the patch, so the prototypes left at 200 cannot win.
    prototypes.fill(Uniform(200));
    prototypes[3] = Uniform(10);
    prototypes[3][0] = 255;      // 245 / 400 = 0
    prototypes[6] = Uniform(10); // 0, but later
    EXPECT_EQ(PatchDistance(prototypes[3].data(), patch.data()), 0);
    EXPECT_EQ(NearestPrototype(prototypes, patch.data()), 3);
    prototypes[1] = Uniform(12); // 800 / 400 = 2
    prototypes[2] = Uniform(11); // 1
    prototypes[2][5] = 255;      // 399 + 245 = 644 -> 1, so it ties with ...
    prototypes[3] = Uniform(11); // ... 400 -> 1, which is nearer but numbered higher
    // Prototype 6 was at distance 0 and would win, so it goes back to 200 and the tie between 2
    // and 3 decides.
    prototypes[6] = Uniform(200);
    EXPECT_EQ(PatchDistance(prototypes[1].data(), patch.data()), 2);
    EXPECT_EQ(NearestPrototype(prototypes, patch.data()), 2);
}

TEST(Prototyping, PatchesPastTheEdgeRead255)
{
    const CRaster source = Picture(3, 4, 5);
    const CRedPlane plane(source);
    // A second generator with the same seed repeats these draws below, x before y, to learn where
    // each sample was cut.
    CRandom draws(77);
    const std::vector<CPatch> samples = CutSamples(plane, draws);
    ASSERT_EQ(samples.size(), 1000u);
    CRandom random(77);
    for (const CPatch& sample : samples) {
        const int x0 = random.rand() % 3;
        const int y0 = random.rand() % 4;
        for (int j = 0; j < kPatchSide; ++j)
            for (int i = 0; i < kPatchSide; ++i) {
                // The corner is drawn inside the image, so a patch can leave it only to the right
                // and below.
                const bool bInside = x0 + i < 3 && y0 + j < 4;
                const int expected = bInside ? int(GetRValue(source.GetPixel(x0 + i, y0 + j))) : 255;
                ASSERT_EQ(sample[j * kPatchSide + i], expected) << x0 << ", " << y0 << " cell " << i << ", " << j;
            }
    }
    CPatch window;
    // (-10, -10) holds the whole 3 x 4 image in cells from 10 on, (-3, 2) and (2, 3) overlap it in
    // part, and (3, 0) and (50, 60) miss it.
    for (auto [x, y] : {std::pair{-10, -10}, {-3, 2}, {2, 3}, {3, 0}, {50, 60}}) {
        plane.CopyPatch(x, y, window);
        for (int j = 0; j < kPatchSide; ++j)
            for (int i = 0; i < kPatchSide; ++i)
                ASSERT_EQ(window[j * kPatchSide + i], source.GetPixel(x + i, y + j) & 0xFF) << x << ", " << y;
    }
}

TEST(Prototyping, WholeRunMatchesThePlainVersion)
{
    // Five of the six images are smaller than a patch in both directions, so reads past the edge
    // take part throughout. The tile sizes include odd and even ones, for which t / 2 rounds
    // differently.
    const int sizes[][2] = {{1, 1}, {3, 1}, {1, 3}, {5, 4}, {17, 9}, {23, 31}};
    for (int nTile : {1, 4, 15, 3})
        for (const auto& size : sizes) {
            const CRaster source = Picture(size[0], size[1], std::uint32_t(size[0] * 100 + size[1]));
            CViewSettings settings;
            settings.m_nResolution = nTile;
            CReferenceRun reference;
            const CRaster expected = reference.Run(source, settings, 4242);
            CRaster result;
            result.Create(size[0], size[1] + 100);
            // The same seed as the reference, so a change in the order of the draws can show up as
            // a different picture.
            CRandom random(4242);
            CRecordingProgress progress;
            RunPrototypeClassification(source, settings, random, result, progress);
            EXPECT_EQ(result, expected) << size[0] << " x " << size[1] << ", tile " << nTile;
            // The floats are compared exactly, so a percentage that is rounded differently from
            // the one in CReferenceRun fails.
            EXPECT_EQ(progress.percents, reference.percents) << size[0] << " x " << size[1] << ", tile " << nTile;
        }
}

TEST(Prototyping, TilesCoverTheImage)
{
    CPrototypes prototypes;
    CRandom random(3);
    RandomPrototypes(prototypes, random);
    // Must differ from the class colours, or a painted pixel would look untouched.
    const COLORREF kMarker = RGB(1, 2, 3);
    for (int nTile : {1, 4}) {
        const CRaster source = Picture(10, 9, 8);
        CRaster result = MakeUniform(10, 9 + 100, kMarker);
        CRecordingProgress progress;
        ClassifyTiles(CRedPlane(source), prototypes, nTile, CViewSettings{}.m_crPrototype, result, progress);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_NE(result.GetPixel(x, y), kMarker) << "tile " << nTile << " at " << x << ", " << y;
        // Tile 1: rows 0..9 painted; tile 4: the tile of y = 12 reaches row 13.
        const int nLastPainted = nTile == 1 ? 9 : 13;
        EXPECT_NE(result.GetPixel(0, nLastPainted), kMarker) << nTile;
        EXPECT_EQ(result.GetPixel(0, nLastPainted + 1), kMarker) << nTile;
        // With a width of 10, the columns at x = 0, 4, 8 and 12 give 0, 40, 80 and 120.
        const std::vector<float> expected = nTile == 1 ? std::vector<float>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}
                                                       : std::vector<float>{0, 40, 80, 120};
        ASSERT_EQ(progress.percents.size(), expected.size()) << nTile;
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_FLOAT_EQ(progress.percents[i], expected[i]) << nTile;
    }
}

TEST(Prototyping, StripIsClippedOnANarrowImage)
{
    CPrototypes prototypes;
    // Each prototype gets its own grey, 10 to 18, so a pixel tells which picture it came from.
    for (int p = 0; p < kPrototypeCount; ++p)
        prototypes[p] = Uniform(std::uint8_t(10 + p));
    const CViewSettings settings;
    CRaster result = MakeUniform(30, 4 + 100, RGB(9, 9, 9));
    DrawPrototypeStrip(prototypes, settings.m_crPrototype, 4, result);
    // The band is rows 4 to 53: grey in 9 to 28, the class colour in 29 to 33 and white around
    // them. The third picture would start at column 32, past the width of 30.
    for (int x = 0; x < 30; ++x) {
        const int p = x < 16 ? 0 : 1; // each picture covers the last four columns of the one before
        EXPECT_EQ(result.GetPixel(x, 4), RGB(255, 255, 255)) << x;
        EXPECT_EQ(result.GetPixel(x, 4 + 5), RGB(10 + p, 10 + p, 10 + p)) << x;
        EXPECT_EQ(result.GetPixel(x, 4 + 24), RGB(10 + p, 10 + p, 10 + p)) << x;
        EXPECT_EQ(result.GetPixel(x, 4 + 25), settings.m_crPrototype[p]) << x;
        EXPECT_EQ(result.GetPixel(x, 4 + 29), settings.m_crPrototype[p]) << x;
        EXPECT_EQ(result.GetPixel(x, 4 + 30), RGB(255, 255, 255)) << x;
        EXPECT_EQ(result.GetPixel(x, 4 + 49), RGB(255, 255, 255)) << x;
        EXPECT_EQ(result.GetPixel(x, 4 + 50), RGB(9, 9, 9)) << x;
        EXPECT_EQ(result.GetPixel(x, 3), RGB(9, 9, 9)) << x;
    }
}

TEST(PrototypingCommand, StatusTextsSeedsAndRefusal)
{
    const CRaster source = Picture(10, 9, 8);
    CCommandParams params;
    params.nRandomSeed = 555;
    auto run = [&](const CCommandParams& p, CRecordingProgress& progress) {
        CRaster result;
        result.Create(10, 9 + 100);
        EXPECT_TRUE(RunPrototyping(source, p, result, progress).bOk);
        return result;
    };
    CRecordingProgress progress;
    const CRaster first = run(params, progress);
    // The four percentages belong to tile columns at x = 0, 4, 8 and 12, so this expects a default
    // tile size of 4.
    EXPECT_EQ(progress.texts,
              (std::vector<std::string>{"Creating samples and prototypes...", "Competitive learning initialized...",
                                        "0.0 percent complete...", "40.0 percent complete...",
                                        "80.0 percent complete...", "120.0 percent complete..."}));
    EXPECT_EQ(progress.nSteps, 0);

    CRecordingProgress again;
    EXPECT_EQ(run(params, again), first);
    params.nRandomSeed = 556;
    EXPECT_NE(run(params, again), first);

    // A loop that steps by a tile size of 0 would never advance, so the command has to refuse it.
    params.settings.m_nResolution = 0;
    CRaster result;
    result.Create(10, 109);
    EXPECT_FALSE(RunPrototyping(source, params, result, again).bOk);
}

TEST(PrototypingCommand, ThroughTheFrameSetsTheExtraHeightAndATallerResult)
{
    CCorvalaDoc doc;
    CCommandParams params;
    params.nRandomSeed = 21;
    CRecordingProgress progress;
    CRaster result;
    int nExtraHeight = 0;
    {
        CMessageBoxRecorder boxes; // the guard's warning
        EXPECT_EQ(RunImageCommand(*FindCommand(ID_PROTOTYPING), doc, params, progress, result, nExtraHeight).eResult,
                  EFrameResult::NoImage);
        EXPECT_EQ(nExtraHeight, 50) << "set before the guard";
    }

    const CRaster source = Picture(30, 12, 4);
    // The document loads from a path, so the picture goes through a BMP file. The process number
    // in the name keeps test runs at the same time apart.
    const std::string strPath =
        (std::filesystem::temp_directory_path() / ("corvala-prototyping-" + std::to_string(::getpid()) + ".bmp"))
            .string();
    std::string strError;
    ASSERT_TRUE(SaveRasterAsBmp(source, strPath, strError)) << strError;
    ASSERT_TRUE(doc.OnOpenDocument(strPath));
    std::filesystem::remove(strPath);
    // Cleared so that the 50 below has to come from this run and not from the refused one.
    nExtraHeight = 0;
    const CFrameOutcome outcome =
        RunImageCommand(*FindCommand(ID_PROTOTYPING), doc, params, progress, result, nExtraHeight);
    ASSERT_EQ(outcome.eResult, EFrameResult::Done) << outcome.strMessage;
    EXPECT_EQ(nExtraHeight, 50);
    ASSERT_EQ(result.Width(), 30);
    // The result grows by 100 rows, twice the reported extra height of 50.
    ASSERT_EQ(result.Height(), 12 + 100);
    EXPECT_EQ(progress.nControlsCreated, 0);
    EXPECT_EQ(progress.texts.back(), "Ready");
    // The black border covers the image's first and last rows, 0 and 11, and leaves the band from
    // row 12 alone.
    for (int x = 0; x < 30; ++x) {
        EXPECT_EQ(result.GetPixel(x, 0), RGB(0, 0, 0)) << "border, " << x;
        EXPECT_EQ(result.GetPixel(x, 11), RGB(0, 0, 0)) << "border, " << x;
        EXPECT_EQ(result.GetPixel(x, 12), RGB(255, 255, 255)) << "band, " << x;
        EXPECT_EQ(result.GetPixel(x, 12 + 49), RGB(255, 255, 255)) << "band, " << x;
        EXPECT_EQ(result.GetPixel(x, 12 + 50), RGB(0, 0, 0)) << "never written, " << x;
        EXPECT_EQ(result.GetPixel(x, 12 + 99), RGB(0, 0, 0)) << "never written, " << x;
    }
}
