#include "genetic/GeneticCommand.h"

// Placeholder until the subsystem lands.
CCommandStatus RunGenetic(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
