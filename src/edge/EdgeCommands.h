#pragma once
// Command entry points of this subsystem, as the command table calls them.
#include "command/AlgorithmCommand.h"
#include "edge/Convolution.h"
#include "edge/EdgeDetect.h"
#include "edge/Roberts.h"

inline constexpr CommandFn RunEdgeDetect = RunAlgorithm<EdgeDetect>;
inline constexpr CommandFn RunRobertOperator = RunAlgorithm<RobertOperator>;
inline constexpr CommandFn RunConvolution = RunAlgorithm<Convolution>;
// Refuses what does not fit in memory (EdgeLinking.cpp).
CCommandStatus RunEdgeLinking(const CRaster& source, const CCommandParams& params, CRaster& result,
                              CProgress& progress);
