#pragma once
// What a path names when the program is about to write it, and so how it is written: a regular
// file or a new name is replaced atomically; a symlink is followed to its final target, which gets
// the same rule; a device, FIFO or socket is written in place, never unlinked or renamed over; a
// directory is refused.
#include <string>
#include <sys/types.h>

enum class EWriteKind { Replace, InPlace, Directory };

struct CWriteTarget {
    EWriteKind eKind = EWriteKind::Replace;
    std::string strPath;  // the path to write, symlinks followed
    bool bExists = false; // for Replace: a regular file is there now
    mode_t nMode = 0;     // its permission bits (without setuid, setgid and sticky)
    uid_t nOwner = 0;
    gid_t nGroup = 0;
};

// Follows symlinks from strPath (at most 40); false with a reason (a link loop, a failing lstat)
// in strError.
bool ResolveWriteTarget(const std::string& strPath, CWriteTarget& target, std::string& strError);
