#pragma once
// corvala-cli crop X,Y,W,H INPUT OUTPUT: the picture as painted, cut to the rectangle (command/Crop.h).
#include "command/Crop.h"
#include "io/ImageEncode.h"
#include "io/ImageFormats.h"

#include <string>

int CliCrop(const CCropRect& rect, const std::string& strInput, const std::string& strOutput, EImageFormat eFormat,
            const CEncodeOptions& encode = {});
