/*
 * Maps the watershed, region-grow and split-merge ids to functions that also fill a label plane;
 * other ids give nullptr.
 */
#include "command/LabelledCommands.h"

#include "res/Resource.h"
#include "segmentation/SegmentationCommands.h"

LabelledCommandFn LabelledFormOf(const CCommandInfo& command)
{
    switch (command.nId) {
    case ID_WATERSHED:
        return RunWatershedLabelled;
    case ID_REGION_GROW:
        return RunRegionGrowLabelled;
    case ID_SPLIT_MERGE:
        return RunSplitMergeLabelled;
    default:
        return nullptr;
    }
}
