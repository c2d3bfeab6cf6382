// Runs the fuzz entry point over files named on the command line (directories walked), so the
// crash corpus and the sample files replay in an ordinary build. Exits 77 (skipped) when a named
// path does not exist.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize);

namespace {
bool Replay(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    int replayed = 0, failed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path root(argv[i]);
        std::error_code error;
        if (!std::filesystem::exists(root, error)) {
            std::printf("%s does not exist: skipped\n", argv[i]);
            return 77;
        }
        if (std::filesystem::is_directory(root, error)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error))
                if (entry.is_regular_file())
                    Replay(entry.path()) ? ++replayed : ++failed;
        } else {
            Replay(root) ? ++replayed : ++failed;
        }
    }
    std::printf("replayed %d files, %d unreadable\n", replayed, failed);
    return failed == 0 ? 0 : 1;
}
