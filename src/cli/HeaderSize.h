#pragma once
// A picture's size as its file's headers give it, read before any pixel is decoded: what a batch
// file's share of the memory budget is estimated from.
#include <optional>
#include <string>

struct CHeaderSize {
    int nWidth = 0, nHeight = 0; // as shown (the EXIF orientation applied)
};

// nullopt when the file cannot be opened or its headers are not those of a format the program reads;
// the opening then says why.
std::optional<CHeaderSize> ReadHeaderSize(const std::string& strPath);
