#pragma once
// A plain binary file, read or written whole by the BMP routines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class CFile {
public:
    enum EMode { modeRead, modeWrite };
    CFile() = default;
    ~CFile() { Close(); }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    bool Open(const std::string& strPath, EMode eMode);
    // Takes over an open descriptor for writing (closed here even when this fails).
    bool AttachForWriting(int nDescriptor);
    // False when closing reports an error (a write the system could not complete).
    bool Close();
    bool IsOpen() const { return m_pFile != nullptr; }
    std::uint64_t GetLength() const;
    // Bytes actually read (fewer at the end of the file or on an error).
    std::size_t Read(void* pBuffer, std::size_t nCount);
    // True only when every byte was written.
    bool Write(const void* pBuffer, std::size_t nCount);
    // Flushes the library's buffer and the system's cache to the disk; false on any error.
    bool Flush();

private:
    std::FILE* m_pFile = nullptr;
};
