#pragma once
// Command entry points of this subsystem, as the command table calls them. None of these needs working
// memory beyond a few rows on the stack, so none can refuse; each can stop at a cancel request.
#include "command/AlgorithmCommand.h"
#include "filters/Flip.h"
#include "filters/Morphology.h"
#include "filters/NeighbourhoodFilters.h"
#include "filters/PointFilters.h"
#include "filters/RankFilters.h"
#include "filters/Zoom.h"

inline constexpr CommandFn RunColourToGrey = RunAlgorithm<ColourToGrey>;
inline constexpr CommandFn RunInvertColours = RunAlgorithm<InvertColours>;
inline constexpr CommandFn RunMedianFilter = RunAlgorithm<MedianFilter>;
inline constexpr CommandFn RunNeAveraging = RunAlgorithm<NeighbourhoodAverage>;
inline constexpr CommandFn RunLowPass = RunAlgorithm<LowPassFilter>;
inline constexpr CommandFn RunHighPass = RunAlgorithm<HighPassFilter>;
inline constexpr CommandFn RunErosion = RunAlgorithm<Erode>;
inline constexpr CommandFn RunDilation = RunAlgorithm<Dilate>;
inline constexpr CommandFn RunZoom = RunAlgorithm<Zoom>;
inline constexpr CommandFn RunFlipHorizontally = RunAlgorithm<FlipHorizontally>;
inline constexpr CommandFn RunFlipVertically = RunAlgorithm<FlipVertically>;
