// Writes a test picture through the banded PNG encoder for the Pillow test: PREFIX.png, and its
// packed channels as PREFIX.raw. HEIGHT "Nb" means N full bands and one row more.
#include "io/PngBandEncoder.h"
#include "io/PngTestPicture.h"
#include "platform/Parallel.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
bool WriteAll(const std::string& strPath, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (!pFile)
        return false;
    const bool bOk = std::fwrite(bytes.data(), 1, bytes.size(), pFile) == bytes.size();
    return std::fclose(pFile) == 0 && bOk;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s PREFIX WIDTH HEIGHT|Nb CHANNELS THREADS\n", argv[0]);
        return 2;
    }
    const std::string strPrefix = argv[1], strHeight = argv[3];
    const int w = std::atoi(argv[2]), nChannels = std::atoi(argv[4]);
    const int h = strHeight.back() == 'b' ? std::atoi(strHeight.c_str()) * PngBandRows(w, nChannels) + 1
                                          : std::atoi(strHeight.c_str());
    SetDefaultThreadCount(std::atoi(argv[5]));
    const std::vector<std::uint8_t> pixels = PngTestPicture(w, h, nChannels, std::uint32_t(w * 7 + h));
    std::vector<std::uint8_t> file;
    std::string strError;
    if (!EncodePngBands({pixels.data(), std::ptrdiff_t(w) * nChannels, w, h, nChannels, nChannels}, file, strError)) {
        std::fprintf(stderr, "%s\n", strError.c_str());
        return 1;
    }
    return WriteAll(strPrefix + ".png", file) && WriteAll(strPrefix + ".raw", pixels) ? 0 : 1;
}
