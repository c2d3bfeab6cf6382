// Writing a raster as a 24-bit BMP, atomically: a temporary file beside the target, renamed into place
// only when every byte has reached the disk.
#include "dib/ByteReader.h"
#include "dib/Myfile.h"
#include "platform/MemoryBudget.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

HDIB DibFromRaster(const CRaster& raster, int nRows)
{
    const int rows = nRows < 0 ? raster.Height() : std::min(nRows, raster.Height());
    if (raster.IsEmpty() || rows <= 0)
        return nullptr;
    const std::uint64_t stride = (std::uint64_t(raster.Width()) * 3 + 3) / 4 * 4;
    const auto pixels = CheckedMul(stride, std::uint64_t(rows));
    if (!pixels || *pixels > UINT32_MAX - 54)
        return nullptr;
    CBlockOwner owner(GlobalAlloc(std::size_t(40 + *pixels)));
    if (!owner.Get())
        return nullptr;
    const CBlockLock lock(owner.Get());
    std::uint8_t* p = lock.Bytes();
    PutU32(p, 40);
    PutU32(p + 4, std::uint32_t(raster.Width()));
    PutU32(p + 8, std::uint32_t(rows));
    PutU16(p + 12, 1);
    PutU16(p + 14, 24);
    PutU32(p + 20, std::uint32_t(*pixels));
    // Bottom-up rows of blue, green, red; the padding stays zero from the allocation.
    for (int y = 0; y < rows; ++y) {
        std::uint8_t* out = p + 40 + stride * std::uint64_t(rows - 1 - y);
        for (COLORREF c : raster.row(y)) {
            *out++ = std::uint8_t(GetBValue(c));
            *out++ = std::uint8_t(GetGValue(c));
            *out++ = std::uint8_t(GetRValue(c));
        }
    }
    return owner.Release();
}

namespace {
std::string Reason(int nError)
{
    return nError != 0 ? std::string(std::strerror(nError)) : std::string("the write did not complete");
}

// The permissions a new file would get, or those of the file being replaced.
mode_t TargetMode(const std::string& strPath)
{
    struct stat st {};
    if (::stat(strPath.c_str(), &st) == 0)
        return st.st_mode & 07777;
    return 0644;
}

// Makes the rename itself durable; a directory that cannot be synced changes nothing for the file.
void SyncDirectory(const std::filesystem::path& directory)
{
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

bool SaveRasterAsBmp(const CRaster& raster, const std::string& strPath, std::string& strError, int nRows)
{
    const CBlockOwner dib(DibFromRaster(raster, nRows));
    if (!dib.Get()) {
        strError = raster.IsEmpty() ? "There is no picture to save." : "Not enough memory to save the picture.";
        return false;
    }
    const std::filesystem::path target(strPath);
    const std::filesystem::path directory = target.parent_path();
    std::string leaf = ".";
    leaf += target.filename().string();
    leaf += ".XXXXXX";
    const std::string name = (directory / leaf).string();
    std::vector<char> temporary(name.begin(), name.end());
    temporary.push_back('\0');
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        strError = "Cannot create a file beside " + strPath + ": " + Reason(errno) + ".";
        return false;
    }
    // mkstemp makes the file private; the saved picture gets ordinary permissions.
    (void)::fchmod(fd, TargetMode(strPath));
    CFile file;
    errno = 0;
    bool ok = file.AttachForWriting(fd);
    ok = ok && WriteBmpFile(dib.Get(), file) && file.Flush();
    const int writeError = errno;
    ok = file.Close() && ok;
    if (!ok) {
        strError = "Cannot write " + strPath + ": " + Reason(writeError != 0 ? writeError : errno) + ".";
        ::unlink(temporary.data());
        return false;
    }
    if (std::rename(temporary.data(), strPath.c_str()) != 0) {
        strError = "Cannot save " + strPath + ": " + Reason(errno) + ".";
        ::unlink(temporary.data());
        return false;
    }
    SyncDirectory(directory);
    return true;
}
