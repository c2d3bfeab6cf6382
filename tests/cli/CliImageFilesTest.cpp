// The real corvala-cli with image files other than BMP: the output's format from its extension or
// --format, standard input and output as "-", and the input's type from its content.
#include "BmpFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {
// Runs the CLI through the shell (so that arguments may redirect); the exit code.
int Cli(const std::string& strArgs)
{
    const int status = std::system((std::string(CORVALA_CLI_PATH) + " " + strArgs + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool StartsWith(const std::string& strBytes, const std::string& strSignature)
{
    return strBytes.compare(0, strSignature.size(), strSignature) == 0;
}

// A 5 x 4 24-bit BMP of distinct colours (rows counted from the bottom).
void WriteBmp(const fs::path& path)
{
    WriteBmp24(path, 5, 4, [](int x, int y) { return CRgb{200 - 10 * x, 60 * (3 - y), 40 * x}; });
}

const std::string kPng("\x89PNG\r\n\x1a\n", 8);
const std::string kBmp("BM");

class CliImageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("corvala-cli-files-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        WriteBmp(m_dir / "in.bmp");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // The path quoted for the shell.
    std::string Path(const std::string& name) const
    {
        std::string quoted = "'";
        quoted += (m_dir / name).string();
        quoted += '\'';
        return quoted;
    }
    fs::path m_dir;
};
} // namespace

TEST_F(CliImageFiles, OutputFormatFollowsTheExtensionOrFormatOption)
{
    struct CCase {
        const char* pszOutput;
        const char* pszOptions;
        int nExit;
        std::string strSignature; // empty: no file may be written
    } cases[] = {
        {"out.png", "", 0, kPng},
        {"OUT.TIF", "", 0, std::string("II*\0", 4)},
        {"out.jpg", "", 0, "\xFF\xD8\xFF"},
        {"out.webp", "", 0, "RIFF"},
        {"out.bmp", "", 0, kBmp},
        {"named.bmp", "--format png", 0, kPng},
        {"out.xyz", "", 1, ""},
        {"noextension", "", 1, ""},
        {"out.gif", "", 1, ""},
        {"out.png", "--format gif", 1, ""},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.pszOutput) + " " + c.pszOptions);
        fs::remove(m_dir / c.pszOutput);
        EXPECT_EQ(Cli("run invert " + Path("in.bmp") + " " + Path(c.pszOutput) + " " + c.pszOptions), c.nExit);
        if (c.strSignature.empty())
            EXPECT_FALSE(fs::exists(m_dir / c.pszOutput));
        else
            EXPECT_TRUE(StartsWith(Slurp(m_dir / c.pszOutput), c.strSignature));
    }
}

TEST_F(CliImageFiles, DashReadsStandardInputAndWritesStandardOutput)
{
    ASSERT_EQ(Cli("convert " + Path("in.bmp") + " " + Path("in.png")), 0);
    ASSERT_EQ(Cli("run median " + Path("in.png") + " " + Path("file.bmp")), 0);
    // A PNG through the pipe gives the same BMP bytes as through the file system.
    ASSERT_EQ(Cli("run median - - < " + Path("in.png") + " > " + Path("piped.bmp")), 0);
    EXPECT_EQ(Slurp(m_dir / "piped.bmp"), Slurp(m_dir / "file.bmp"));
    ASSERT_EQ(Cli("run median - - --format png < " + Path("in.png") + " > " + Path("piped.png")), 0);
    EXPECT_TRUE(StartsWith(Slurp(m_dir / "piped.png"), kPng));
    // Empty or foreign input through the pipe is bad input.
    EXPECT_EQ(Cli("run median - " + Path("none.bmp") + " < /dev/null"), 2);
    EXPECT_FALSE(fs::exists(m_dir / "none.bmp"));
}

TEST_F(CliImageFiles, InputTypeComesFromTheContent)
{
    ASSERT_EQ(Cli("convert " + Path("in.bmp") + " " + Path("png-named.bmp") + " --format png"), 0);
    ASSERT_TRUE(StartsWith(Slurp(m_dir / "png-named.bmp"), kPng));
    ASSERT_EQ(Cli("info " + Path("png-named.bmp") + " > " + Path("info.txt")), 0);
    EXPECT_NE(Slurp(m_dir / "info.txt").find("format: PNG\n"), std::string::npos);
    // The PNG round trip is lossless, so the result matches the one from the BMP.
    ASSERT_EQ(Cli("run invert " + Path("png-named.bmp") + " " + Path("a.bmp")), 0);
    ASSERT_EQ(Cli("run invert " + Path("in.bmp") + " " + Path("b.bmp")), 0);
    EXPECT_EQ(Slurp(m_dir / "a.bmp"), Slurp(m_dir / "b.bmp"));
}
