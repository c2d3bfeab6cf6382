#pragma once
// Draw sources, random pictures and grid helpers for the genetic engine's tests.
#include "genetic/GeneticEngine.h"
#include "platform/Random.h"
#include "platform/Raster.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>

// Hands out the given draws in order; running dry is a test failure.
class CScriptedDraws final : public CDrawSource {
public:
    CScriptedDraws(std::initializer_list<double> draws) : m_draws(draws) {}
    double Uniform() override
    {
        if (m_draws.empty()) {
            ADD_FAILURE() << "more draws taken than scripted";
            return 0.5;
        }
        const double r = m_draws.front();
        m_draws.pop_front();
        return r;
    }
    std::size_t Left() const { return m_draws.size(); }

private:
    std::deque<double> m_draws;
};

// A grid from rows of '1' / '0', top row first.
inline CGrid GridFromRows(std::initializer_list<std::string> rows)
{
    const int h = int(rows.size());
    const int w = h ? int(rows.begin()->size()) : 0;
    CGrid grid(w, h);
    int y = 0;
    for (const std::string& row : rows) {
        for (int x = 0; x < w; ++x)
            grid.At(x, y) = row[std::size_t(x)] == '1' ? CGrid::kEdge : CGrid::kNone;
        ++y;
    }
    return grid;
}

inline std::string GridText(const CGrid& grid)
{
    std::string text;
    for (int y = 0; y < grid.Height(); ++y) {
        for (int x = 0; x < grid.Width(); ++x)
            text += grid.At(x, y) ? '1' : '0';
        text += '\n';
    }
    return text;
}

// A picture of random colours, the same for a seed.
inline CRaster RandomRaster(int w, int h, std::uint32_t nSeed)
{
    CRandom random(nSeed);
    CRaster raster;
    raster.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            raster.SetPixel(x, y, RGB(random.rand() % 256, random.rand() % 256, random.rand() % 256));
    return raster;
}

// Edges in about nPercent of the cells.
inline CGrid RandomGrid(int w, int h, int nPercent, CRandom& random)
{
    CGrid grid(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            grid.At(x, y) = random.rand() % 100 < nPercent ? CGrid::kEdge : CGrid::kNone;
    return grid;
}
