// Runs the real corvala-cli binary: exit codes, outputs, and that a failure leaves no file behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {
struct CRunResult {
    int nExit = -1;
    std::string strOut;
};

CRunResult RunCli(const std::string& strArgs)
{
    const std::string command = std::string(CORVALA_CLI_PATH) + " " + strArgs + " 2>/dev/null";
    CRunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.strOut.append(buffer, n);
    const int status = pclose(pipe);
    result.nExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A 4 x 3 24-bit BMP: one red pixel at (1, 1) on white.
void WriteSmallBmp(const fs::path& path)
{
    const int w = 4, h = 3, stride = 12;
    std::string bytes;
    auto u16 = [&](unsigned v) { bytes += char(v & 0xFF); bytes += char((v >> 8) & 0xFF); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF); u16(v >> 16); };
    u16(0x4D42); u32(54 + stride * h); u32(0); u32(54);
    u32(40); u32(w); u32(h); u16(1); u16(24); u32(0); u32(stride * h); u32(2835); u32(2835); u32(0); u32(0);
    for (int row = h - 1; row >= 0; --row)
        for (int x = 0; x < w; ++x) {
            const bool red = x == 1 && row == 1;
            bytes += char(red ? 0 : 255); bytes += char(red ? 0 : 255); bytes += char(255);
        }
    std::ofstream(path, std::ios::binary) << bytes;
}

class CliEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("corvala-cli-test-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        WriteSmallBmp(m_dir / "in.bmp");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};
} // namespace

TEST_F(CliEndToEnd, UsageErrorsExitOne)
{
    EXPECT_EQ(RunCli("").nExit, 1);
    EXPECT_EQ(RunCli("frobnicate").nExit, 1);
    EXPECT_EQ(RunCli("run no-such-command " + Path("in.bmp") + " " + Path("out.bmp")).nExit, 1);
    EXPECT_EQ(RunCli("run edge-detect " + Path("in.bmp") + " " + Path("out.bmp") + " --mask nine").nExit, 1);
    EXPECT_EQ(RunCli("histogram alpha " + Path("in.bmp")).nExit, 1);
    EXPECT_FALSE(fs::exists(m_dir / "out.bmp"));
    EXPECT_EQ(RunCli("--help").nExit, 0);
    EXPECT_NE(RunCli("list").strOut.find("edge-detect"), std::string::npos);
}

TEST_F(CliEndToEnd, BadInputExitsTwoAndWritesNothing)
{
    std::ofstream(m_dir / "not.bmp") << "PNG? no, not a bitmap at all";
    EXPECT_EQ(RunCli("run invert " + Path("not.bmp") + " " + Path("out.bmp")).nExit, 2);
    EXPECT_EQ(RunCli("run invert " + Path("missing.bmp") + " " + Path("out.bmp")).nExit, 2);
    EXPECT_EQ(RunCli("info " + Path("not.bmp")).nExit, 2);
    EXPECT_FALSE(fs::exists(m_dir / "out.bmp"));
}

TEST_F(CliEndToEnd, InfoConvertAndHistogram)
{
    const CRunResult info = RunCli("info " + Path("in.bmp"));
    EXPECT_EQ(info.nExit, 0);
    EXPECT_NE(info.strOut.find("4 x 3"), std::string::npos) << info.strOut;

    ASSERT_EQ(RunCli("convert " + Path("in.bmp") + " " + Path("copy.bmp")).nExit, 0);
    EXPECT_EQ(fs::file_size(m_dir / "copy.bmp"), fs::file_size(m_dir / "in.bmp"));

    const CRunResult histogram = RunCli("histogram rgb " + Path("in.bmp"));
    EXPECT_EQ(histogram.nExit, 0);
    EXPECT_NE(histogram.strOut.find("\n255 12\n"), std::string::npos) << histogram.strOut;
}

TEST_F(CliEndToEnd, RunWritesTheResultAtomically)
{
    ASSERT_EQ(RunCli("run invert " + Path("in.bmp") + " " + Path("out.bmp")).nExit, 0);
    EXPECT_EQ(fs::file_size(m_dir / "out.bmp"), fs::file_size(m_dir / "in.bmp"));
    // An output in a missing folder fails without leaving anything.
    EXPECT_EQ(RunCli("run invert " + Path("in.bmp") + " " + Path("nowhere/out.bmp")).nExit, 3);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(m_dir))
        ++files;
    EXPECT_EQ(files, 2u);
}

TEST_F(CliEndToEnd, ThreadsOptionTakesAPositiveCount)
{
    ASSERT_EQ(RunCli("run median " + Path("in.bmp") + " " + Path("one.bmp") + " --threads 1").nExit, 0);
    ASSERT_EQ(RunCli("--threads 5 run median " + Path("in.bmp") + " " + Path("five.bmp")).nExit, 0);
    std::ifstream one(m_dir / "one.bmp", std::ios::binary), five(m_dir / "five.bmp", std::ios::binary);
    const std::string strOne{std::istreambuf_iterator<char>(one), {}};
    const std::string strFive{std::istreambuf_iterator<char>(five), {}};
    EXPECT_EQ(strOne, strFive);
    for (const char* pszCount : {"0", "-3", "many"})
        EXPECT_EQ(RunCli("run median " + Path("in.bmp") + " " + Path("bad.bmp") + " --threads " + pszCount).nExit, 1)
            << pszCount;
    EXPECT_FALSE(fs::exists(m_dir / "bad.bmp"));
}
