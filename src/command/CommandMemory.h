#pragma once
// What each command needs in working memory, estimated before the work so that a command that would
// not fit is refused with a message instead of failing half-way.
#include "command/CommandTable.h"

#include <cstdint>
#include <optional>
#include <string>

// The estimates of the command table's rows: bytes beside the source and result rasters.
std::optional<std::uint64_t> EdgeDetectWorkingBytes(int nWidth, int nHeight, const CCommandParams& params);
std::optional<std::uint64_t> EdgeLinkingWorkingBytes(int nWidth, int nHeight, const CCommandParams& params);
std::optional<std::uint64_t> GeneticWorkingBytes(int nWidth, int nHeight, const CCommandParams& params);
std::optional<std::uint64_t> PrototypingRunWorkingBytes(int nWidth, int nHeight, const CCommandParams& params);
std::optional<std::uint64_t> WatershedRunWorkingBytes(int nWidth, int nHeight, const CCommandParams& params);
std::optional<std::uint64_t> RegionGrowRunWorkingBytes(int nWidth, int nHeight, const CCommandParams& params);
std::optional<std::uint64_t> SplitMergeRunWorkingBytes(int nWidth, int nHeight, const CCommandParams& params);

// Bytes the frame and the command need together on a w x h image: the source and result rasters
// and the command's working memory; nullopt when the count overflows.
std::optional<std::uint64_t> CommandMemoryBytes(const CCommandInfo& command, int nWidth, int nHeight,
                                                const CCommandParams& params);
// Nothing when that fits the memory budget; else the refusal "Not enough memory to run this command
// on a W x H image."
std::optional<std::string> CheckCommandMemory(const CCommandInfo& command, int nWidth, int nHeight,
                                              const CCommandParams& params);
