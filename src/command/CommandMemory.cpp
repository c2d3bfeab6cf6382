/*
 * Estimates how many bytes a command needs before it runs, and words the refusal when they do not
 * fit. The functions ending in WorkingBytes share one signature, the one CommandMemoryBytes uses
 * to call a table row's pfnWorkingBytes. PerPixel and Add pass an overflow on as nullopt, so it
 * reaches CheckCommandMemory and is refused there like a count over the budget.
 */
#include "command/CommandMemory.h"

#include "edge/EdgeLinking.h"
#include "platform/MemoryBudget.h"
#include "prototyping/Prototyping.h"
#include "segmentation/RegionGrow.h"
#include "segmentation/SplitMerge.h"
#include "segmentation/Watershed.h"

namespace {
std::optional<std::uint64_t> PerPixel(int nWidth, int nHeight, std::uint64_t nBytesEach)
{
    // Both sides are widened before they are multiplied: 50000 x 50000 is 2.5 billion, more than a
    // 32-bit int holds.
    const auto pixels = CheckedMul(std::uint64_t(nWidth), std::uint64_t(nHeight));
    return pixels ? CheckedMul(*pixels, nBytesEach) : std::nullopt;
}

std::optional<std::uint64_t> Add(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b)
{
    // Compares with the room left under UINT64_MAX, because a sum that wrapped round would look
    // small and pass the budget.
    if (!a || !b || *a > UINT64_MAX - *b)
        return std::nullopt;
    return *a + *b;
}
} // namespace

std::optional<std::uint64_t> EdgeDetectWorkingBytes(int w, int h, const CCommandParams&)
{
    return PerPixel(w, h, 3 * sizeof(int)); // one response plane a channel
}

std::optional<std::uint64_t> EdgeLinkingWorkingBytes(int w, int h, const CCommandParams&)
{
    return PerPixel(w, h, kEdgeLinkingBytesPerPixel);
}

std::optional<std::uint64_t> GeneticWorkingBytes(int w, int h, const CCommandParams& params)
{
    // Two generations of one-byte edge maps, and the response planes that build the first.
    const int n = params.genetic.m_nGenerationSize > 0 ? params.genetic.m_nGenerationSize : 0;
    // With 6 maps a generation and a four-byte int this is 12 + 12 = 24 bytes a pixel. A negative
    // size was made 0 above, as the unsigned conversion would turn it into a huge count.
    return Add(PerPixel(w, h, 2 * std::uint64_t(n)), PerPixel(w, h, 3 * sizeof(int)));
}

std::optional<std::uint64_t> PrototypingRunWorkingBytes(int w, int h, const CCommandParams&)
{
    return PrototypingWorkingBytes(w, h);
}

std::optional<std::uint64_t> WatershedRunWorkingBytes(int w, int h, const CCommandParams&)
{
    // Too small a picture needs nothing: the command refuses it for its size, not for memory.
    if (w < 2 || h < 2)
        return 0;
    return WatershedWorkingBytes(w, h);
}

std::optional<std::uint64_t> RegionGrowRunWorkingBytes(int w, int h, const CCommandParams&)
{
    return PerPixel(w, h, RegionGrowWorkingBytesPerPixel());
}

std::optional<std::uint64_t> SplitMergeRunWorkingBytes(int w, int h, const CCommandParams&)
{
    return SplitMergeWorkingBytes(w, h);
}

std::optional<std::uint64_t> CommandMemoryBytes(const CCommandInfo& command, int w, int h, const CCommandParams& params)
{
    // The result raster can be taller than the source, by the row's nExtraResultRows.
    const auto rasters =
        Add(PerPixel(w, h, sizeof(COLORREF)), PerPixel(w, h + command.nExtraResultRows, sizeof(COLORREF)));
    // A row without an estimate adds nothing beyond the two rasters.
    return Add(rasters, command.pfnWorkingBytes ? command.pfnWorkingBytes(w, h, params) : std::uint64_t(0));
}

std::optional<std::string> CheckCommandMemory(const CCommandInfo& command, int w, int h, const CCommandParams& params)
{
    const auto bytes = CommandMemoryBytes(command, w, h, params);
    if (bytes && FitsMemoryBudget(*bytes, 1))
        return std::nullopt;
    return "Not enough memory to run this command on a " + std::to_string(w) + " x " + std::to_string(h) + " image.";
}
