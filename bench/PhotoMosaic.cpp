/*
 * Tiles the test photographs into one raster, reading the folder afresh at each call and starting
 * over with the first photo when the list runs out before the height is filled.
 */
#include "PhotoMosaic.h"

#include "command/ProcessingFrame.h"
#include "dib/CorvalaDoc.h"

#include <algorithm>
#include <filesystem>

std::vector<CRaster> LoadPhotos()
{
    namespace fs = std::filesystem;
    std::vector<fs::path> paths;
    std::error_code error;
    // With the error code passed, a folder that can't be opened gives no entries instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(CORVALA_TESTDATA) / "photos", error))
        if (entry.path().extension() == ".bmp")
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<CRaster> photos;
    for (const fs::path& path : paths) {
        CCorvalaDoc doc;
        CRaster photo;
        if (doc.OnOpenDocument(path.string()) && PaintDocument(doc, photo))
            photos.push_back(std::move(photo));
    }
    return photos;
}

CRaster MakePhotoMosaic(int nWidth, int nHeight)
{
    const std::vector<CRaster> photos = LoadPhotos();
    CRaster mosaic;
    if (photos.empty() || !mosaic.Create(nWidth, nHeight))
        return mosaic;
    int x = 0, y = 0, nRowHeight = 0;
    for (std::size_t i = 0; y < nHeight; ++i) {
        const CRaster& photo = photos[i % photos.size()];
        mosaic.BitBlt(x, y, photo);
        nRowHeight = std::max(nRowHeight, photo.Height());
        x += photo.Width();
        // Photos 1500 wide in a mosaic 4000 wide start at 0, 1500 and 3000; x is then 4500, and
        // the next row begins below the tallest of the three.
        if (x >= nWidth) {
            x = 0;
            y += nRowHeight;
            nRowHeight = 0;
        }
    }
    return mosaic;
}
