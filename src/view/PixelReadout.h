#pragma once
// The status text for the pixel under the mouse: "X=%d,Y=%d ; " as the view has always shown it,
// then the pixel's values in the image and in the result where each has one,
// e.g. "X=120,Y=45 ; image 200,180,90 ; result 255,255,255".
#include "platform/Colour.h"

#include <optional>
#include <string>

std::string FormatPixelReadout(int x, int y, std::optional<COLORREF> image, std::optional<COLORREF> result);
