#pragma once
// The second half of the median and rank filters: each pixel's chosen neighbour, named by its
// gathering position 0..8 (column by column from the top left), is copied from three colour rows.
#include "platform/Colour.h"

#include <cstdint>

// out[i] = the colour at gathering position pos[i] around column i+1 of rows ra, rb, rc (which start
// at the column left of the first output pixel), with the fourth byte cleared.
void SelectGathered(const std::uint8_t* pos, const COLORREF* ra, const COLORREF* rb, const COLORREF* rc,
                    COLORREF* out, int n);
