/*
 * Makes the pictures the benchmarks work on. One is computed pixel by pixel, with a fixed random
 * seed, so repeated calls of one size give equal rasters; the other comes from MakePhotoMosaic and
 * falls back to the computed one when that returns a raster of zero width.
 */
#include "BenchSupport.h"
#include "PhotoMosaic.h"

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
            // The radius is 0.2 of each side, so a 4096 x 4096 picture has a disc about 819 pixels
            // in radius, and a non-square picture has an ellipse.
            if (dx * dx + dy * dy < 0.04) {
                r = 230;
                g = 40;
                b = 30;
            }
            // Darkens one diagonal of 256-pixel tiles in five: x = 300, y = 1024 gives 1 + 4 = 5,
            // so red and green are halved.
            if (((x / 256) + (y / 256)) % 5 == 0) {
                r /= 2;
                g /= 2;
            }
            const int noise = (random.rand() % 9) - 4;
            auto clamp = [](int c) { return c < 0 ? 0 : c > 255 ? 255 : c; };
            row[x] = RGB(unsigned(clamp(r + noise)), unsigned(clamp(g + noise)), unsigned(clamp(b + noise)));
        }
    }
    return raster;
}

CRaster MakePhotoMosaicRaster(int nWidth, int nHeight)
{
    CRaster mosaic = MakePhotoMosaic(nWidth, nHeight);
    return mosaic.Width() > 0 ? mosaic : MakePhotoLikeRaster(nWidth, nHeight);
}
