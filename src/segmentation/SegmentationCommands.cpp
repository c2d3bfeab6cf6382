#include "segmentation/SegmentationCommands.h"

// Placeholder until the subsystem lands.
CCommandStatus RunWatershed(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
CCommandStatus RunRegionGrow(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
CCommandStatus RunSplitMerge(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
