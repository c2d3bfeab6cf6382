#pragma once
// Pictures for the PNG encoder's tests: rows of gradients, noise, flat runs and steps, so that every
// row filter wins somewhere, in packed 8-bit channels.
#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> PngTestPicture(int nWidth, int nHeight, int nChannels, std::uint32_t nSeed)
{
    std::vector<std::uint8_t> pixels(std::size_t(nWidth) * std::size_t(nHeight) * std::size_t(nChannels));
    std::uint32_t state = nSeed * 2654435761u + 1;
    std::size_t i = 0;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            for (int c = 0; c < nChannels; ++c) {
                state = state * 1664525u + 1013904223u;
                const std::uint32_t noise = state >> 24;
                std::uint32_t v = 0;
                switch ((y / 3 + x / 97) % 4) {
                case 0:
                    v = std::uint32_t(x * 3 + y * 2 + c * 60);
                    break;
                case 1:
                    v = noise;
                    break;
                case 2:
                    v = std::uint32_t(c * 40 + 17);
                    break;
                default:
                    v = std::uint32_t((x / 8 + y) * 29 + c) + (noise & 3);
                    break;
                }
                pixels[i++] = std::uint8_t(v);
            }
    return pixels;
}
