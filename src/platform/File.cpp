#include "platform/File.h"

#include <sys/stat.h>
#include <unistd.h>

bool CFile::Open(const std::string& strPath, EMode eMode)
{
    Close();
    m_pFile = std::fopen(strPath.c_str(), eMode == modeRead ? "rb" : "wb");
    if (m_pFile && eMode == modeRead) {
        struct stat st {};
        // Directories open for reading on Linux but are not files.
        if (fstat(fileno(m_pFile), &st) != 0 || !S_ISREG(st.st_mode))
            Close();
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

bool CFile::Write(const void* pBuffer, std::size_t nCount)
{
    return m_pFile && std::fwrite(pBuffer, 1, nCount, m_pFile) == nCount;
}

bool CFile::Flush()
{
    return m_pFile && std::fflush(m_pFile) == 0 && fsync(fileno(m_pFile)) == 0;
}
