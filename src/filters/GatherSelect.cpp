#include "filters/GatherSelect.h"

#include "filters/StripLoop.h"

CORVALA_KERNEL_CLONES
void SelectGathered(const std::uint8_t* pos, const COLORREF* ra, const COLORREF* rb, const COLORREF* rc,
                    COLORREF* out, int n)
{
    for (int i = 0; i < n; ++i) {
        // All nine are loaded and selected; a lookup by position would not vectorise.
        const COLORREF colours[9] = {ra[i], rb[i], rc[i], ra[i + 1], rb[i + 1], rc[i + 1], ra[i + 2], rb[i + 2], rc[i + 2]};
        const COLORREF p = pos[i];
        COLORREF chosen = 0;
        for (COLORREF k = 0; k < 9; ++k)
            chosen |= colours[k] & (COLORREF(0) - COLORREF(p == k));
        out[i] = chosen & 0x00FFFFFFu;
    }
}
