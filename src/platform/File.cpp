#include "platform/File.h"

#include "platform/Parallel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::string NotRegularFileReason(unsigned nMode)
{
    if (S_ISREG(nMode))
        return {};
    if (S_ISDIR(nMode))
        return "It is a directory.";
    const char* kind = S_ISFIFO(nMode)                    ? "a FIFO"
                       : S_ISSOCK(nMode)                  ? "a socket"
                       : S_ISCHR(nMode) || S_ISBLK(nMode) ? "a device"
                                                          : "a special file";
    return std::string("It is ") + kind + ", not a regular file.";
}

namespace {
std::string SystemReason(int nError)
{
    std::string text = std::strerror(nError);
    return text + ".";
}

// Opens for reading without blocking (a FIFO without a writer would wait for ever), checks the type,
// then turns blocking back on for the reads.
int OpenRegularForReading(const std::string& strPath, std::string& strFailure)
{
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        strFailure = SystemReason(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        strFailure = SystemReason(errno);
    } else {
        strFailure = NotRegularFileReason(st.st_mode);
        const int flags = ::fcntl(fd, F_GETFL);
        if (strFailure.empty() && flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
            return fd;
    }
    ::close(fd);
    return -1;
}
} // namespace

bool CFile::Open(const std::string& strPath, EMode eMode)
{
    Close();
    m_strOpenFailure.clear();
    if (eMode == modeWrite) {
        m_pFile = std::fopen(strPath.c_str(), "wb");
        if (!m_pFile)
            m_strOpenFailure = SystemReason(errno);
        return m_pFile != nullptr;
    }
    const int fd = OpenRegularForReading(strPath, m_strOpenFailure);
    if (fd < 0)
        return false;
    m_pFile = ::fdopen(fd, "rb");
    if (!m_pFile) {
        m_strOpenFailure = SystemReason(errno);
        ::close(fd);
    }
    return m_pFile != nullptr;
}

bool CFile::AttachForWriting(int nDescriptor)
{
    Close();
    m_pFile = fdopen(nDescriptor, "wb");
    if (!m_pFile)
        ::close(nDescriptor);
    return m_pFile != nullptr;
}

bool CFile::Close()
{
    const bool bClosed = !m_pFile || std::fclose(m_pFile) == 0;
    m_pFile = nullptr;
    m_nWritten = m_nQueued = 0;
    return bClosed;
}

std::uint64_t CFile::GetLength() const
{
    struct stat st {};
    if (!m_pFile || fstat(fileno(m_pFile), &st) != 0)
        return 0;
    return std::uint64_t(st.st_size);
}

std::size_t CFile::Read(void* pBuffer, std::size_t nCount)
{
    return m_pFile ? std::fread(pBuffer, 1, nCount, m_pFile) : 0;
}

namespace {
// Bytes read at nOffset from fd, fewer only at the end of the file or on an error.
std::size_t ReadFully(int fd, std::uint64_t nOffset, std::uint8_t* p, std::size_t nCount)
{
    std::size_t done = 0;
    while (done < nCount) {
        const ssize_t n = ::pread(fd, p + done, nCount - done, off_t(nOffset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    return done;
}

// Large reads go in pieces across threads, each piece ending on a 2 MiB boundary of the buffer,
// so the copy out of the page cache and the first touch of fresh memory are both shared out and no
// two threads fault in the same huge page.
constexpr std::size_t kPiece = std::size_t(2) << 20;
constexpr std::size_t kSplitFrom = 4 * kPiece;
} // namespace

std::size_t CFile::ReadAt(std::uint64_t nOffset, void* pBuffer, std::size_t nCount)
{
    if (!m_pFile)
        return 0;
    const int fd = fileno(m_pFile);
    auto* p = static_cast<std::uint8_t*>(pBuffer);
    if (nCount < kSplitFrom || ThreadCount() == 1)
        return ReadFully(fd, nOffset, p, nCount);
    // Piece i covers [start(i), start(i + 1)): the first ends at the buffer's first boundary.
    const std::size_t lead = (kPiece - reinterpret_cast<std::uintptr_t>(p) % kPiece) % kPiece;
    const std::size_t pieces = 1 + (nCount - lead + kPiece - 1) / kPiece;
    auto start = [&](std::size_t i) { return i == 0 ? 0 : std::min(nCount, lead + (i - 1) * kPiece); };
    std::vector<std::size_t> got(pieces, 0);
    ParallelForChunks(0, int(pieces), 1, [&](int a, int b) {
        for (int i = a; i < b; ++i) {
            const std::size_t from = start(std::size_t(i)), to = start(std::size_t(i) + 1);
            got[std::size_t(i)] = ReadFully(fd, nOffset + from, p + from, to - from);
        }
    });
    // The bytes read are those before the first short piece.
    for (std::size_t i = 0; i < pieces; ++i)
        if (got[i] < start(i + 1) - start(i))
            return start(i) + got[i];
    return nCount;
}

bool CFile::Write(const void* pBuffer, std::size_t nCount)
{
    if (!m_pFile || std::fwrite(pBuffer, 1, nCount, m_pFile) != nCount)
        return false;
    m_nWritten += nCount;
    return m_nWritten - m_nQueued < kWritebackStep || StartWriteback();
}

bool CFile::StartWriteback()
{
    if (std::fflush(m_pFile) != 0)
        return false;
    // Only a hint (a pipe or a device may refuse it): the disk starts on these bytes while the
    // caller makes the next ones, and the closing fsync waits for less.
    (void)::sync_file_range(fileno(m_pFile), off64_t(m_nQueued), off64_t(m_nWritten - m_nQueued),
                            SYNC_FILE_RANGE_WRITE);
    m_nQueued = m_nWritten;
    return true;
}

bool CFile::Flush(bool bToDisk)
{
    return m_pFile && std::fflush(m_pFile) == 0 && (!bToDisk || fsync(fileno(m_pFile)) == 0);
}
