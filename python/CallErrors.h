#pragma once
// What a call fails with, as C++ exceptions that need no GIL to throw; the module turns them into
// OSError and corvala.Refused when they reach Python.
#include <stdexcept>

// A file that cannot be read as an image, or written.
struct CFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A command, or the memory budget, refused: bad settings, not enough memory, an image too small.
struct CRefusedError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
