#include "prototyping/PrototypingCommand.h"

// Placeholder until the subsystem lands.
CCommandStatus RunPrototyping(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
