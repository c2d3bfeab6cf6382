#pragma once
// Benchmark pictures made of the real photographs beside the project, so that commands whose cost
// depends on the content (compression, segmentation) are timed on what users open.
#include "platform/Raster.h"

#include <string>
#include <vector>

// The photographs (BMP files) of the test data folder, in name order; empty when it is absent.
std::vector<CRaster> LoadPhotos();
// nWidth x nHeight filled with the photographs side by side, row after row, cut at the right and
// bottom edges; empty when there are none.
CRaster MakePhotoMosaic(int nWidth, int nHeight);
// What a benchmark that needs the photographs says when they are absent.
inline constexpr const char* kNoPhotos = "no photographs in the test data folder";
