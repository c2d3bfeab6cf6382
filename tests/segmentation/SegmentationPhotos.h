#pragma once
// The sample photographs as rasters, for the tests that compare the fast forms with the plain ones on
// natural pictures; empty when the photos are absent.
#include "dib/Dib.h"
#include "dib/Myfile.h"
#include "platform/File.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

inline std::vector<std::pair<std::string, CRaster>> LoadPhotos()
{
    std::vector<std::pair<std::string, CRaster>> photos;
    const std::string strFolder = TestDataPath("photos");
    if (strFolder.empty())
        return photos;
    for (const auto& entry : std::filesystem::directory_iterator(strFolder)) {
        if (entry.path().extension() != ".bmp")
            continue;
        CFile file;
        if (!file.Open(entry.path().string(), CFile::modeRead))
            continue;
        HDIB hDib = ReadBmpFile(file);
        if (!hDib)
            continue;
        int w = 0, h = 0;
        DibImageSize(hDib, w, h);
        CRaster picture;
        const RECT rc{0, 0, w, h};
        if (picture.Create(w, h) && DibPaint(picture, rc, hDib, rc, nullptr))
            photos.emplace_back(entry.path().filename().string(), std::move(picture));
        GlobalFree(hDib);
    }
    std::sort(photos.begin(), photos.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return photos;
}
