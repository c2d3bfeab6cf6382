/*
 * Turns the inputs of a batch into a sorted list of items, each marked to run, skip or fail,
 * without writing a file. PlanBatch first gathers CFound entries, with AddFolder for folders and
 * NotARegularFile for the reason a name is unusable, then sorts them, drops repeated files and
 * gives each its output name. Key turns paths into texts that can be compared; the sets of input
 * keys and claimed outputs keep a result from replacing an input or another result.
 */
#include "cli/BatchPlan.h"

#include "io/ImageFormats.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {
struct CFound {
    std::string strPath;
    std::string strMissing; // non-empty: the input as given could not be read
};

// The path as a key that two spellings of one file share (the file need not exist).
std::string Key(const std::string& strPath)
{
    std::error_code error;
    // weakly_canonical resolves links in the part of the path that exists and tidies the rest, so
    // an output not yet written still gets a key. On an error the path is only normalised as text.
    const fs::path absolute = fs::weakly_canonical(fs::absolute(strPath, error), error);
    return (error ? fs::path(strPath).lexically_normal() : absolute).string();
}

// Why an input that exists by name cannot be read as an image file.
std::string NotARegularFile(const fs::path& path)
{
    std::error_code error;
    // Looks at the link itself first, without following it; status() below follows it to the
    // target.
    const fs::file_status link = fs::symlink_status(path, error);
    if (fs::is_symlink(link)) {
        const fs::file_status target = fs::status(path, error);
        if (error)
            return error == std::errc::too_many_symbolic_link_levels ? "The link leads round in a loop."
                                                                     : "The link leads to nothing.";
        if (!fs::is_regular_file(target))
            return "The link leads to something that is not a regular file.";
        return {};
    }
    if (fs::is_fifo(link))
        return "It is a FIFO, not a regular file.";
    if (fs::is_character_file(link) || fs::is_block_file(link))
        return "It is a device, not a regular file.";
    return "It is not a regular file.";
}

// The image files of a folder; those in the output folder are earlier results, not inputs.
void AddFolder(const fs::path& folder, bool bRecursive, const std::string& strOutputKey, std::vector<CFound>& found)
{
    std::error_code error;
    auto add = [&](const fs::directory_entry& entry) {
        // Only the entry's direct parent is compared with the output folder. A subfolder with an
        // image's name, such as scans.png, gets past this test, but the folder itself is then left
        // out without a message.
        if (!HasImageExtension(entry.path().filename().string()) ||
            Key(entry.path().parent_path().string()) == strOutputKey)
            return;
        std::error_code error;
        if (entry.is_regular_file(error))
            found.push_back({entry.path().string(), {}});
        else if (!entry.is_directory(error))
            // An image's name on something that is not one is worth a line, not silence.
            found.push_back({entry.path().string(), NotARegularFile(entry.path())});
    };
    if (bRecursive) {
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error))
            add(*it);
    } else {
        for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error))
            add(*it);
    }
    // Entries found before the error stay in the list, and the folder adds one failed item of its
    // own.
    if (error)
        found.push_back({folder.string(), "Cannot read the folder: " + error.message() + "."});
}
} // namespace

std::vector<CBatchItem> PlanBatch(const CBatchPlanRequest& request)
{
    std::vector<CFound> found;
    const std::string strOutputKey = Key(request.strOutputDir);
    for (const std::string& strInput : request.inputs) {
        std::error_code error;
        if (strInput == "-")
            found.push_back({strInput, "A batch reads files and folders; - (standard input) is not one."});
        else if (fs::is_directory(strInput, error))
            AddFolder(strInput, request.bRecursive, strOutputKey, found);
        else if (fs::is_regular_file(strInput, error))
            found.push_back({strInput, {}});
        else if (fs::exists(fs::symlink_status(strInput, error)))
            found.push_back({strInput, NotARegularFile(strInput)});
        else
            found.push_back({strInput, "The file does not exist."});
    }
    std::sort(found.begin(), found.end(), [](const CFound& a, const CFound& b) { return a.strPath < b.strPath; });
    // One file named twice (d/b.png and ./d/b.png) is one input, in its first spelling.
    std::set<std::string> inputKeys;
    // In byte order ./d/b.png sorts before d/b.png, so the first is kept and the second dropped.
    // The word - is no path and gets no key, so each - stays as a failed item.
    found.erase(
        std::remove_if(found.begin(), found.end(),
                       [&](const CFound& f) { return f.strPath != "-" && !inputKeys.insert(Key(f.strPath)).second; }),
        found.end());
    std::set<std::string> claimed;
    std::vector<CBatchItem> items;
    for (const CFound& f : found) {
        CBatchItem item;
        item.strInput = f.strPath;
        const std::string strName =
            fs::path(f.strPath).stem().string() + "." + request.strCommand + "." + request.strExtension;
        item.strOutput = (fs::path(request.strOutputDir) / strName).string();
        const std::string strKey = Key(item.strOutput);
        std::error_code error;
        // An unusable input is tested first, so it claims no output and a later item with the same
        // stem can still run.
        if (!f.strMissing.empty()) {
            item.eStep = EBatchStep::Fail;
            item.strReason = f.strMissing;
        } else if (inputKeys.count(strKey)) {
            item.eStep = EBatchStep::Fail;
            item.strReason = "Its output " + item.strOutput + " is one of the inputs.";
        } else if (!claimed.insert(strKey).second) {
            // With command edge-detect and extension bmp, a/x.png and b/x.png both give
            // x.edge-detect.bmp; the first in sorted order keeps it.
            item.eStep = EBatchStep::Fail;
            item.strReason = "Its output " + item.strOutput + " is another input's output (same file name).";
        } else if (!request.bOverwrite && fs::exists(fs::symlink_status(item.strOutput, error))) {
            // symlink_status does not follow links, so a link that leads nowhere also counts as an
            // existing output.
            item.eStep = EBatchStep::Skip;
            item.strReason = item.strOutput + " exists (--overwrite replaces it)";
        }
        items.push_back(std::move(item));
    }
    return items;
}
