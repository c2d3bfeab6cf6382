// corvala-cli sweep and crop, run as the real program: each tile file is byte for byte what `run`
// writes with the run's options, the refusals come before any work, and crop cuts what it says.
#include "BmpFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {
// Drives the built command line program through a shell and judges it by its exit code, its
// printed text and the files it leaves. The fixture gives each test a directory named after the
// process, holding one generated picture, and removes it afterwards. The sweep tests read the
// table that sweep prints, repeat each listed run through `run`, and compare the two files. The
// refusal and crop tests go through tables of arguments with the exit code and message or size
// expected for each.
struct CCliResult {
    int nExit = -1;
    std::string strOut; // stdout, then stderr
};

// The text goes to the shell as it stands, so a caller must quote what the shell would interpret.
// An exit code of -1 means that the pipe could not be opened or that the shell did not exit
// normally.
CCliResult Cli(const std::string& strArgs)
{
    const std::string command = std::string(CORVALA_CLI_PATH) + " " + strArgs + " 2>&1";
    CCliResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n;
    // Reading to the end comes before pclose, which waits for the child: a child blocked on a full
    // pipe would never finish. Appending by count keeps zero bytes.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.strOut.append(buffer, n);
    const int status = pclose(pipe);
    result.nExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A file that cannot be opened gives an empty string, so callers check that the files exist or
// that the run succeeded before comparing.
std::string FileBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

class CliSweep : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("corvala_sweep_" + std::to_string(::getpid()));
        // Process ids are reused, so a directory left by an interrupted run may have the same
        // name.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // 64 x 48: a disc on a gradient, every channel varying.
        WriteBmp24(m_dir / "in.bmp", 64, 48, [](int x, int y) {
            // The disc is centred on (30,22) with a radius of just over 12: (42,22) gives 144 and
            // is inside, (43,22) gives 169 and is outside.
            const bool bDisc = (x - 30) * (x - 30) + (y - 22) * (y - 22) < 150;
            // The masking keeps the steep gradients within a byte: x = 7, y = 0 gives 259, stored
            // as 3. The blue value needs no mask, as 63 * 3 is 189.
            return bDisc ? CRgb{230, 200 - y, 40 + x} : CRgb{(x * 37 + y * 11) & 255, (y * 5) & 255, x * 3};
        });
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Used both as a shell argument and as a name for file calls, so it carries no quotes.
    std::string Path(const std::string& strName) const { return (m_dir / strName).string(); }

    // Each line of the sweep's table: the run's options and its tile. Every tile must be the
    // picture `run` writes with those options.
    void ExpectTilesAreTheRuns(const std::string& strCommand, const std::string& strInput, const std::string& strLists,
                               std::size_t nRuns)
    {
        // The entry count at the end takes in the whole directory, so tiles of an earlier call in
        // the same test must go first.
        fs::remove_all(m_dir / "tiles");
        const CCliResult sweep = Cli("sweep " + strCommand + " " + strInput + " " + strLists + " -o " +
                                     Path("sheet.png") + " --tiles-dir " + Path("tiles"));
        ASSERT_EQ(sweep.nExit, 0) << sweep.strOut;
        ASSERT_TRUE(fs::is_regular_file(Path("sheet.png")));
        // The text holds stderr too, so a stray diagnostic would be read as a table line and fail
        // the checks.
        std::istringstream table(sweep.strOut);
        std::string strLine;
        std::size_t nLines = 0;
        while (std::getline(table, strLine)) {
            ++nLines;
            std::istringstream fields(strLine);
            std::string strIndex, strField, strOptions, strTile;
            fields >> strIndex;
            EXPECT_EQ(strIndex, std::to_string(nLines));
            // A word with leading dashes is an option and any other word is the tile's path. An
            // option must therefore carry its value in the same word; a value standing apart would
            // be missing from the repeated run.
            while (fields >> strField)
                if (strField.starts_with("--"))
                    strOptions += " " + strField;
                else
                    strTile = strField;
            ASSERT_TRUE(fs::is_regular_file(strTile)) << strLine;
            // Each collected option brings its own leading space, so the list is appended
            // directly. The same output name is used for every line, and the exit code is checked
            // before its bytes are read.
            const CCliResult alone = Cli("run " + strCommand + " " + strInput + " " + Path("alone.png") + strOptions);
            ASSERT_EQ(alone.nExit, 0) << alone.strOut;
            EXPECT_EQ(FileBytes(strTile), FileBytes(Path("alone.png"))) << strLine;
        }
        EXPECT_EQ(nLines, nRuns) << sweep.strOut;
        // Counting directory entries catches tiles that were written but not listed in the table.
        EXPECT_EQ(std::size_t(std::distance(fs::directory_iterator(m_dir / "tiles"), fs::directory_iterator())), nRuns);
    }

    fs::path m_dir;
};
} // namespace

TEST_F(CliSweep, EachTileIsTheRunAlone)
{
    // The lists are combined with each other: 6 masks times 3 formulas make 18 runs.
    ExpectTilesAreTheRuns("edge-detect", Path("in.bmp"),
                          "--mask sobel,prewitt,kirsch,quick,laplacian,laplacian-approx --formula and,or,sum", 18);
    ExpectTilesAreTheRuns("prototyping", Path("in.bmp"), "--resolution low,medium,high --random-seed 7", 3);
    // The range includes both ends, so 1..4 is four runs; the single generations value applies to
    // all of them.
    ExpectTilesAreTheRuns("genetic", Path("in.bmp"), "--random-seed 1..4 --generations 3", 4);
    // Seeds are separated by semicolons because a comma already parts X from Y. Without the quotes
    // the shell would end the command at the first semicolon.
    ExpectTilesAreTheRuns("region-grow", Path("in.bmp"), "--seed '30,22;2,2;60,40'", 3);
}

TEST_F(CliSweep, OnAPhoto)
{
    const std::string strPhoto = TestDataPath("photos/chelsea.bmp");
    if (strPhoto.empty())
        GTEST_SKIP() << "no test photos";
    // The sweep and the single runs both start from this one JPEG, so its lossy coding cannot make
    // them differ.
    ASSERT_EQ(Cli("convert " + strPhoto + " " + Path("photo.jpg")).nExit, 0);
    ExpectTilesAreTheRuns("edge-detect", Path("photo.jpg"), "--mask sobel,laplacian --formula and,or,sum", 6);
}

TEST_F(CliSweep, RefusedBeforeAnyWork)
{
    // The first row asks for 9 * 8 = 72 runs. In the third the last list varies fastest, so run 1
    // is sobel with sum and run 2 is sobel with xor, the first bad combination.
    struct CCase {
        const char* pszArgs;
        const char* pszMessage;
    } cases[] = {
        {"genetic IN --random-seed 1..9 --population 2,4,6,8,10,12,14,16",
         "corvala-cli: a sweep takes at most 64 runs; this one has 72"},
        {"genetic IN --random-seed 1..65",
         "corvala-cli: --random-seed: a sweep takes at most 64 runs; this one has 65"},
        {"edge-detect IN --mask sobel,kirsch --formula sum,xor",
         "corvala-cli: run 2 (mask=sobel, formula=xor): --formula"},
        {"median IN --mask sobel", "corvala-cli: median takes no --mask"},
        {"nonsense IN --mask sobel", "corvala-cli: unknown command 'nonsense'"},
        {"edge-detect IN --mask sobel,,kirsch", "corvala-cli: --mask has an empty value"},
        {"edge-detect IN --mask sobel --tile-width 8", "--tile-width"},
    };
    for (const CCase& c : cases) {
        std::string strArgs = c.pszArgs;
        strArgs.replace(strArgs.find("IN"), 2, Path("in.bmp"));
        const CCliResult result = Cli("sweep " + strArgs + " -o " + Path("refused.png"));
        EXPECT_EQ(result.nExit, 1) << c.pszArgs << ": " << result.strOut;
        EXPECT_NE(result.strOut.find(c.pszMessage), std::string::npos) << c.pszArgs << ": " << result.strOut;
        EXPECT_FALSE(fs::exists(Path("refused.png"))) << c.pszArgs;
    }
    // An input that cannot be read ends with 2, unlike the 1 of the wrong arguments above.
    const CCliResult missing = Cli("sweep median " + Path("missing.bmp") + " -o " + Path("refused.png"));
    EXPECT_EQ(missing.nExit, 2) << missing.strOut;
    EXPECT_FALSE(fs::exists(Path("refused.png")));
}

TEST_F(CliSweep, CropCutsTheRectangleClippedToTheImage)
{
    // Clipping by example: from 50,40 only 64 - 50 = 14 columns and 48 - 40 = 8 rows remain, and
    // 20 columns from -10 leave columns 0 to 9. Column 64 is one past the last, so nothing is left
    // and the exit code is 3, while malformed or empty rectangles give 1.
    struct CCase {
        const char* pszRect;
        int nExit;
        const char* pszSize; // info's size line, or the message
    } cases[] = {
        {"10,5,20,30", 0, "size: 20 x 30 pixels"},
        {"0,0,64,48", 0, "size: 64 x 48 pixels"},
        {"44,28,20,20", 0, "size: 20 x 20 pixels"},
        {"50,40,100,100", 0, "size: 14 x 8 pixels"},
        {"-10,-10,20,20", 0, "size: 10 x 10 pixels"},
        {"64,0,5,5", 3, "crop: the rectangle 64,0,5,5 lies outside the 64 x 48 image"},
        {"1,1,0,5", 1, "crop: the rectangle 1,1,0,5 is empty"},
        {"1,1,5", 1, "crop takes the rectangle X,Y,W,H"},
    };
    for (const CCase& c : cases) {
        // A picture left by the previous case would break the check that a refused crop writes
        // nothing.
        fs::remove(Path("cut.png"));
        // The double dash ends the options, so that a rectangle such as -10,-10,20,20 is not taken
        // for one.
        const CCliResult crop = Cli(std::string("crop -- ") + c.pszRect + " " + Path("in.bmp") + " " + Path("cut.png"));
        ASSERT_EQ(crop.nExit, c.nExit) << c.pszRect << ": " << crop.strOut;
        if (c.nExit != 0) {
            EXPECT_NE(crop.strOut.find(c.pszSize), std::string::npos) << crop.strOut;
            EXPECT_FALSE(fs::exists(Path("cut.png")));
            continue;
        }
        // The size is read back from the written file rather than taken from crop's own output.
        const CCliResult info = Cli("info " + Path("cut.png"));
        EXPECT_NE(info.strOut.find(c.pszSize), std::string::npos) << c.pszRect << ": " << info.strOut;
    }
}
