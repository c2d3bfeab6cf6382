#include "filters/FilterCommands.h"

// Placeholder until the subsystem lands.
CCommandStatus RunColourToGrey(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
CCommandStatus RunInvertColours(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
CCommandStatus RunMedianFilter(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
CCommandStatus RunNeAveraging(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
CCommandStatus RunLowPass(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
CCommandStatus RunHighPass(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
CCommandStatus RunErosion(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
CCommandStatus RunDilation(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
CCommandStatus RunZoom(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
CCommandStatus RunFlipHorizontally(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
CCommandStatus RunFlipVertically(const CRaster&, const CCommandParams&, CRaster&, CProgress&) { return CCommandStatus::Refused("Not available yet."); }
