// The real corvala-cli as users and scripts meet it: its messages, how much it says, its JSON.
#include "BmpFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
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
    // Python's json module reads strJson and the script's asserts check it: exit 0 when they hold.
    int CheckJsonWithPython(const std::string& strJson, const std::string& strScript, const std::string& strArgs = "")
    {
        std::ofstream(m_dir / "check.json") << strJson;
        std::ofstream(m_dir / "check.py") << "import json, sys\n" << strScript;
        const std::string command = "python3 " + (m_dir / "check.py").string() + " " + strArgs + " < " +
                                    (m_dir / "check.json").string();
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

// -q leaves only errors; -v says what ran and how long it took; neither changes the picture.
TEST_F(CliConventions, QuietAndVerbose)
{
    const CCliOutput plain = Run("run genetic --random-seed 7 " + Path("in.bmp") + " " + Path("plain.bmp"));
    const CCliOutput quiet = Run("-q run genetic " + Path("in.bmp") + " " + Path("quiet.bmp"));
    const CCliOutput verbose =
        Run("run genetic --random-seed 7 --population 6 -v " + Path("in.bmp") + " " + Path("verbose.bmp"));
    EXPECT_EQ(plain.nExit, 0);
    EXPECT_EQ(quiet.nExit, 0);
    EXPECT_EQ(quiet.strErr, "");
    EXPECT_EQ(verbose.nExit, 0);
    for (const char* pszSaid : {"corvala-cli: run genetic: ", "--population 6", "--random-seed 7", "thread",
                                "corvala-cli: genetic took ", "corvala-cli: the whole run took "})
        EXPECT_NE(verbose.strErr.find(pszSaid), std::string::npos) << pszSaid << "\n" << verbose.strErr;
    EXPECT_EQ(ReadAll(m_dir / "verbose.bmp").size(), ReadAll(m_dir / "plain.bmp").size());

    // A quiet batch prints its failures (as messages) and nothing else; the exit code tells the rest.
    const CCliOutput batch = Run("batch invert -q -o " + Path("out") + " " + Path("in.bmp") + " " + Path("notes.bmp"));
    EXPECT_EQ(batch.nExit, 4);
    EXPECT_EQ(batch.strOut, "");
    EXPECT_EQ(batch.strErr.rfind("corvala-cli: failed " + Path("notes.bmp") + ": Error reading DIB section.", 0), 0u)
        << batch.strErr;
    EXPECT_EQ(std::count(batch.strErr.begin(), batch.strErr.end(), '\n'), 1);
    EXPECT_EQ(Run("-q -v list").nExit, 1);

    // A verbose batch says what it runs and how long each file took, and still prints its lines.
    const CCliOutput verboseBatch = Run("batch invert -v -j 2 -o " + Path("vout") + " " + Path("in.bmp") + " " + Path("dot.bmp"));
    EXPECT_EQ(verboseBatch.nExit, 0);
    for (const std::string& strSaid : {std::string("corvala-cli: batch invert: "), std::string("2 files at once"),
                                       "corvala-cli: " + Path("in.bmp") + " took ", "corvala-cli: " + Path("dot.bmp") + " took "})
        EXPECT_NE(verboseBatch.strErr.find(strSaid), std::string::npos) << strSaid << "\n" << verboseBatch.strErr;
    EXPECT_NE(verboseBatch.strOut.find("2 done, 0 skipped, 0 failed"), std::string::npos) << verboseBatch.strOut;
}

// Several files: a header line before each one's 256 lines, or one JSON object each in an array;
// a file that cannot be read is said and the others are still counted.
TEST_F(CliConventions, HistogramOfSeveralFilesAndJson)
{
    const CCliOutput one = Run("histogram rgb " + Path("in.bmp"));
    const CCliOutput two = Run("histogram rgb " + Path("in.bmp") + " " + Path("dot.bmp"));
    EXPECT_EQ(two.nExit, 0);
    EXPECT_EQ(two.strOut.rfind("# " + Path("in.bmp") + "\n" + one.strOut + "# " + Path("dot.bmp") + "\n0 ", 0), 0u)
        << two.strOut;
    EXPECT_EQ(std::count(two.strOut.begin(), two.strOut.end(), '\n'), 2 * 257);

    const CCliOutput single = Run("histogram green --json " + Path("in.bmp"));
    std::ofstream(m_dir / "single.json") << single.strOut;
    const CCliOutput many =
        Run("histogram green --json " + Path("in.bmp") + " " + Path("dot.bmp") + " " + Path("notes.bmp"));
    EXPECT_EQ(many.nExit, 2);
    EXPECT_EQ(many.strErr.rfind("corvala-cli: Error reading DIB section.", 0), 0u) << many.strErr;
    EXPECT_EQ(CheckJsonWithPython(many.strOut,
                                  "data = json.load(sys.stdin)\n"
                                  "one = json.load(open(sys.argv[1]))\n"
                                  "assert isinstance(one, dict) and one['kind'] == 'green' and len(one['counts']) == 256\n"
                                  "assert [d['file'] for d in data] == sys.argv[2:], data\n"
                                  "assert data[0] == one\n"
                                  "assert sum(data[1]['counts']) == 0\n", // green skips the first 10 rows
                                  Path("single.json") + " " + Path("in.bmp") + " " + Path("dot.bmp")),
              0);
}

// batch --json: one object at the end with the counts and each file's outcome, instead of the lines.
TEST_F(CliConventions, BatchSummaryAsJson)
{
    const CCliOutput batch = Run("batch invert --json -o " + Path("out") + " " + Path("in.bmp") + " " + Path("dot.bmp") +
                                 " " + Path("notes.bmp"));
    EXPECT_EQ(batch.nExit, 4);
    EXPECT_EQ(std::count(batch.strOut.begin(), batch.strOut.end(), '\n'), 1) << batch.strOut;
    EXPECT_EQ(CheckJsonWithPython(batch.strOut, "s = json.load(sys.stdin)\n"
                                "assert (s['done'], s['skipped'], s['failed'], s['not_started']) == (2, 0, 1, 0), s\n"
                                "assert s['interrupted'] is False\n"
                                "by = {f['input'].rsplit('/', 1)[-1]: f for f in s['files']}\n"
                                "assert by['in.bmp']['outcome'] == 'done' and 'reason' not in by['in.bmp']\n"
                                "assert by['in.bmp']['output'].endswith('in.invert.bmp')\n"
                                "assert by['notes.bmp']['outcome'] == 'failed'\n"
                                "assert by['notes.bmp']['reason'].startswith('Error reading DIB section.')\n"),
              0);
}

// --quality sets the JPEG quality and makes WebP lossy; without it the files are as they always were
// (quality 95, lossless); where nothing is lossy it is refused before anything runs.
TEST_F(CliConventions, QualityForJpegAndWebp)
{
    WriteBmp24(m_dir / "big.bmp", 96, 80, [](int x, int y) { return CRgb{(x * 37 + y * 11) % 256, (x * y) % 256, (y * 53) % 256}; });
    const std::string strIn = Path("big.bmp");
    struct CCase {
        const char* pszFile;
        const char* pszQuality;
        int nExit;
    };
    const std::vector<CCase> cases = {{"default.jpg", "", 0},   {"q95.jpg", "--quality 95", 0},
                                      {"q20.jpg", "--quality 20", 0}, {"default.webp", "", 0},
                                      {"q20.webp", "--quality 20", 0}, {"q.png", "--quality 50", 1},
                                      {"q.bmp", "--quality 50", 1},   {"q0.jpg", "--quality 0", 1},
                                      {"q101.webp", "--quality 101", 1}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszFile);
        const CCliOutput result = Run("convert " + std::string(c.pszQuality) + " " + strIn + " " + Path(c.pszFile));
        EXPECT_EQ(result.nExit, c.nExit) << result.strErr;
        EXPECT_EQ(fs::exists(m_dir / c.pszFile), c.nExit == 0);
    }
    EXPECT_EQ(ReadAll(m_dir / "default.jpg"), ReadAll(m_dir / "q95.jpg"));
    EXPECT_LT(fs::file_size(m_dir / "q20.jpg"), fs::file_size(m_dir / "default.jpg"));
    EXPECT_LT(fs::file_size(m_dir / "q20.webp"), fs::file_size(m_dir / "default.webp"));
    // The lossless file gives back every pixel; the lossy one does not.
    EXPECT_EQ(Run("convert " + Path("default.webp") + " " + Path("back.bmp")).nExit, 0);
    EXPECT_EQ(ReadAll(m_dir / "back.bmp"), [&] {
        Run("convert " + strIn + " " + Path("direct.bmp"));
        return ReadAll(m_dir / "direct.bmp");
    }());
    EXPECT_EQ(Run("convert " + Path("q20.webp") + " " + Path("lossy.bmp")).nExit, 0);
    EXPECT_NE(ReadAll(m_dir / "lossy.bmp"), ReadAll(m_dir / "direct.bmp"));

    // Every verb that writes a picture takes it, batch and sweep included.
    EXPECT_EQ(Run("run invert --quality 30 " + strIn + " " + Path("run.jpg")).nExit, 0);
    EXPECT_EQ(Run("batch invert --quality 30 --format webp -o " + Path("out") + " " + strIn).nExit, 0);
    EXPECT_EQ(Run("batch invert --quality 30 -o " + Path("out2") + " " + strIn).nExit, 1); // BMP results
    EXPECT_EQ(Run("sweep median " + strIn + " --quality 30 -o " + Path("sheet.jpg")).nExit, 0);
    EXPECT_EQ(Run("crop 0,0,10,10 --quality 30 " + strIn + " " + Path("crop.jpg")).nExit, 0);
}

// A shell's <(...) hands over an open pipe as /dev/fd/N: it is read like -, for every verb that
// reads a picture; a named FIFO is still refused at once (opening it could wait for ever).
TEST_F(CliConventions, ProcessSubstitutionIsReadLikeStandardInput)
{
    const std::string strCli = CORVALA_CLI_PATH, strIn = Path("in.bmp");
    EXPECT_EQ(Run("run invert " + strIn + " " + Path("direct.bmp")).nExit, 0);
    struct CCase {
        const char* pszName;
        std::string strBash;
        int nExit;
    };
    const std::vector<CCase> cases = {
        {"run", strCli + " run invert <(cat " + strIn + ") " + Path("sub.bmp"), 0},
        {"a descriptor of its own", strCli + " run invert /dev/fd/3 " + Path("fd3.bmp") + " 3< <(cat " + strIn + ")", 0},
        {"info", strCli + " info <(cat " + strIn + ")", 0},
        {"histogram", strCli + " histogram red <(cat " + strIn + ") <(cat " + strIn + ")", 0},
        {"not a picture", strCli + " run invert <(echo hello) " + Path("bad.bmp"), 2},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::ofstream(m_dir / "case.sh") << c.strBash << "\n";
        const int status = std::system(("bash " + Path("case.sh") + " >" + Path("case.out") + " 2>" + Path("case.err")).c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.nExit) << ReadAll(m_dir / "case.err");
    }
    EXPECT_EQ(ReadAll(m_dir / "sub.bmp"), ReadAll(m_dir / "direct.bmp"));
    EXPECT_EQ(ReadAll(m_dir / "fd3.bmp"), ReadAll(m_dir / "direct.bmp"));
    EXPECT_NE(ReadAll(m_dir / "case.err").find("corvala-cli: The pipe /dev/fd/"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_dir / "bad.bmp"));

    ASSERT_EQ(::mkfifo(Path("named.fifo").c_str(), 0600), 0);
    const CCliOutput fifo = Run("run invert " + Path("named.fifo") + " " + Path("fifo.bmp"));
    EXPECT_EQ(fifo.nExit, 2);
    EXPECT_NE(fifo.strErr.find("It is a FIFO, not a regular file."), std::string::npos) << fifo.strErr;
}

// A recipe given as <(...) is read as one on - is.
TEST_F(CliConventions, RecipeFromProcessSubstitution)
{
    std::ofstream(m_dir / "chain.corvala.json") << R"({"version": 1, "steps": [{"command": "median"}, {"command": "invert"}]})";
    EXPECT_EQ(Run("recipe " + Path("chain.corvala.json") + " " + Path("in.bmp") + " " + Path("file.bmp")).nExit, 0);
    std::ofstream(m_dir / "case.sh") << CORVALA_CLI_PATH << " recipe <(cat " << Path("chain.corvala.json") << ") "
                                     << Path("in.bmp") << " " << Path("pipe.bmp") << "\n";
    const int status = std::system(("bash " + Path("case.sh")).c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_EQ(ReadAll(m_dir / "pipe.bmp"), ReadAll(m_dir / "file.bmp"));
}
