#pragma once
// The one way the program writes a file, whatever its format: the bytes go to a temporary file beside
// the target, reach the disk, and only then replace it, so a failure or a kill never leaves a torn or
// half-written file.
#include "platform/File.h"

#include <functional>
#include <string>

// Calls write(file) on a temporary file and puts it in place of strPath when write returns true and
// every byte reached the disk. On failure the old file is untouched, no temporary is left, and
// strError says why ("Cannot write PATH: reason.").
bool WriteFileSafely(const std::string& strPath, const std::function<bool(CFile&)>& write, std::string& strError);
