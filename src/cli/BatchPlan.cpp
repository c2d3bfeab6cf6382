/*
 * Turns the inputs of a batch into a sorted list of items and settles what happens to each,
 * reading the file system but writing nothing. Folders are first expanded into the image files
 * they hold, then entries with the same path text are merged. Outputs are compared with inputs and
 * with each other through Key, so the spelling of a path does not matter there. An input that does
 * not exist stays in the list as a failed item.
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
    // Links and dot parts are resolved as far as the path exists; on an error the path is only
    // tidied as text. In /w, a.png and ./a.png both give /w/a.png.
    std::error_code error;
    const fs::path absolute = fs::weakly_canonical(fs::absolute(strPath, error), error);
    return (error ? fs::path(strPath).lexically_normal() : absolute).string();
}

// The image files of a folder; those in the output folder are earlier results, not inputs.
void AddFolder(const fs::path& folder, bool bRecursive, const std::string& strOutputKey, std::vector<CFound>& found)
{
    std::error_code error;
    auto add = [&](const fs::directory_entry& entry) {
        std::error_code ignored;
        if (entry.is_regular_file(ignored) && HasImageExtension(entry.path().filename().string()) &&
            Key(entry.path().parent_path().string()) != strOutputKey)
            found.push_back({entry.path().string(), {}});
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
    // Files found before the error stay in the list; the folder joins them as an entry that
    // becomes a failed item.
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
        if (fs::is_directory(strInput, error))
            AddFolder(strInput, request.bRecursive, strOutputKey, found);
        else if (fs::exists(strInput, error))
            found.push_back({strInput, {}});
        else
            found.push_back({strInput, "The file does not exist."});
    }
    std::sort(found.begin(), found.end(), [](const CFound& a, const CFound& b) { return a.strPath < b.strPath; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const CFound& a, const CFound& b) { return a.strPath == b.strPath; }),
                found.end());

    // The keys are collected before the loop below, because an item's output may be an input that
    // comes later in the list.
    std::set<std::string> inputKeys;
    for (const CFound& f : found)
        inputKeys.insert(Key(f.strPath));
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
        // The order counts: only an item that passes the first two tests claims its output.
        // x/a.png and y/a.jpg lead to the same output name, so the first keeps it and the second
        // fails.
        if (!f.strMissing.empty()) {
            item.eStep = EBatchStep::Fail;
            item.strReason = f.strMissing;
        } else if (inputKeys.count(strKey)) {
            item.eStep = EBatchStep::Fail;
            item.strReason = "Its output " + item.strOutput + " is one of the inputs.";
        } else if (!claimed.insert(strKey).second) {
            item.eStep = EBatchStep::Fail;
            item.strReason = "Its output " + item.strOutput + " is another input's output (same file name).";
        } else if (!request.bOverwrite && fs::exists(fs::symlink_status(item.strOutput, error))) {
            // symlink_status does not follow links, so a link with a missing target also counts as
            // an existing output.
            item.eStep = EBatchStep::Skip;
            item.strReason = item.strOutput + " exists (--overwrite replaces it)";
        }
        items.push_back(std::move(item));
    }
    return items;
}
