#include "dib/Dib.h"

// Placeholder until the DIB routines land.
int DibWidth(const std::uint8_t*) { return 0; }
int DibHeight(const std::uint8_t*) { return 0; }
std::uint16_t DibColourCount(const std::uint8_t*) { return 0; }
std::uint16_t DibPaletteSize(const std::uint8_t*) { return 0; }
const std::uint8_t* DibBits(const std::uint8_t* p) { return p; }
bool DibCreatePalette(HDIB, CPalette&) { return false; }
bool DibPaint(CRaster&, const RECT&, HDIB, const RECT&, const CPalette*) { return false; }
HDIB DibDuplicate(HDIB) { return nullptr; }
void DibImageSize(HDIB, int& w, int& h) { w = h = 0; }
std::optional<CDibInfo> DibDescribe(HDIB) { return std::nullopt; }
