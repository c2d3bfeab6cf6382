#pragma once
// Images and runs shared by the tests that go through every command of the table.
#include "command/CommandTable.h"
#include "command/CommandTypes.h"
#include "platform/Raster.h"

#include <cstdint>
#include <random>
#include <vector>

// Patches of colour with noise, and pure black and white specks for the morphology: every command
// then has edges, regions, ties and matches to work on.
inline CRaster CommandTestImage(int w, int h, std::uint32_t nSeed)
{
    std::mt19937 random(nSeed);
    CRaster image;
    image.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned nPick = random() % 16;
            COLORREF c;
            if (nPick == 0)
                c = RGB(0, 0, 0);
            else if (nPick == 1)
                c = RGB(255, 255, 255);
            else {
                const int patch = (x / 9 + 3 * (y / 7)) % 5;
                const auto channel = [&](int base) { return unsigned((base + int(random() % 40)) % 256); };
                c = RGB(channel(patch * 50), channel(220 - patch * 40), channel(patch * 23));
            }
            image.SetPixel(x, y, c);
        }
    return image;
}

// The commands of the table that compute a picture (not the histogram windows).
inline std::vector<const CCommandInfo*> PictureCommands()
{
    std::vector<const CCommandInfo*> commands;
    for (const CCommandInfo& command : CommandTable())
        if (command.pfnRun)
            commands.push_back(&command);
    return commands;
}

// The result raster the frame would create for the command: all black, h + its extra rows high.
inline CRaster ResultFor(const CCommandInfo& command, const CRaster& source)
{
    CRaster result;
    result.Create(source.Width(), source.Height() + command.nExtraResultRows);
    return result;
}

// Parameters that let every command run on a small image.
inline CCommandParams SmallRunParams()
{
    CCommandParams params;
    params.nSeedX = 2;
    params.nSeedY = 2;
    params.nRandomSeed = 7;
    params.genetic.m_nGenerations = 4;
    return params;
}
