#include "edge/EdgeCommands.h"

// Placeholder until the subsystem lands.
CCommandStatus RunEdgeDetect(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
CCommandStatus RunRobertOperator(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
CCommandStatus RunConvolution(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
