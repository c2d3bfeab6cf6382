// corvala-cli batch end to end: a folder with a bad file, the summary counts, skipping, seeds from
// the input order, and SIGINT leaving only whole results.
#include "BmpFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Runs the built CLI as a child process on pictures in a temporary folder and judges it by its
// exit code, its standard output and the files it leaves. The fixture makes the folder before a
// test and removes it afterwards. Run chains Spawn, Wait and Slurp for the plain cases; a test
// that must limit or signal the child starts it directly and waits for it later. Results are
// compared byte for byte with those of the run verb, which serves as the reference.
extern char** environ;
namespace fs = std::filesystem;

namespace {
// A w x h 24-bit BMP with a pattern that depends on nVariant (rows counted from the bottom).
void WriteBmp(const fs::path& path, int w, int h, int nVariant)
{
    // WriteBmp24 counts y from the top, the pattern from the bottom: with h = 5, y = 0 is row 4.
    // There x = 2 and nVariant = 1 give r = 44 ^ 2 = 46, g = 4 + 4 + 1 = 9 and b = 14 + 12 + 40 =
    // 66.
    WriteBmp24(path, w, h, [h, nVariant](int x, int y) {
        const int row = h - 1 - y;
        return CRgb{(row * 11 ^ x) & 0xFF, (x * x + row + nVariant) & 0xFF, (x * 7 + row * 3 + nVariant * 40) & 0xFF};
    });
}

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct CRun {
    int nExit = -1;
    std::string strOut;
};

// Starts the CLI with stdout into a file and stderr discarded; the child's id.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& stdoutPath)
{
    // argv will point into these strings, so the vector must be complete before the first pointer
    // is taken; growing it later could move them.
    std::vector<std::string> all{CORVALA_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    // Both posix_spawn and execv find the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions are carried out in the child, so the test's own stdout and stderr stay as they
    // are.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of a process id. The id is then set to -1, which
    // Wait reports as a failure without waiting.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The same under an address-space limit (ulimit -v), set in the child before it starts the CLI.
pid_t SpawnWithAddressLimit(const std::vector<std::string>& args, const fs::path& stdoutPath, rlim_t nBytes)
{
    // The arguments are built before the fork, so that the child has little left to do but system
    // calls before execv.
    std::vector<std::string> all{CORVALA_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    // The parent leaves here with the child's id, or with -1 if fork failed; only the child goes
    // on.
    if (pid != 0)
        return pid;
    // The soft and the hard limit are equal, and the limit stays in force across execv, so it
    // binds the CLI from its start.
    const rlimit limit{nBytes, nBytes};
    const int out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_WRONLY);
    // _exit ends the child without running the exit handlers or flushing the stream buffers it
    // copied from the test process. 127 is also what a shell gives for a command it cannot find.
    if (setrlimit(RLIMIT_AS, &limit) != 0 || out < 0 || null < 0 || dup2(out, STDOUT_FILENO) < 0 ||
        dup2(null, STDERR_FILENO) < 0)
        _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
}

// Gives the exit code, or -1 if the child never started or was ended by a signal. A program that
// dies of SIGINT therefore differs from one that catches it and exits with a code of its own.
int Wait(pid_t pid)
{
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CliBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        m_dir = fs::temp_directory_path() / ("corvala-cli-batch-" + std::to_string(::getpid()));
        fs::create_directories(m_dir / "in");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // Blocks until the CLI has ended. Each call truncates the same stdout.txt, so the text is read
    // into the result before another run can replace it.
    CRun Run(std::vector<std::string> args)
    {
        CRun run;
        run.nExit = Wait(Spawn(args, m_dir / "stdout.txt"));
        run.strOut = Slurp(m_dir / "stdout.txt");
        return run;
    }
    std::string P(const char* name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};

// A directory is listed in no particular order, so the names are sorted to be comparable with a
// fixed list.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST_F(CliBatch, ABadFileFailsAndTheOthersAreWritten)
{
    WriteBmp(m_dir / "in" / "a.bmp", 6, 5, 0);
    WriteBmp(m_dir / "in" / "b.bmp", 7, 3, 1);
    // The PNG input is made by the CLI itself, from b.bmp.
    ASSERT_EQ(Run({"convert", P("in/b.bmp"), P("in/c.png")}).nExit, 0);
    std::ofstream(m_dir / "in" / "broken.png") << "not a picture";
    std::ofstream(m_dir / "in" / "notes.txt") << "not an image file name, so never read";

    // The folder has four files with picture names, a, b, c and broken.png, which add up to the 3
    // done and 1 failed below; notes.txt is in none of the counts. One failure is enough for exit
    // code 4.
    const CRun first = Run({"batch", "invert", "-o", P("out"), P("in"), "-j", "2"});
    EXPECT_EQ(first.nExit, 4);
    EXPECT_NE(first.strOut.find("failed " + P("in/broken.png") + ": "), std::string::npos) << first.strOut;
    EXPECT_NE(first.strOut.find("\n3 done, 0 skipped, 1 failed\n"), std::string::npos) << first.strOut;
    EXPECT_EQ(Names(m_dir / "out"), (std::vector<std::string>{"a.invert.bmp", "b.invert.bmp", "c.invert.bmp"}));
    // Each result is the one `run` writes.
    ASSERT_EQ(Run({"run", "invert", P("in/c.png"), P("c-run.bmp")}).nExit, 0);
    EXPECT_EQ(Slurp(m_dir / "out" / "c.invert.bmp"), Slurp(m_dir / "c-run.bmp"));

    // A second run skips what exists; --overwrite writes again; --format picks the extension.
    EXPECT_NE(Run({"batch", "invert", "-o", P("out"), P("in")}).strOut.find("0 done, 3 skipped, 1 failed"),
              std::string::npos);
    // broken.png never left a result that could be skipped, so it is tried and fails again in each
    // run over the folder.
    EXPECT_NE(
        Run({"batch", "invert", "-o", P("out"), P("in"), "--overwrite"}).strOut.find("3 done, 0 skipped, 1 failed"),
        std::string::npos);
    const CRun png = Run({"batch", "invert", "-o", P("png"), P("in/a.bmp"), "--format", "png"});
    EXPECT_EQ(png.nExit, 0);
    EXPECT_EQ(Names(m_dir / "png"), std::vector<std::string>{"a.invert.png"});
    // An unknown format is bad usage, exit code 1, while a file that is named outright but is no
    // picture counts as a failed input, exit code 4.
    EXPECT_EQ(Run({"batch", "invert", "-o", P("png"), P("in/a.bmp"), "--format", "gif"}).nExit, 1);
    EXPECT_EQ(Run({"batch", "invert", "-o", P("none"), P("in/notes.txt")}).nExit, 4);
}

TEST_F(CliBatch, SeedsFollowTheSortedInputOrderWhateverTheJobCount)
{
    // All three files have the same content and are written out of order, so a difference between
    // their results can come only from the seed.
    for (const char* name : {"c.bmp", "a.bmp", "b.bmp"})
        WriteBmp(m_dir / "in" / name, 24, 20, 2);
    ASSERT_EQ(Run({"batch", "genetic", "--random-seed", "7", "-o", P("one"), P("in"), "-j", "1"}).nExit, 0);
    ASSERT_EQ(Run({"batch", "genetic", "--random-seed", "7", "-o", P("three"), P("in"), "-j", "3"}).nExit, 0);
    const char* inputs[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(inputs[i]);
        const std::string name = std::string(inputs[i]) + ".genetic.bmp";
        // The seed is the given one plus the place in sorted order: a gets 7, b gets 8 and c gets
        // 9. Since the inputs are identical, a.bmp can serve for each reference.
        const std::string seed = std::to_string(7 + i);
        ASSERT_EQ(Run({"run", "genetic", P("in/a.bmp"), P("ref.bmp"), "--random-seed", seed}).nExit, 0);
        EXPECT_EQ(Slurp(m_dir / "one" / name), Slurp(m_dir / "ref.bmp"));
        EXPECT_EQ(Slurp(m_dir / "three" / name), Slurp(m_dir / "ref.bmp"));
    }
}

// More files at once than the address space holds: each takes its share before it decodes, so the
// ones that wait hold no pixels and every file runs in its turn.
TEST_F(CliBatch, FilesWaitForRoomUnderAnAddressSpaceLimit)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
    constexpr int kFiles = 30;
    WriteBmp(m_dir / "big.bmp", 1000, 1000, 1);
    ASSERT_EQ(Run({"convert", P("big.bmp"), P("big.png")}).nExit, 0);
    fs::remove(m_dir / "big.bmp");
    for (int i = 0; i < kFiles; ++i) {
        std::string strName(1, 'p');
        strName.append(std::to_string(i)).append(".png");
        fs::copy_file(m_dir / "big.png", m_dir / "in" / strName);
    }
    // The limit is 800000 * 1024 = 819,200,000 bytes, about 27 million for each of the 30 files if
    // all were in work at once.
    const pid_t pid =
        SpawnWithAddressLimit({"batch", "watershed", "-o", P("out"), P("in"), "-j", std::to_string(kFiles)},
                              m_dir / "batch.txt", rlim_t(800000) * 1024);
    EXPECT_EQ(Wait(pid), 0);
    EXPECT_NE(Slurp(m_dir / "batch.txt").find("30 done, 0 skipped, 0 failed"), std::string::npos)
        << Slurp(m_dir / "batch.txt");
    EXPECT_EQ(Names(m_dir / "out").size(), std::size_t(kFiles));
}

TEST_F(CliBatch, InterruptStopsAfterTheRunningFilesAndLeavesOnlyWholeResults)
{
    constexpr int kFiles = 120;
    WriteBmp(m_dir / "one.bmp", 200, 160, 3);
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        // Counting from 1000 gives f1000 to f1119, all of one length, which the check for
        // temporaries below relies on.
        std::snprintf(name, sizeof name, "f%d.bmp", 1000 + i);
        fs::copy_file(m_dir / "one.bmp", m_dir / "in" / name);
    }
    ASSERT_EQ(Run({"run", "median", P("one.bmp"), P("reference.bmp")}).nExit, 0);
    const std::string reference = Slurp(m_dir / "reference.bmp");

    // Spawn is used instead of Run because the test has to act while the batch is still working.
    const pid_t pid = Spawn({"batch", "median", "-o", P("out"), P("in"), "-j", "2"}, m_dir / "batch.txt");
    // This must stop the test when the start failed: kill with -1 would signal every process the
    // user may signal.
    ASSERT_GT(pid, 0);
    // Wait for a first result, then interrupt.
    for (int i = 0; i < 60000 && !(fs::exists(m_dir / "out") && !fs::is_empty(m_dir / "out")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // By now a first entry has appeared in the output folder, or 60000 sleeps of 1 ms have passed.
    kill(pid, SIGINT);
    // 130 is 128 plus SIGINT's number 2. It must be the program's own exit code, since Wait gives
    // -1 for a death by signal.
    EXPECT_EQ(Wait(pid), 130);

    const std::vector<std::string> names = Names(m_dir / "out");
    EXPECT_FALSE(names.empty());
    // With all 120 results present, the interrupt would have stopped nothing.
    EXPECT_LT(names.size(), std::size_t(kFiles));
    for (const std::string& name : names) {
        ASSERT_EQ(name.size(), std::string("f1000.median.bmp").size()) << name; // no temporaries
        // Every input is a copy of one.bmp, so one reference fits all results, and a half-written
        // file would differ from it.
        EXPECT_EQ(Slurp(m_dir / "out" / name), reference) << name;
    }
    EXPECT_NE(Slurp(m_dir / "batch.txt").find("not started (interrupted)"), std::string::npos);
}
