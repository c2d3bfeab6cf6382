#include "BenchSupport.h"

#include "dib/Dib.h"
#include "dib/Myfile.h"
#include "platform/File.h"
#include "platform/Random.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

CRaster MakePhotoLikeRaster(int nWidth, int nHeight)
{
    CRaster raster;
    raster.Create(nWidth, nHeight);
    CRandom random(12345);
    for (int y = 0; y < nHeight; ++y) {
        auto row = raster.row(y);
        for (int x = 0; x < nWidth; ++x) {
            const double u = double(x) / nWidth, v = double(y) / nHeight;
            int r = int(128 + 100 * std::sin(6.0 * u + 2.0 * v));
            int g = int(128 + 90 * std::cos(4.0 * v - 3.0 * u));
            int b = int(100 + 80 * u * v);
            const double dx = u - 0.5, dy = v - 0.5;
            if (dx * dx + dy * dy < 0.04) { r = 230; g = 40; b = 30; }
            if (((x / 256) + (y / 256)) % 5 == 0) { r /= 2; g /= 2; }
            const int noise = (random.rand() % 9) - 4;
            auto clamp = [](int c) { return c < 0 ? 0 : c > 255 ? 255 : c; };
            row[x] = RGB(unsigned(clamp(r + noise)), unsigned(clamp(g + noise)), unsigned(clamp(b + noise)));
        }
    }
    return raster;
}

namespace {
std::vector<CRaster> ReadPhotos()
{
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(CORVALA_TESTDATA "/photos", error))
        if (entry.path().extension() == ".bmp")
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    std::vector<CRaster> photos;
    for (const std::string& strPath : paths) {
        CFile file;
        if (!file.Open(strPath, CFile::modeRead))
            continue;
        const HDIB hDib = ReadBmpFile(file);
        if (!hDib)
            continue;
        const CBlockOwner owner(hDib);
        int w = 0, h = 0;
        DibImageSize(hDib, w, h);
        CPalette palette;
        const bool bPalette = DibCreatePalette(hDib, palette);
        CRaster photo;
        const RECT rc{0, 0, w, h};
        if (w > 0 && h > 0 && photo.Create(w, h) && DibPaint(photo, rc, hDib, rc, bPalette ? &palette : nullptr))
            photos.push_back(std::move(photo));
    }
    return photos;
}
} // namespace

CRaster MakePhotoMosaicRaster(int nWidth, int nHeight)
{
    const std::vector<CRaster> photos = ReadPhotos();
    if (photos.empty())
        return MakePhotoLikeRaster(nWidth, nHeight);
    CRaster mosaic;
    mosaic.Create(nWidth, nHeight);
    std::size_t k = 0;
    for (int y = 0; y < nHeight;) {
        int nRowHeight = 0;
        for (int x = 0; x < nWidth;) {
            const CRaster& photo = photos[k++ % photos.size()];
            const int nCopyWidth = std::min(photo.Width(), nWidth - x);
            for (int j = 0; j < std::min(photo.Height(), nHeight - y); ++j)
                std::copy_n(photo.row(j).data(), nCopyWidth, mosaic.row(y + j).data() + x);
            x += photo.Width();
            nRowHeight = std::max(nRowHeight, photo.Height());
        }
        y += nRowHeight;
    }
    return mosaic;
}
