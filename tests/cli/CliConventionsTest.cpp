// The real corvala-cli as users and scripts meet it: its messages, how much it says, its JSON.
#include "BmpFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
struct CCliOutput {
    int nExit = -1;
    std::string strOut, strErr;
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class CliConventions : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("corvala-cli-conventions-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        WriteBmp24(m_dir / "in.bmp", 6, 5, [](int x, int y) { return CRgb{40 * x, 50 * y, 255 - 30 * x}; });
        WriteBmp24(m_dir / "dot.bmp", 1, 1, [](int, int) { return CRgb{1, 2, 3}; });
        std::ofstream(m_dir / "notes.bmp") << "not a picture at all\n";
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const char* name) const { return (m_dir / name).string(); }

    // Runs the CLI through the shell (so that a test may use its redirections) with stdout and
    // stderr kept apart.
    CCliOutput Run(const std::string& strArgs) const
    {
        const fs::path out = m_dir / "stdout.txt", err = m_dir / "stderr.txt";
        const std::string command = std::string(CORVALA_CLI_PATH) + " " + strArgs + " >" + out.string() + " 2>" +
                                    err.string();
        const int status = std::system(command.c_str());
        CCliOutput result;
        result.nExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.strOut = ReadAll(out);
        result.strErr = ReadAll(err);
        return result;
    }
    fs::path m_dir;
};
} // namespace

// Whatever layer refuses (the reader, the document, the frame, the writer, the option parser), the
// user reads one line that says who speaks, and the exit code tells the kind.
TEST_F(CliConventions, EveryFailureIsOnePrefixedLine)
{
    fs::create_directories(m_dir / "folder.bmp");
    struct CCase {
        const char* pszName;
        std::string strArgs;
        int nExit;
        const char* pszSaying;
    };
    const std::vector<CCase> cases = {
        {"bad file", "run invert " + Path("notes.bmp") + " " + Path("out.bmp"), 2, "Error reading DIB section. It is"},
        {"missing file", "run invert " + Path("missing.bmp") + " " + Path("out.bmp"), 2, "Cannot open the file"},
        {"missing file for info", "info " + Path("missing.bmp"), 2, "missing.bmp"},
        {"bad standard input", "run invert - " + Path("out.bmp") + " < " + Path("notes.bmp"), 2, "standard input"},
        {"refused command", "run watershed " + Path("dot.bmp") + " " + Path("out.bmp"), 3, "1 x 1"},
        {"unwritable output", "run invert " + Path("in.bmp") + " " + Path("no/such/dir/out.bmp"), 3, "Cannot create"},
        {"output is a folder", "run invert " + Path("in.bmp") + " " + Path("folder.bmp"), 3, "folder.bmp"},
        {"unknown output type", "convert " + Path("in.bmp") + " " + Path("out.xyz"), 1, ".xyz"},
        {"bad option", "run median --bogus " + Path("in.bmp") + " " + Path("out.bmp"), 1, "--bogus"},
        {"option the command does not read", "run median --seed 3,3 " + Path("in.bmp") + " " + Path("out.bmp"), 1,
         "median takes no --seed"},
        {"missing argument", "histogram red", 1, "input is required"},
        {"no verb", "", 1, "subcommand"},
        {"bad batch input", "batch invert -o " + Path("outdir") + " " + Path("notes.bmp"), 4, "failed"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        const CCliOutput result = Run(c.strArgs);
        EXPECT_EQ(result.nExit, c.nExit);
        // The batch's per-file line goes to stdout when it is no terminal; its error is said there.
        const std::string& strSaid = c.nExit == 4 ? result.strOut : result.strErr;
        EXPECT_NE(strSaid.find(c.pszSaying), std::string::npos) << strSaid;
        std::size_t at = 0;
        while (at < result.strErr.size()) {
            const std::size_t end = result.strErr.find('\n', at);
            ASSERT_NE(end, std::string::npos) << "unterminated: " << result.strErr;
            EXPECT_EQ(result.strErr.compare(at, 13, "corvala-cli: "), 0) << result.strErr;
            at = end + 1;
        }
        if (c.nExit != 4) {
            EXPECT_EQ(std::count(result.strErr.begin(), result.strErr.end(), '\n'), 1) << result.strErr;
        }
        EXPECT_FALSE(fs::exists(m_dir / "out.bmp"));
    }
}
