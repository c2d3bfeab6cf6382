#include "platform/SafeWrite.h"

#include "platform/EscapedText.h"
#include "platform/WriteTarget.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
std::atomic<bool> g_bUnnamed{true};
constexpr std::size_t kSuffixLength = 7; // ".XXXXXX"

std::string Reason(int nError)
{
    return nError != 0 ? std::string(std::strerror(nError)) : std::string("the write did not complete");
}

// The process's umask, read without changing it (umask() would race with other threads' files).
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    return 022;
}

// Makes the new name durable; a directory that cannot be synced changes nothing for the file.
void SyncDirectory(const std::string& strDirectory)
{
    const int fd = ::open(strDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

struct CContext {
    const CWriteTarget& target;
    const std::function<bool(CFile&)>& write;
    std::string strShown; // the path as messages show it
    std::string strDirectory;
    std::string& strError;

    bool Fail(const char* pszWhat, int nError)
    {
        strError = std::string(pszWhat) + " " + strShown + ": " + Reason(nError) + ".";
        return false;
    }
};

// Gives a replacing file the old one's owner and permissions, a new one the usual 0666 & ~umask.
void SetOwnerAndMode(int fd, const CWriteTarget& target, bool bUmaskApplied)
{
    if (target.bExists) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && (st.st_uid != target.nOwner || st.st_gid != target.nGroup))
            (void)::fchown(fd, target.nOwner, target.nGroup); // only the superuser may; fine if not
        (void)::fchmod(fd, target.nMode);
    } else if (!bUmaskApplied) {
        (void)::fchmod(fd, 0666 & ~CurrentUmask());
    }
}

// Runs the writer on fd (which stays open) and brings the bytes to the disk.
bool WriteContent(int fd, CContext& c, bool bToDisk)
{
    const int copy = ::dup(fd);
    if (copy < 0)
        return c.Fail("Cannot write", errno);
    CFile file;
    errno = 0;
    bool ok = file.AttachForWriting(copy);
    ok = ok && c.write(file) && file.Flush(bToDisk);
    const int writeError = errno;
    ok = file.Close() && ok;
    return ok || c.Fail("Cannot write", writeError != 0 ? writeError : errno);
}

std::string RandomSuffix()
{
    static std::atomic<unsigned> counter{0};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint64_t v = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) * 2654435761u ^
                      (std::uint64_t(::getpid()) << 32) ^ counter.fetch_add(1) * 0x9E3779B97F4A7C15ull;
    std::string s = ".";
    for (std::size_t i = 1; i < kSuffixLength; ++i, v /= 62)
        s += kLetters[v % 62];
    return s;
}

std::size_t NameMax(const std::string& strDirectory)
{
    const long n = ::pathconf(strDirectory.c_str(), _PC_NAME_MAX);
    return n > 0 ? std::size_t(n) : 255;
}

// A fresh name beside the target for linking the finished file under before the rename.
std::string TemporaryPath(const CContext& c)
{
    std::string leaf =
        TemporaryLeafFor(std::filesystem::path(c.target.strPath).filename().string(), NameMax(c.strDirectory));
    leaf.replace(leaf.size() - kSuffixLength, kSuffixLength, RandomSuffix());
    return (std::filesystem::path(c.strDirectory) / leaf).string();
}

// The replaced file's pages and blocks are freed when its last reference goes, which takes tens of
// milliseconds for a picture-sized file. A reference held across the rename and dropped on a thread
// of its own keeps that out of the save.
int HoldReplacedFile(const CWriteTarget& target)
{
    return target.bExists ? ::open(target.strPath.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
}

void ReleaseReplacedFile(int fd)
{
    if (fd < 0)
        return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

bool RenameIntoPlace(const std::string& strTemporary, CContext& c)
{
    const int replaced = HoldReplacedFile(c.target);
    if (std::rename(strTemporary.c_str(), c.target.strPath.c_str()) != 0) {
        const int error = errno;
        ::unlink(strTemporary.c_str());
        if (replaced >= 0)
            ::close(replaced);
        return c.Fail("Cannot save", error);
    }
    // After the directory's sync, which would otherwise wait for the freeing in the journal.
    SyncDirectory(c.strDirectory);
    ReleaseReplacedFile(replaced);
    return true;
}

enum class EPublish { Done, Failed, NoLink };

// Gives the finished unnamed file a name: the target's own when it is new, else a temporary one
// renamed over the target.
EPublish PublishUnnamed(int fd, CContext& c)
{
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    auto link = [&](const std::string& strName) {
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, strName.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        return errno == ENOENT && ::linkat(fd, "", AT_FDCWD, strName.c_str(), AT_EMPTY_PATH) == 0;
    };
    if (!c.target.bExists) {
        if (link(c.target.strPath)) {
            SyncDirectory(c.strDirectory);
            return EPublish::Done;
        }
        if (errno != EEXIST)
            return errno == ENOENT || errno == EPERM ? EPublish::NoLink
                                                     : (c.Fail("Cannot save", errno), EPublish::Failed);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = TemporaryPath(c);
        if (link(temporary))
            return RenameIntoPlace(temporary, c) ? EPublish::Done : EPublish::Failed;
        if (errno != EEXIST)
            return errno == ENOENT || errno == EPERM ? EPublish::NoLink
                                                     : (c.Fail("Cannot save", errno), EPublish::Failed);
    }
    c.Fail("Cannot save", EEXIST);
    return EPublish::Failed;
}

// O_TMPFILE: nothing has a name until the bytes are on the disk. NoLink when the file system (or a
// missing /proc) does not allow it.
EPublish ReplaceThroughUnnamedFile(CContext& c)
{
    const int fd = ::open(c.strDirectory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return EPublish::NoLink;
    SetOwnerAndMode(fd, c.target, true);
    EPublish result = EPublish::Failed;
    if (WriteContent(fd, c, true))
        result = PublishUnnamed(fd, c);
    ::close(fd);
    return result;
}

bool ReplaceThroughNamedFile(CContext& c)
{
    const std::string leaf =
        TemporaryLeafFor(std::filesystem::path(c.target.strPath).filename().string(), NameMax(c.strDirectory));
    const std::string name = (std::filesystem::path(c.strDirectory) / leaf).string();
    std::vector<char> temporary(name.begin(), name.end());
    temporary.push_back('\0');
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return c.Fail("Cannot create a file beside", errno);
    SetOwnerAndMode(fd, c.target, false);
    const bool bWritten = WriteContent(fd, c, true);
    ::close(fd);
    if (!bWritten) {
        ::unlink(temporary.data());
        return false;
    }
    return RenameIntoPlace(temporary.data(), c);
}

// Devices and FIFOs: written where they are; syncing means nothing for most of them.
std::atomic<bool (*)()> g_pfnWriteCancelled{nullptr};

// A FIFO's open blocks until a reader comes, and a signal handler that restarts system calls would
// never end that wait: it is opened without blocking, again every 20 ms until a reader is there or
// the program is told to stop.
int OpenForWritingInPlace(const std::string& strPath, bool& bCancelled)
{
    bCancelled = false;
    for (;;) {
        const int fd = ::open(strPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags >= 0)
                ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO)
            return -1;
        const auto pfnCancelled = g_pfnWriteCancelled.load();
        if (pfnCancelled && pfnCancelled()) {
            bCancelled = true;
            return -1;
        }
        const timespec wait{0, 20'000'000};
        ::nanosleep(&wait, nullptr);
    }
}

bool WriteInPlace(CContext& c)
{
    bool bCancelled = false;
    const int fd = OpenForWritingInPlace(c.target.strPath, bCancelled);
    if (bCancelled) {
        c.strError = "Cancelled while waiting for a reader of " + EscapeControlCharacters(c.target.strPath) + ".";
        return false;
    }
    if (fd < 0)
        return c.Fail("Cannot write", errno);
    bool ok = WriteContent(fd, c, false);
    if (ok && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        ok = c.Fail("Cannot write", errno);
    ::close(fd);
    return ok;
}
} // namespace

void SetWriteCancelCheck(bool (*pfnCancelled)()) { g_pfnWriteCancelled.store(pfnCancelled); }

std::optional<std::string> CheckWritablePath(const std::string& strPath)
{
    CWriteTarget target;
    std::string strWhy;
    const std::string shown = EscapeControlCharacters(strPath);
    if (!ResolveWriteTarget(strPath, target, strWhy))
        return "Cannot write " + shown + ": " + strWhy + ".";
    if (target.eKind == EWriteKind::Directory)
        return "Cannot write " + shown + ": it is a directory.";
    if (target.eKind == EWriteKind::InPlace)
        return ::access(target.strPath.c_str(), W_OK) == 0
                   ? std::nullopt
                   : std::optional<std::string>("Cannot write " + shown + ": " + Reason(errno) + ".");
    // A replaced file needs its folder writable: the new file is made there.
    const std::string directory = std::filesystem::path(target.strPath).parent_path().string();
    if (::access(directory.empty() ? "." : directory.c_str(), W_OK | X_OK) != 0)
        return "Cannot create a file beside " + shown + ": " + Reason(errno) + ".";
    return std::nullopt;
}

void UseUnnamedTemporaryFiles(bool bUse) { g_bUnnamed = bUse; }

std::string TemporaryLeafFor(const std::string& strLeaf, std::size_t nNameMax)
{
    std::string leaf = strLeaf;
    if (nNameMax < kSuffixLength + 2)
        nNameMax = kSuffixLength + 2;
    if (leaf.size() + 1 + kSuffixLength > nNameMax)
        leaf.resize(nNameMax - 1 - kSuffixLength);
    return "." + leaf + ".XXXXXX";
}

bool WriteFileSafely(const std::string& strPath, const std::function<bool(CFile&)>& write, std::string& strError)
{
    CWriteTarget target;
    std::string strWhy;
    const std::string shown = EscapeControlCharacters(strPath);
    if (!ResolveWriteTarget(strPath, target, strWhy)) {
        strError = "Cannot write " + shown + ": " + strWhy + ".";
        return false;
    }
    const std::string directory = std::filesystem::path(target.strPath).parent_path().string();
    CContext c{target, write, shown, directory.empty() ? std::string(".") : directory, strError};
    switch (target.eKind) {
    case EWriteKind::Directory:
        strError = "Cannot write " + shown + ": it is a directory.";
        return false;
    case EWriteKind::InPlace:
        return WriteInPlace(c);
    case EWriteKind::Replace:
        break;
    }
    if (g_bUnnamed) {
        const EPublish published = ReplaceThroughUnnamedFile(c);
        if (published != EPublish::NoLink)
            return published == EPublish::Done;
    }
    return ReplaceThroughNamedFile(c);
}
