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

    // modeRead opens regular files only, and never waits: a FIFO, device, socket or directory is
    // refused at once. On failure OpenFailure() says why in plain words.
    bool Open(const std::string& strPath, EMode eMode);
    const std::string& OpenFailure() const { return m_strOpenFailure; }
    // Takes over an open descriptor for writing (closed here even when this fails).
    bool AttachForWriting(int nDescriptor);
    // False when closing reports an error (a write the system could not complete).
    bool Close();
    bool IsOpen() const { return m_pFile != nullptr; }
    std::uint64_t GetLength() const;
    // Bytes actually read (fewer at the end of the file or on an error).
    std::size_t Read(void* pBuffer, std::size_t nCount);
    // Bytes read at nOffset without moving the file position (fewer at the end or on an error).
    std::size_t ReadAt(std::uint64_t nOffset, void* pBuffer, std::size_t nCount);
    // True only when every byte was written. Large amounts start on their way to the disk as they
    // go; Flush(true) still waits for them all.
    bool Write(const void* pBuffer, std::size_t nCount);
    // Flushes the library's buffer, and with bToDisk the system's cache too; false on any error.
    bool Flush(bool bToDisk = true);

private:
    // Every few megabytes written are handed to the disk at once instead of all at the fsync.
    static constexpr std::uint64_t kWritebackStep = std::uint64_t(2) << 20;
    bool StartWriteback();

    std::FILE* m_pFile = nullptr;
    std::uint64_t m_nWritten = 0; // bytes written since the file was opened or attached
    std::uint64_t m_nQueued = 0;  // of those, the ones already handed to the disk
    std::string m_strOpenFailure;
};

// "It is a FIFO, not a regular file." and the like for a file type open() would accept; empty for
// a regular file.
std::string NotRegularFileReason(unsigned nMode);
