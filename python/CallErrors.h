#pragma once
// What a call fails with, as C++ exceptions that need no GIL to throw; the module turns them into
// OSError (the subclass its errno names) and corvala.Refused when they reach Python.
#include <stdexcept>
#include <string>

// A file that cannot be read as an image, or written. nErrno is the system's reason when there is
// one (the file is missing, a folder, not permitted), else 0: the file is there but no image.
struct CFileError : std::runtime_error {
    CFileError(const std::string& strMessage, int nErrnoOfCall = 0, std::string strPathOfCall = {})
        : std::runtime_error(strMessage), nErrno(nErrnoOfCall), strPath(std::move(strPathOfCall))
    {}
    int nErrno;
    std::string strPath;
};

// A command, or the memory budget, refused: bad settings, not enough memory, an image too small.
struct CRefusedError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
