#pragma once
// The logical palette: up to 256 entries of red, green, blue and flags.
#include <cstdint>
#include <vector>

struct PALETTEENTRY {
    std::uint8_t peRed = 0;
    std::uint8_t peGreen = 0;
    std::uint8_t peBlue = 0;
    std::uint8_t peFlags = 0;
};

struct LOGPALETTE {
    std::uint16_t palVersion = 0x300;
    std::vector<PALETTEENTRY> palPalEntry; // palNumEntries is its size
};

class CPalette {
public:
    bool CreatePalette(const LOGPALETTE& logPalette)
    {
        m_entries = logPalette.palPalEntry;
        return true;
    }
    const std::vector<PALETTEENTRY>& Entries() const { return m_entries; }

private:
    std::vector<PALETTEENTRY> m_entries;
};
