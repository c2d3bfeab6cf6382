#include "edge/EdgeCommands.h"

// Placeholder until edge linking lands.
CCommandStatus RunEdgeLinking(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
