// Arbitrary bytes through the decoder of formats other than BMP (the codec libraries into a DIB), and the
// DIB routines on what it builds: no crash, no read outside a buffer, no allocation past the budget.
#include "dib/Dib.h"
#include "io/ImageDecode.h"
#include "io/ImageIo.h"
#include "platform/MemoryBudget.h"

#include <algorithm>
#include <cstdint>

namespace {
// A small budget keeps hostile sizes from costing the run its memory; the decoder must refuse them.
bool Initialise()
{
    SetMemoryBudgetForTesting(std::uint64_t(256) << 20);
    InitImageIo();
    return true;
}

void Probe(HDIB hDib)
{
    int w = 0, h = 0;
    DibImageSize(hDib, w, h);
    DibDescribe(hDib);
    CPalette palette;
    const bool bPalette = DibCreatePalette(hDib, palette);
    const int pw = std::min(w, 64), ph = std::min(h, 64);
    CRaster target;
    if (pw > 0 && ph > 0 && target.Create(pw, ph)) {
        DibPaint(target, RECT{0, 0, pw, ph}, hDib, RECT{0, 0, pw, ph}, bPalette ? &palette : nullptr);
        DibPaint(target, RECT{0, 0, pw, ph}, hDib, RECT{w - pw, h - ph, w, h}, bPalette ? &palette : nullptr);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const bool bReady = Initialise();
    (void)bReady;
    std::string strError, strFormat;
    CBlockOwner dib(DecodeImageBytes(pData, nSize, &strError, &strFormat));
    if (dib.Get())
        Probe(dib.Get());
    return 0;
}
