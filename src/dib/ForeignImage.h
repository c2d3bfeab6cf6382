#pragma once
// Image files other than BMP. corvala_core has no decoder of its own for them: the I/O layer (io/)
// registers one here, and the BMP reader hands it every file that does not start as a BMP, so the
// window, the CLI and the Python module open all formats through the one reading path.
#include "platform/MemoryBlock.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Decodes a whole file's bytes into a new packed DIB block, or returns nullptr with the user's message
// in *pstrError; nullptr with *pstrError untouched when the bytes are of no format it knows.
// *pstrFormat receives the format's name ("PNG", "JPEG", ...). Must be thread-safe.
using ForeignImageDecoder = HDIB (*)(const std::uint8_t* pBytes, std::size_t nCount, std::string* pstrError,
                                     std::string* pstrFormat);

// Installs the decoder for the whole process (nullptr removes it).
void SetForeignImageDecoder(ForeignImageDecoder pfnDecoder);
bool HasForeignImageDecoder();
// The registered decoder's result; nullptr when none is registered (the messages are left as they are).
HDIB DecodeForeignImage(const std::uint8_t* pBytes, std::size_t nCount, std::string* pstrError,
                        std::string* pstrFormat);
