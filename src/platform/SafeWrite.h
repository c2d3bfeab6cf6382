#pragma once
// The one way the program writes a file, whatever its format. Where the path leads decides how (see
// WriteTarget.h): a regular file or a new name gets the bytes in an unnamed temporary file beside it
// (a short named one where the file system has no unnamed files), on the disk before it replaces the
// file, so a failure or a kill never leaves a torn, half-written or stray file; a symlink's target is
// replaced the same way; a device or FIFO is written in place; a directory is refused. A replaced
// file keeps its permissions, never its setuid, setgid or sticky bits.
#include "platform/File.h"

#include <functional>
#include <optional>
#include <string>

// Calls write(file) and puts the bytes at strPath when write returns true and every byte was
// written. On failure a replaced file is untouched, no temporary is left, and strError says why
// ("Cannot write PATH: reason.", the path escaped for display).
bool WriteFileSafely(const std::string& strPath, const std::function<bool(CFile&)>& write, std::string& strError);

// Whether strPath could be written now, checked before long work: nothing when it could, else the
// message WriteFileSafely would give (a directory, a missing or unwritable folder, a link loop).
std::optional<std::string> CheckWritablePath(const std::string& strPath);

// A FIFO with no reader yet is waited for; the wait ends when this says the program is to stop
// (Ctrl+C), and the write then fails with a "Cancelled" message. Without it the wait is for ever.
void SetWriteCancelCheck(bool (*pfnCancelled)());

// Tests turn the unnamed temporary off to reach the named fallback.
void UseUnnamedTemporaryFiles(bool bUse);

// The named fallback's leaf for a target leaf: "." + leaf + ".XXXXXX", the leaf cut so that the
// whole fits in nNameMax bytes.
std::string TemporaryLeafFor(const std::string& strLeaf, std::size_t nNameMax);
