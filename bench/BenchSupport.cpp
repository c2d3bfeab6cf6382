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
// The picture of a BMP file, or an empty raster.
CRaster ReadPhoto(const std::string& strPath)
{
    CRaster picture;
    CFile file;
    if (!file.Open(strPath, CFile::modeRead))
        return picture;
    HDIB hDib = ReadBmpFile(file);
    if (!hDib)
        return picture;
    int w = 0, h = 0;
    DibImageSize(hDib, w, h);
    const RECT rc{0, 0, w, h};
    if (picture.Create(w, h) && !DibPaint(picture, rc, hDib, rc, nullptr))
        picture.Destroy();
    GlobalFree(hDib);
    return picture;
}

// y reflected into 0..h-1 (..., 1, 0, 0, 1, ..., h-1, h-1, h-2, ...).
int Mirrored(int y, int h)
{
    y %= 2 * h;
    return y < h ? y : 2 * h - 1 - y;
}
} // namespace

CRaster MakePhotoMosaic(int nWidth, int nHeight)
{
    CRaster mosaic;
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(CORVALA_TESTDATA "/photos", error))
        if (entry.path().extension() == ".bmp")
            paths.push_back(entry.path().string());
    // By name from the last: the rocket's dark sky at the top left makes a region of some size there.
    std::sort(paths.rbegin(), paths.rend());
    std::vector<CRaster> photos;
    for (const std::string& strPath : paths)
        if (CRaster photo = ReadPhoto(strPath); photo.Width() > 0)
            photos.push_back(std::move(photo));
    if (photos.empty() || !mosaic.Create(nWidth, nHeight))
        return CRaster();
    std::size_t k = 0;
    for (int y0 = 0; y0 < nHeight;) {
        // One row of photos, in turn, as high as its tallest.
        std::vector<std::pair<int, const CRaster*>> row;
        int nRowHeight = 0;
        for (int x0 = 0; x0 < nWidth; k = (k + 1) % photos.size()) {
            row.emplace_back(x0, &photos[k]);
            nRowHeight = std::max(nRowHeight, photos[k].Height());
            x0 += photos[k].Width();
        }
        for (int y = y0; y < std::min(nHeight, y0 + nRowHeight); ++y)
            for (const auto& [x0, pPhoto] : row) {
                const auto source = pPhoto->row(Mirrored(y - y0, pPhoto->Height()));
                const int n = std::min(pPhoto->Width(), nWidth - x0);
                std::copy(source.begin(), source.begin() + n, mosaic.row(y).begin() + x0);
            }
        y0 += nRowHeight;
    }
    return mosaic;
}
