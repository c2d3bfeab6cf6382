#pragma once
// Reading and writing picture files, through the document's open path and the program's one writer.
// Both run without the GIL.
#include "platform/Raster.h"

#include <string>

// The file's picture as the workbench paints it. CFileError when the file cannot be read as an image,
// CRefusedError when decoding it does not fit the memory budget.
void ReadPicture(const std::string& strPath, CRaster& picture);

// Writes the raster's top nRows rows (all when negative) in the format the extension names,
// atomically. ValueError for an extension no writer handles, CFileError when the write fails (the
// old file is then untouched).
void WritePicture(const std::string& strPath, const CRaster& picture, int nRows = -1);
