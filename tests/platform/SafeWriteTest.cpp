// The safe writer: where a path leads decides how it is written, and no failure or kill leaves a
// stray or torn file.
#include "platform/SafeWrite.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Reads up to end of file, so on a FIFO it waits until the writer closes its end. A file that
// cannot be opened gives an empty string, the same as an empty file.
std::string ReadText(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the next line runs.
void WriteText(const std::string& strPath, const std::string& strText) { std::ofstream(strPath) << strText; }

// Hands the result of Write back to WriteFileSafely as the verdict on the contents. The error text
// is copied out on success too, so the caller's string does not keep an older message.
bool Save(const std::string& strPath, const std::string& strText, std::string* pstrError = nullptr)
{
    std::string strError;
    const bool ok = WriteFileSafely(
        strPath, [&](CFile& file) { return file.Write(strText.data(), strText.size()); }, strError);
    if (pstrError)
        *pstrError = strError;
    return ok;
}

// Uses lstat so that a symlink reports itself and not its target. A missing path gives 0, which
// matches none of the file type tests.
mode_t ModeOf(const std::string& strPath)
{
    struct stat st {};
    return ::lstat(strPath.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Both ways of replacing a file: the unnamed temporary and the named fallback.
class SafeWriteReplace : public ::testing::TestWithParam<bool> {
protected:
    // The switch outlives the fixture, so TearDown sets it back to the unnamed way for the tests
    // that take no parameter.
    void SetUp() override { UseUnnamedTemporaryFiles(GetParam()); }
    void TearDown() override { UseUnnamedTemporaryFiles(true); }
    // googletest builds a new fixture for each test and parameter, so each run starts with an
    // empty directory.
    CScratchDir m_dir;
};
} // namespace

TEST_P(SafeWriteReplace, SymlinksAreFollowedToTheirTarget)
{
    // chain.bmp leads through link.bmp to real.bmp, mixing an absolute and a relative target; the
    // relative one counts from the link's own directory. dangling.bmp names a file that does not
    // exist until the save makes it.
    WriteText(m_dir / "real.bmp", "old");
    fs::create_symlink("real.bmp", m_dir / "link.bmp");
    fs::create_symlink(m_dir / "link.bmp", m_dir / "chain.bmp");
    fs::create_symlink("fresh.bmp", m_dir / "dangling.bmp");
    ASSERT_TRUE(Save(m_dir / "chain.bmp", "new"));
    ASSERT_TRUE(Save(m_dir / "dangling.bmp", "made"));
    EXPECT_TRUE(S_ISLNK(ModeOf(m_dir / "link.bmp")));
    EXPECT_TRUE(S_ISLNK(ModeOf(m_dir / "chain.bmp")));
    EXPECT_TRUE(S_ISLNK(ModeOf(m_dir / "dangling.bmp")));
    EXPECT_EQ(ReadText(m_dir / "real.bmp"), "new");
    EXPECT_EQ(ReadText(m_dir / "fresh.bmp"), "made");
    EXPECT_EQ(m_dir.Names(),
              (std::vector<std::string>{"chain.bmp", "dangling.bmp", "fresh.bmp", "link.bmp", "real.bmp"}));
}

TEST_P(SafeWriteReplace, ModeIsKeptWithoutSpecialBits)
{
    WriteText(m_dir / "kept.bmp", "old");
    // 07750 is 0750 plus the set-user-ID, set-group-ID and sticky bits, which the replaced file
    // must not carry on.
    ASSERT_EQ(::chmod((m_dir / "kept.bmp").c_str(), 07750), 0);
    ASSERT_TRUE(Save(m_dir / "kept.bmp", "new"));
    EXPECT_EQ(ModeOf(m_dir / "kept.bmp") & 07777, 0750u);

    // A new file gets 0666 & ~027 = 0640. The mask belongs to the whole process, so it goes back
    // before ASSERT_TRUE, which may leave the function.
    const mode_t previous = ::umask(027);
    const bool ok = Save(m_dir / "new.bmp", "x");
    ::umask(previous);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ModeOf(m_dir / "new.bmp") & 07777, 0640u);
}

// Names of up to NAME_MAX bytes save, and nothing with a name exists beside the target while the
// bytes are written (a kill then leaves nothing behind).
TEST_P(SafeWriteReplace, LongNamesSaveAndOnlyTheUnnamedTemporaryLeavesNothingDuringTheWrite)
{
    // A temporary name adds 8 bytes to the leaf, a dot in front and .XXXXXX behind. 200 stays
    // within 255, while 248 and 255 would pass it unless the name is cut.
    for (const std::size_t length : {std::size_t(200), std::size_t(248), std::size_t(255)}) {
        const std::string leaf = std::string(length - 4, 'n') + ".bmp";
        std::string strError;
        EXPECT_TRUE(Save(m_dir / leaf, "data", &strError)) << length << ": " << strError;
        EXPECT_EQ(m_dir.Names(), std::vector<std::string>{leaf});
        fs::remove(m_dir / leaf);
    }
    // The named fallback has its temporary in the directory while the callback runs, so the
    // listing below would differ.
    if (!GetParam())
        return;
    // The first pass starts without out.bmp, and the second puts old contents into the file the
    // first one made.
    for (const bool bExisting : {false, true}) {
        if (bExisting)
            WriteText(m_dir / "out.bmp", "old");
        const std::vector<std::string> before = m_dir.Names();
        std::vector<std::string> during;
        std::string strError;
        ASSERT_TRUE(WriteFileSafely(
            m_dir / "out.bmp",
            [&](CFile& file) {
                // Listed from inside the callback, when the temporary is open but not yet in
                // place.
                during = m_dir.Names();
                return file.Write("new", 3);
            },
            strError));
        EXPECT_EQ(during, before);
        EXPECT_EQ(ReadText(m_dir / "out.bmp"), "new");
    }
}

TEST_P(SafeWriteReplace, FailedWritesKeepTheOldFileAndLeaveNothing)
{
    WriteText(m_dir / "old.bmp", "old");
    std::string strError;
    // The callback writes four bytes and then reports failure, so there is a half-written
    // temporary to get rid of.
    EXPECT_FALSE(WriteFileSafely(
        m_dir / "old.bmp", [](CFile& file) { return file.Write("half", 4) && false; }, strError));
    EXPECT_NE(strError.find("old.bmp"), std::string::npos) << strError;
    EXPECT_EQ(ReadText(m_dir / "old.bmp"), "old");
    EXPECT_EQ(m_dir.Names(), std::vector<std::string>{"old.bmp"});
}

INSTANTIATE_TEST_SUITE_P(UnnamedAndNamed, SafeWriteReplace, ::testing::Bool());

TEST(SafeWrite, TemporaryLeafFitsTheNameLimit)
{
    EXPECT_EQ(TemporaryLeafFor("a.bmp", 255), ".a.bmp.XXXXXX");
    // 255 + 8 = 263 and 248 + 8 = 256 have to be cut to the limit; 247 + 8 = 255 fits exactly.
    EXPECT_EQ(TemporaryLeafFor(std::string(255, 'a'), 255).size(), 255u);
    EXPECT_EQ(TemporaryLeafFor(std::string(248, 'a'), 255).size(), 255u);
    EXPECT_EQ(TemporaryLeafFor(std::string(247, 'a'), 255).size(), 255u);
}

TEST(SafeWrite, FifosAreWrittenInPlace)
{
    const CScratchDir dir;
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO waits for the other end, so the reader needs its own thread. If the save did
    // not open the pipe, the join below would not return.
    std::thread reader([&] { received = ReadText(fifo); });
    const bool ok = Save(fifo, "through the pipe");
    reader.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"pipe"});
}

TEST(SafeWrite, DevicesAreWrittenInPlace)
{
    const CScratchDir dir;
    const std::string device = dir / "null";
    // Making a node needs privileges that a normal test run may lack. It stands in the scratch
    // directory so that a save that replaced it would not touch the system's own device.
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here";
    fs::create_symlink(device, dir / "link");
    EXPECT_TRUE(Save(device, "gone"));
    EXPECT_TRUE(Save(dir / "link", "gone"));
    EXPECT_TRUE(S_ISCHR(ModeOf(device)));
    EXPECT_TRUE(S_ISLNK(ModeOf(dir / "link")));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"link", "null"}));
}

TEST(SafeWrite, DirectoriesAndLinkLoopsAreRefused)
{
    const CScratchDir dir;
    fs::create_directory(dir / "folder.bmp");
    WriteText(dir / "folder.bmp/inside", "kept");
    // Each link names the other, so following them never reaches a file.
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    std::string strError;
    EXPECT_FALSE(Save(dir / "folder.bmp", "x", &strError));
    EXPECT_NE(strError.find("it is a directory"), std::string::npos) << strError;
    EXPECT_EQ(ReadText(dir / "folder.bmp/inside"), "kept");
    EXPECT_FALSE(Save(dir / "loop1", "x", &strError));
    EXPECT_NE(strError.find("loop1"), std::string::npos) << strError;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder.bmp", "loop1", "loop2"}));
}

TEST(SafeWrite, MessagesShowControlCharactersEscaped)
{
    const CScratchDir dir;
    std::string strError;
    // The directory "missing" does not exist, which makes the save fail and puts the path in the
    // message.
    EXPECT_FALSE(Save(dir / "missing/\x1b[2Jname\n.bmp", "x", &strError));
    EXPECT_EQ(strError.find('\x1b'), std::string::npos) << strError;
    // The doubled backslashes stand for visible text, which a terminal prints instead of obeying
    // as a control sequence.
    EXPECT_NE(strError.find("\\x1b[2Jname\\n.bmp"), std::string::npos) << strError;
}
