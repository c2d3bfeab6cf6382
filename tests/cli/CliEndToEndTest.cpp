// Runs the real corvala-cli binary: exit codes, outputs, and that a failure leaves no file behind.
#include "BmpFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
struct CRunResult {
    int nExit = -1;
    std::string strOut;
};

// Runs the CLI; strOut gets stdout, and stderr too with bWithStderr.
CRunResult RunCli(const std::string& strArgs, bool bWithStderr = false)
{
    const std::string command = std::string(CORVALA_CLI_PATH) + " " + strArgs + (bWithStderr ? " 2>&1" : " 2>/dev/null");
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
    WriteBmp24(path, 4, 3, [](int x, int y) { return x == 1 && y == 1 ? CRgb{255, 0, 0} : CRgb{255, 255, 255}; });
}

// Starts the CLI with stderr into `errors` and waits until its SIGINT handler is in place.
pid_t SpawnCli(const std::vector<std::string>& args, const fs::path& errors)
{
    std::vector<char*> argv;
    std::string program = CORVALA_CLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int nError = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (nError != 0)
        return -1;
    // SigCgt in /proc lists the caught signals; SIGINT is bit 1 (signal 2).
    for (;;) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        bool bCaught = false, bSeen = false;
        while (std::getline(status, line))
            if (line.rfind("SigCgt:", 0) == 0) {
                bSeen = true;
                bCaught = (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
            }
        if (bCaught || !bSeen) // not seen: the process is gone already; waitpid tells
            return pid;
        usleep(1000);
    }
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

TEST_F(CliEndToEnd, InterruptLeavesNoOutputAndExits130)
{
    WriteBmp24(m_dir / "photo.bmp", 300, 200,
               [](int x, int y) { return CRgb{(x * 37 + y * 11) & 255, (y * 53) & 255, ((x ^ y) * 7) & 255}; });
    fs::create_directories(m_dir / "out");
    for (const int nSignal : {SIGINT, SIGTERM}) {
        // A run of about a second: the signal comes while it computes.
        const pid_t pid = SpawnCli({"run", "genetic", Path("photo.bmp"), (m_dir / "out" / "result.bmp").string(),
                                    "--population", "40", "--generations", "300"},
                                   m_dir / "errors.txt");
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, nSignal), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 130);
        std::ifstream errors(m_dir / "errors.txt");
        const std::string text((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "corvala-cli: Cancelled.\n");
        EXPECT_TRUE(fs::is_empty(m_dir / "out")) << "signal " << nSignal;
    }
}

TEST_F(CliEndToEnd, InterruptedRecipeLeavesNoOutputAndExits130)
{
    WriteBmp24(m_dir / "photo.bmp", 300, 200,
               [](int x, int y) { return CRgb{(x * 37 + y * 11) & 255, (y * 53) & 255, ((x ^ y) * 7) & 255}; });
    fs::create_directories(m_dir / "out");
    std::ofstream(m_dir / "long.corvala.json")
        << R"({"version": 1, "steps": [{"command": "invert"},
              {"command": "genetic", "options": {"population": 40, "generations": 100000}}]})";
    // Far longer than the test waits: the signal comes while a step computes.
    const pid_t pid = SpawnCli({"recipe", Path("long.corvala.json"), Path("photo.bmp"),
                                (m_dir / "out" / "result.png").string()},
                               m_dir / "errors.txt");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGINT), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 130);
    std::ifstream errors(m_dir / "errors.txt");
    const std::string text((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "corvala-cli: Cancelled.\n");
    EXPECT_TRUE(fs::is_empty(m_dir / "out"));
}

TEST_F(CliEndToEnd, MaxPixelsLowersTheLimit)
{
    const CRunResult refused = RunCli("info " + Path("in.bmp") + " --max-pixels 11", true);
    EXPECT_EQ(refused.nExit, 2);
    EXPECT_NE(refused.strOut.find("too large to open: 4 x 3"), std::string::npos) << refused.strOut;
    EXPECT_EQ(RunCli("info " + Path("in.bmp") + " --max-pixels 12").nExit, 0);
    EXPECT_EQ(RunCli("run invert " + Path("in.bmp") + " " + Path("out.bmp") + " --max-pixels 11").nExit, 2);
    // Every format the program reads has the same limit.
    ASSERT_EQ(RunCli("convert " + Path("in.bmp") + " " + Path("in.png")).nExit, 0);
    EXPECT_EQ(RunCli("info " + Path("in.png") + " --max-pixels 11").nExit, 2);
    EXPECT_EQ(RunCli("info " + Path("in.png") + " --max-pixels 12").nExit, 0);
    fs::remove(m_dir / "in.png");
    EXPECT_EQ(RunCli("info " + Path("in.bmp") + " --max-pixels 0").nExit, 1);
    EXPECT_EQ(RunCli("info " + Path("in.bmp") + " --max-pixels 268435457").nExit, 1);
    EXPECT_FALSE(fs::exists(m_dir / "out.bmp"));
}

// Out-of-range genetic options are bad usage, named by their option.
TEST_F(CliEndToEnd, GeneticOptionsOutOfRangeExitOne)
{
    const struct {
        const char* pszOptions;
        const char* pszNamed;
    } cases[] = {
        {"--population 3", "--population: Generation Size"},  {"--population 1002", "--population"},
        {"--generations -1", "--generations: No of Generations"}, {"--crossover 101", "--crossover"},
        {"--mutation -1", "--mutation"},                       {"--threshold 256", "--threshold: Threshold"},
    };
    for (const auto& c : cases) {
        const CRunResult run = RunCli("run genetic " + Path("in.bmp") + " " + Path("out.bmp") + " " + c.pszOptions, true);
        EXPECT_EQ(run.nExit, 1) << c.pszOptions;
        EXPECT_NE(run.strOut.find(c.pszNamed), std::string::npos) << run.strOut;
    }
    EXPECT_FALSE(fs::exists(m_dir / "out.bmp"));
}

// Inputs that are not regular files are refused at once (a FIFO used to block for ever); names are
// echoed with their control characters escaped; region growing's refusal is worded for a command line.
TEST_F(CliEndToEnd, HostileInputsAreRefusedWithClearMessages)
{
    ASSERT_EQ(::mkfifo(Path("pipe.bmp").c_str(), 0600), 0);
    const CRunResult fifo = RunCli("info " + Path("pipe.bmp"), true);
    EXPECT_EQ(fifo.nExit, 2);
    EXPECT_NE(fifo.strOut.find("It is a FIFO, not a regular file."), std::string::npos) << fifo.strOut;

    const CRunResult escaped = RunCli("info '" + Path("x\x1b]0;title\x07.bmp") + "'", true);
    EXPECT_EQ(escaped.nExit, 2);
    EXPECT_EQ(escaped.strOut.find('\x1b'), std::string::npos);
    EXPECT_NE(escaped.strOut.find("x\\x1b]0;title\\x07.bmp"), std::string::npos) << escaped.strOut;
    EXPECT_NE(escaped.strOut.find("No such file or directory."), std::string::npos) << escaped.strOut;
    EXPECT_EQ(RunCli("run '\x1b[2J' a b", true).strOut.find('\x1b'), std::string::npos);

    const CRunResult seed = RunCli("run region-grow " + Path("in.bmp") + " " + Path("out.bmp") + " --seed 9,1", true);
    EXPECT_EQ(seed.nExit, 3);
    EXPECT_EQ(seed.strOut.find("Press OK"), std::string::npos) << seed.strOut;
    EXPECT_NE(seed.strOut.find("X from 1 to 3 and Y from 1 to 2"), std::string::npos) << seed.strOut;
    EXPECT_FALSE(fs::exists(m_dir / "out.bmp"));
}

// The output is checked before the work; a link to a device writes the device, never replaces it.
TEST_F(CliEndToEnd, OutputsFollowThePathKinds)
{
    fs::create_directory(m_dir / "folder.bmp");
    const CRunResult folder = RunCli("run invert " + Path("in.bmp") + " " + Path("folder.bmp"), true);
    EXPECT_EQ(folder.nExit, 3);
    EXPECT_NE(folder.strOut.find("it is a directory"), std::string::npos) << folder.strOut;
    EXPECT_TRUE(fs::is_empty(m_dir / "folder.bmp"));

    fs::create_symlink("/dev/null", m_dir / "null.bmp");
    EXPECT_EQ(RunCli("run invert " + Path("in.bmp") + " " + Path("null.bmp")).nExit, 0);
    EXPECT_TRUE(fs::is_symlink(m_dir / "null.bmp"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

namespace {
// A w x h 24-bit BMP with a busy pattern (so that the watershed finds many regions): each stored byte
// from its place in its row, rows stored bottom-up.
void WritePatternBmp(const fs::path& path, int w, int h)
{
    WriteBmp24(path, w, h, [h](int x, int y) {
        const auto byte = [row = h - 1 - y](int i) { return (i * 7 + row * 13 + (i * row) % 31) & 0xFF; };
        return CRgb{byte(3 * x + 2), byte(3 * x + 1), byte(3 * x)};
    });
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAddressSpaceLimitsWork = false;   // the sanitizer's shadow memory needs all of it
#else
constexpr bool kAddressSpaceLimitsWork = true;
#endif
} // namespace

// Under an address-space limit, commands whose memory does not fit are refused (exit 3, or 2 when
// the image itself cannot be held), never aborted by an allocation failure or a worker thread that
// cannot start: from a limit that holds little more than the program to one large enough. The
// results go to /dev/null through a link, written in place.
TEST_F(CliEndToEnd, AddressSpaceLimitsRefuseAndNeverAbort)
{
    if (!kAddressSpaceLimitsWork)
        GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
    WritePatternBmp(m_dir / "busy.bmp", 800, 480);
    fs::create_symlink("/dev/null", m_dir / "out.bmp");
    for (const char* command : {"watershed", "genetic --population 64 --generations 1"}) {
        bool bRefused = false;
        for (const int megabytes : {160, 400, 800, 1200, 1600, 2400}) {
            const std::string line = "sh -c 'ulimit -v " + std::to_string(megabytes * 1024) + "; exec " +
                                     CORVALA_CLI_PATH + " run " + command + " " + Path("busy.bmp") + " " +
                                     Path("out.bmp") + "' 2>/dev/null";
            const int status = std::system(line.c_str());
            ASSERT_TRUE(WIFEXITED(status)) << command << " at " << megabytes << " MB";
            const int code = WEXITSTATUS(status);
            EXPECT_TRUE(code == 0 || code == 2 || code == 3) << command << " at " << megabytes << " MB: exit " << code;
            bRefused |= code == 2 || code == 3;
        }
        EXPECT_TRUE(bRefused) << command;
    }
}

// An option the command does not read ends the run before anything is read or written.
TEST_F(CliEndToEnd, OptionsTheCommandDoesNotReadExitOne)
{
    const CRunResult run = RunCli("run median --seed 3,3 " + Path("in.bmp") + " " + Path("out.bmp"), true);
    EXPECT_EQ(run.nExit, 1);
    EXPECT_EQ(run.strOut, "corvala-cli: median takes no --seed\n");
    EXPECT_FALSE(fs::exists(m_dir / "out.bmp"));
}

// --plain runs the plain versions: the same bytes as the fast ones.
TEST_F(CliEndToEnd, PlainGivesTheSameBytes)
{
    WriteBmp24(m_dir / "busy.bmp", 61, 37,
               [](int x, int y) { return CRgb{(x * 37 + y * 11) & 255, (y * 53 + x) & 255, ((x ^ y) * 7) & 255}; });
    for (const char* command : {"median", "edge-detect --mask sobel", "watershed", "split-merge", "region-grow --seed 9,9",
                                "genetic --random-seed 7 --generations 3", "prototyping --random-seed 7"}) {
        const std::string args = std::string("run ") + command + " " + Path("busy.bmp") + " ";
        ASSERT_EQ(RunCli(args + Path("fast.bmp")).nExit, 0) << command;
        ASSERT_EQ(RunCli("--plain " + args + Path("plain.bmp")).nExit, 0) << command;
        std::ifstream fast(m_dir / "fast.bmp", std::ios::binary), plain(m_dir / "plain.bmp", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fast), {}),
                  std::string(std::istreambuf_iterator<char>(plain), {}))
            << command;
    }
}

// What info, histogram, list and batch print is their result: a stdout that cannot take it (a full
// disk, a closed descriptor) is a failure with a message, never exit 0 with nothing written.
TEST_F(CliEndToEnd, UnwritableStandardOutputExitsThree)
{
    WriteSmallBmp(Path("in.bmp"));
    const std::string in = Path("in.bmp");
    const char* const verbs[] = {"info", "histogram rgb", "list", "batch invert -o"};
    for (const char* pszVerb : verbs) {
        std::string args = std::string(pszVerb) + " ";
        if (std::string(pszVerb) == "batch invert -o")
            args += Path("out") + " " + in;
        else if (std::string(pszVerb) != "list")
            args += in;
        for (const char* pszRedirect : {" >/dev/full", " >&-"}) {
            fs::remove_all(Path("out"));
            const std::string command =
                std::string(CORVALA_CLI_PATH) + " " + args + pszRedirect + " 2>" + Path("err.txt");
            const int status = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(status)) << command;
            EXPECT_EQ(WEXITSTATUS(status), 3) << command;
            std::ifstream errors(Path("err.txt"));
            const std::string text((std::istreambuf_iterator<char>(errors)), {});
            EXPECT_NE(text.find("corvala-cli: cannot write to the standard output"), std::string::npos) << command << text;
        }
    }
    // A verb whose result is a file does not need stdout.
    const std::string run = std::string(CORVALA_CLI_PATH) + " run invert " + in + " " + Path("r.bmp") + " >&- 2>/dev/null";
    const int status = std::system(run.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::exists(Path("r.bmp")));
}

// Under an address-space limit (a common per-user setting) a picture that fits opens at the default
// thread count, and a tighter limit is a refusal with a message, never an abort from a thread that
// could not start. (The sanitizers reserve terabytes of address space, so not under them.)
TEST_F(CliEndToEnd, AddressSpaceLimitRefusesOrRunsNeverAborts)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit an address-space limit";
#else
    WriteBmp24(Path("in.bmp"), 600, 400, [](int x, int y) { return CRgb{std::uint8_t(x * 7), std::uint8_t(y * 3), std::uint8_t(x ^ y)}; });
    ASSERT_EQ(RunCli("convert " + Path("in.bmp") + " " + Path("in.png")).nExit, 0);
    auto limited = [&](int nKilobytes, const std::string& strArgs) {
        const std::string command = "ulimit -v " + std::to_string(nKilobytes) + "; " + CORVALA_CLI_PATH + " " + strArgs +
                                    " 2>/dev/null";
        const int status = std::system(("sh -c '" + command + "'").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    };
    EXPECT_EQ(limited(1000000, "run median " + Path("in.png") + " " + Path("m.png")), 0);
    for (const int nKilobytes : {150000, 250000, 350000, 500000})
        for (const char* pszCommand : {"watershed", "split-merge", "edge-detect", "median"}) {
            const int nExit = limited(nKilobytes, std::string("run ") + pszCommand + " " + Path("in.bmp") + " " + Path("o.bmp"));
            EXPECT_TRUE(nExit == 0 || nExit == 2 || nExit == 3) << pszCommand << " under " << nKilobytes << " kB: " << nExit;
        }
#endif
}

// An output FIFO with no reader: the CLI waits for one, and Ctrl+C ends that wait at once with exit
// 130 (a blocking open restarted after the signal used to ignore the first Ctrl+C).
TEST_F(CliEndToEnd, InterruptWhileWaitingForAFifoReader)
{
    ASSERT_EQ(mkfifo(Path("out.bmp").c_str(), 0600), 0);
    const pid_t pid = SpawnCli({"run", "invert", Path("in.bmp"), Path("out.bmp")}, m_dir / "errors.txt");
    ASSERT_GT(pid, 0);
    // The wait for a reader shows in the kernel's wait channel: a sleep between tries, or the FIFO's own.
    const auto waiting = [&] {
        std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
        std::string text;
        std::getline(wchan, text);
        return text.find("nanosleep") != std::string::npos || text.find("partner") != std::string::npos ||
               text.find("fifo") != std::string::npos;
    };
    while (!waiting()) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the CLI ended before it waited for a reader";
        usleep(1000);
    }
    ASSERT_EQ(kill(pid, SIGINT), 0);
    int status = 0;
    pid_t ended = 0;
    // A deadline for the failure only: the fixed CLI ends within 20 ms of the signal.
    for (int i = 0; i < 30000 && ended == 0; ++i) {
        ended = waitpid(pid, &status, WNOHANG);
        if (ended == 0)
            usleep(1000);
    }
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "Ctrl+C did not end the wait for a reader";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 130);
    std::ifstream errors(m_dir / "errors.txt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(errors)), {}), "corvala-cli: Cancelled.\n");
}
