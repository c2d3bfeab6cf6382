#pragma once
// Image files other than BMP. corvala_core has no decoder of its own for them: the I/O layer (io/)
// registers one here, and the BMP reader hands it every file that does not start as a BMP, so the
// window, the CLI and the Python module open all formats through the one reading path.
#include "dib/BmpSource.h"
#include "platform/MemoryBlock.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Decodes the source (read only as far as the picture needs) into a new packed DIB block, or returns
// nullptr with the user's message in *pstrError; nullptr with *pstrError untouched when it leaves the
// source to the BMP reader. *pstrFormat receives the format's name ("PNG", "JPEG", ...). Must be
// thread-safe.
using ForeignImageDecoder = HDIB (*)(CBmpSource& source, std::string* pstrError, std::string* pstrFormat);

// Installs the decoder for the whole process (nullptr removes it).
void SetForeignImageDecoder(ForeignImageDecoder pfnDecoder);
bool HasForeignImageDecoder();
// The registered decoder's result; nullptr when none is registered (the messages are left as they are).
HDIB DecodeForeignImage(CBmpSource& source, std::string* pstrError, std::string* pstrFormat);
