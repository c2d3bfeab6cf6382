#pragma once
// The plain-words second line of "Error reading DIB section.": what the file is when it is not a
// BMP, and where one ends too early.
#include <cstddef>
#include <cstdint>
#include <string>

// "It is a PNG image, not a BMP file." and the like, from the file's first bytes.
std::string NotBmpReason(const std::uint8_t* pPrefix, std::size_t nCount);
// "The file ends after N of the M bytes its header promises."
std::string EndsEarlyReason(std::uint64_t nHave, std::uint64_t nPromised);
