#include "filters/GatherSelect.h"

#include "filters/FilterClones.h"

CORVALA_FILTER_CLONES
void SelectNeighbours(const std::uint8_t* code, const COLORREF* ra, const COLORREF* rb, const COLORREF* rc,
                      COLORREF* out, int n)
{
    for (int i = 0; i < n; ++i) {
        // All nine are loaded and the pick is made by selects: a lookup would not vectorise.
        const COLORREF a0 = ra[i], b0 = rb[i], c0 = rc[i];
        const COLORREF a1 = ra[i + 1], b1 = rb[i + 1], c1 = rc[i + 1];
        const COLORREF a2 = ra[i + 2], b2 = rb[i + 2], c2 = rc[i + 2];
        const COLORREF k = code[i], row = k & 3u;
        const COLORREF left = row == 0 ? a0 : row == 1 ? b0 : c0;
        const COLORREF middle = row == 0 ? a1 : row == 1 ? b1 : c1;
        const COLORREF right = row == 0 ? a2 : row == 1 ? b2 : c2;
        out[i] = (k < 4 ? left : k < 8 ? middle : right) & 0x00FFFFFFu;
    }
}
