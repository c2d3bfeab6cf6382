/*
 * Walks from the given path through symlinks, one lstat per hop, until it meets a missing name or
 * something that is not a link. What it finds there decides the kind of write and, for an existing
 * object, the mode and owner to keep. A directory also returns true, so the caller must look at
 * eKind before writing.
 */
#include "platform/WriteTarget.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kMaxLinks = 40;

// The link's text, or nullopt-like false when it cannot be read.
bool ReadLink(const std::string& strPath, std::string& strText)
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlink(strPath.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return false;
        // readlink cuts a long text without saying so. A full buffer may hold a cut link, so only
        // a shorter result is accepted: 256 bytes read into 256 are read again into 512.
        if (std::size_t(n) < buffer.size()) {
            strText.assign(buffer.data(), std::size_t(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}
} // namespace

bool ResolveWriteTarget(const std::string& strPath, CWriteTarget& target, std::string& strError)
{
    target = CWriteTarget{};
    std::string path = strPath;
    // Hops 0 to 40 allow 40 links and one more lstat for their target.
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                strError = std::strerror(errno);
                return false;
            }
            target.strPath = path; // a new name: created by the atomic path
            return true;
        }
        if (S_ISLNK(st.st_mode)) {
            std::string link;
            if (!ReadLink(path, link)) {
                strError = std::strerror(errno);
                return false;
            }
            // A relative link is relative to the folder that holds it.
            const std::filesystem::path next(link);
            path = next.is_absolute() ? link : (std::filesystem::path(path).parent_path() / next).string();
            continue;
        }
        target.strPath = path;
        target.nMode = st.st_mode & 0777;
        target.nOwner = st.st_uid;
        target.nGroup = st.st_gid;
        if (S_ISDIR(st.st_mode))
            target.eKind = EWriteKind::Directory;
        else if (S_ISREG(st.st_mode))
            target.bExists = true;
        else
            target.eKind = EWriteKind::InPlace;
        return true;
    }
    strError = std::strerror(ELOOP);
    return false;
}
