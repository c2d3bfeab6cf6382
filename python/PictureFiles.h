#pragma once
// Reading and writing picture files in every format the program knows, through the document's open
// path and the program's writers. Both run without the GIL.
#include "io/ImageEncode.h"
#include "platform/Raster.h"

#include <string>

// The file's picture as the workbench paints it; bGreyFile says the file holds a grey picture (a
// palette of greys only, as grey files are read). CFileError when the file cannot be read as an
// image, with the errno of the reason when the system gave one; CRefusedError when decoding it does
// not fit the memory budget.
void ReadPicture(const std::string& strPath, CRaster& picture, bool& bGreyFile);

// Writes the raster's top nRows rows (all when negative) in the format the extension names (.bmp,
// .png, .tif, .jpg, .webp), atomically. ValueError for an extension no writer handles, CFileError when
// the write fails (the old file is then untouched), with the errno of the reason when one is found.
void WritePicture(const std::string& strPath, const CRaster& picture, int nRows = -1, const CEncodeOptions& encode = {});
