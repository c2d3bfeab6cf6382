#pragma once
// Decoding image files other than BMP with Qt's image readers into the program's packed DIB.
#include "platform/MemoryBlock.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The file's bytes as a new DIB block (see io/ImageToDib.h), the type taken from the content. nullptr
// with the user's message in *pstrError for a damaged file, or one too large for the pixel limit or
// the memory budget (refused before its pixels are allocated); nullptr with *pstrError untouched for
// bytes of no format read here. *pstrFormat receives the format's name. Thread-safe; the signature of
// a ForeignImageDecoder.
HDIB DecodeImageBytes(const std::uint8_t* pBytes, std::size_t nCount, std::string* pstrError,
                      std::string* pstrFormat);
