#include "dib/Myfile.h"

// Placeholder until the BMP routines land.
HDIB ReadBmpFile(CFile&, std::string*) { return nullptr; }
HDIB ReadBmpBytes(const std::uint8_t*, std::size_t, std::string*) { return nullptr; }
bool WriteBmpFile(HDIB, CFile&) { return false; }
HDIB DibFromRaster(const CRaster&, int) { return nullptr; }
bool SaveRasterAsBmp(const CRaster&, const std::string&, std::string& e, int) { e = "Not available yet."; return false; }
