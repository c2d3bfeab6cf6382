/*
 * Holds one process-wide decoder pointer in an atomic, so threads may swap and call it
 * concurrently.
 */
#include "dib/ForeignImage.h"

#include <atomic>

namespace {
std::atomic<ForeignImageDecoder> g_pfnDecoder{nullptr};
}

void SetForeignImageDecoder(ForeignImageDecoder pfnDecoder) { g_pfnDecoder.store(pfnDecoder); }

bool HasForeignImageDecoder() { return g_pfnDecoder.load() != nullptr; }

HDIB DecodeForeignImage(CBmpSource& source, std::string* pstrError, std::string* pstrFormat)
{
    // One load serves both the test and the call.
    const ForeignImageDecoder pfnDecoder = g_pfnDecoder.load();
    return pfnDecoder ? pfnDecoder(source, pstrError, pstrFormat) : nullptr;
}
