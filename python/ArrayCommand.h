#pragma once
// Running a command of the table on an image array, through the same frame as the CLI.
#include "ArrayRaster.h"
#include "command/CommandTable.h"
#include "command/Recipe.h"

#include <cstdint>
#include <vector>

// Runs the command on the array's picture into `result`, whose top ShownRowsOf rows are then the
// picture the workbench shows. CRefusedError with the program's message when the command or the
// memory budget refuses, or when `progress` asked it to stop. With pLabels, through the command's
// labelled form (command/LabelledCommands.h), which it must have. Call without the GIL.
void RunCommandOnArray(const CCommandInfo& command, const CCommandParams& params, const CImageArrayView& image,
                       CProgress& progress, CRaster& result, std::vector<std::int32_t>* pLabels = nullptr);

// Whether RunByteCommandOnArray runs the command on this image: the command has a form on bytes
// (command/ByteCommands.h), the image is RGB or grey, no label plane and no plain code are asked for.
bool RunsOnBytes(const CCommandInfo& command, const CImageArrayView& image, bool bLabels, bool bPlain);

// CRefusedError, as the frame refuses a picture too large for the memory budget, unless the (h, w, 3)
// result RunByteCommandOnArray writes fits it.
void CheckByteResultFits(const CImageArrayView& image);

// Runs the command's form on bytes on the array's pixels in place, its picture (RunCommandOnArray's,
// ShownRowsOf rows) into the packed (h, w, 3) bytes at `out`. Errors as RunCommandOnArray. Call
// without the GIL.
void RunByteCommandOnArray(const CCommandInfo& command, const CCommandParams& params, const CImageArrayView& image,
                           CProgress& progress, std::uint8_t* out);

// The rows of the shown picture for an image nHeight high: the image and what the command shows below.
int ShownRowsOf(const CCommandInfo& command, int nHeight);

// Runs the checked steps of a recipe on the array's picture as command/Recipe.h runs them; the last
// step's picture in the top nShownRows rows of `result`. Errors as RunCommandOnArray.
void RunRecipeOnArray(const std::vector<CResolvedStep>& steps, const CImageArrayView& image, CProgress& progress,
                      CRaster& result, int& nShownRows);

// The array's picture, or CRefusedError when it does not fit the memory budget. Call without the GIL.
void RasterOfArray(const CImageArrayView& image, CRaster& raster);
