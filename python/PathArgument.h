#pragma once
// What the module's functions share in handling their Python arguments and outcomes (with the GIL).
#include <pybind11/pybind11.h>

#include <string>

// str, bytes or os.PathLike as the bytes the file system sees. A NUL would end the name early, so
// that another file is read or replaced: refused (ValueError) as open() refuses it.
std::string FileSystemPath(const pybind11::object& path);

// Raises KeyboardInterrupt in the caller, for a run that Ctrl+C cancelled.
[[noreturn]] void RaiseKeyboardInterrupt();
