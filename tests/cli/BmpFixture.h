#pragma once
// Small 24-bit BMP files written byte by byte, for the CLI's tests to give the program as input.
#include <filesystem>
#include <fstream>
#include <string>

struct CRgb {
    int r, g, b;
};

// A bottom-up 24-bit BMP; pixel(x, y) gives {r, g, b} with y from the top; rows padded with zeros.
template <typename Pixel>
void WriteBmp24(const std::filesystem::path& path, int w, int h, Pixel pixel)
{
    const int stride = (w * 3 + 3) & ~3;
    std::string bytes;
    auto u16 = [&](unsigned v) {
        bytes += char(v & 0xFF);
        bytes += char((v >> 8) & 0xFF);
    };
    auto u32 = [&](unsigned v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    u16(0x4D42);
    u32(54 + stride * h);
    u32(0);
    u32(54);
    u32(40);
    u32(w);
    u32(h);
    u16(1);
    u16(24);
    u32(0);
    u32(stride * h);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const CRgb c = pixel(x, y);
            bytes += char(c.b);
            bytes += char(c.g);
            bytes += char(c.r);
        }
        bytes.append(std::size_t(stride - w * 3), '\0');
    }
    std::ofstream(path, std::ios::binary) << bytes;
}
