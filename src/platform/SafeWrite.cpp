#include "platform/SafeWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

bool WriteFileSafely(const std::string& strPath, const std::function<bool(CFile&)>& write, std::string& strError)
{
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
    ok = ok && write(file) && file.Flush();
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
