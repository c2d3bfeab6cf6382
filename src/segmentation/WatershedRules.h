#pragma once
// The numbers and records the watershed's rules name, once, for the plain version and the fast one.
#include <cstddef>
#include <cstdint>

// The ring of border cells is one label; the minima are numbered from the next one on.
inline constexpr std::int32_t kBorderLabel = 1;
// Levels k = 1..kMergeLevels merge below the threshold k x kHighestLevel / kMergeLevels.
inline constexpr int kMergeLevels = 10;
inline constexpr float kHighestLevel = 10.0f;
inline float LevelThreshold(int k) { return k * kHighestLevel / kMergeLevels; }
// Each level first averages every cell with its same-label neighbours this many times.
inline constexpr int kDiffusionSweeps = 5;
inline constexpr float kDiffusionWeight = 0.5f;

// The boundary table: a record of the pixel pairs between two labels goes into the first slot from
// kSlotsPerLabel x (larger label) on that is empty or holds that pair; kSpareSlots more slots follow
// those of the highest label, and a pair whose probe runs past the last one is dropped.
inline constexpr std::size_t kSlotsPerLabel = 5;
inline constexpr std::size_t kSpareSlots = 1000;
inline std::size_t HomeSlot(std::int32_t nLarger) { return kSlotsPerLabel * std::size_t(nLarger); }
inline std::size_t BoundarySlotCount(std::int32_t nHighestLabel) { return HomeSlot(nHighestLabel) + kSpareSlots; }
// A boundary takes part in the merging only with more pixel pairs than this.
inline constexpr std::int32_t kShortestMergingBoundary = 5;

struct CBoundaryRecord {
    std::int32_t nLarger = 0;
    std::int32_t nSmaller = 0;
    std::int32_t nCount = 0; // 0: an empty slot
    float fGradientSum = 0.0f;
};

// The two labels of a boundary as one number, the larger one high; never 0, as labels are above 0.
inline std::uint64_t LabelPairKey(std::int32_t nLarger, std::int32_t nSmaller)
{
    return std::uint64_t(std::uint32_t(nLarger)) << 32 | std::uint32_t(nSmaller);
}
