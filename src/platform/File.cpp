#include "platform/File.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string NotRegularFileReason(unsigned nMode)
{
    if (S_ISREG(nMode))
        return {};
    if (S_ISDIR(nMode))
        return "It is a directory.";
    const char* kind = S_ISFIFO(nMode) ? "a FIFO" : S_ISSOCK(nMode) ? "a socket"
                     : S_ISCHR(nMode) || S_ISBLK(nMode) ? "a device" : "a special file";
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

std::size_t CFile::ReadAt(std::uint64_t nOffset, void* pBuffer, std::size_t nCount)
{
    if (!m_pFile)
        return 0;
    const int fd = fileno(m_pFile);
    auto* p = static_cast<unsigned char*>(pBuffer);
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

bool CFile::Write(const void* pBuffer, std::size_t nCount)
{
    return m_pFile && std::fwrite(pBuffer, 1, nCount, m_pFile) == nCount;
}

bool CFile::Flush(bool bToDisk)
{
    return m_pFile && std::fflush(m_pFile) == 0 && (!bToDisk || fsync(fileno(m_pFile)) == 0);
}
