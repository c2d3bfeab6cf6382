#include "io/ImageIo.h"

#include "dib/ForeignImage.h"
#include "io/ImageDecode.h"
#include "platform/MemoryBudget.h"

#include <QImageReader>

#include <algorithm>

void InitImageIo()
{
    // Qt's readers refuse a picture above this many MiB before allocating it; our own checks of the
    // pixel limit and the budget come first where the reader tells the size beforehand.
    const std::uint64_t widest = kMaxImagePixels * 8;
    const std::uint64_t mib = std::max<std::uint64_t>(1, std::min(MemoryBudgetBytes(), widest) >> 20);
    QImageReader::setAllocationLimit(int(std::min<std::uint64_t>(mib, INT32_MAX)));
    SetForeignImageDecoder(&DecodeImageBytes);
}
