/*
 * Holds the constant rows that tie a command id to its CLI name, run function, memory estimate,
 * options and frame settings, and finds a row by id or by name. Callers get a span over the array
 * or a pointer into it; the array is static and constant, so both stay valid for the whole run and
 * must not be freed. The processing frame later reads the border, extra rows, progress and result
 * columns of the row it is handed. Neighbouring integer columns would swap without a compile
 * error, so check a new row against the column heading.
 */
#include "command/CommandTable.h"

#include "command/CommandMemory.h"

#include "edge/EdgeCommands.h"
#include "filters/FilterCommands.h"
#include "genetic/GeneticCommand.h"
#include "prototyping/PrototypingCommand.h"
#include "res/Resource.h"
#include "segmentation/SegmentationCommands.h"

#include <algorithm>
#include <array>

namespace {
using enum EProgressControl;
using enum EResultStart;
// Border colours for the table. The frame draws them over the finished picture with the image's
// own height, so a row with extra result rows has its border around the image part alone: with 100
// extra rows a 256-row image gives a 356-row raster, framed at 256.
constexpr COLORREF kBlack = RGB(0, 0, 0);
// COLORREF keeps red in its low byte, so this value is 0x000000FF.
constexpr COLORREF kRed = RGB(255, 0, 0);

// The rows hold spans over these arrays, not copies, so the arrays must have static storage, and
// their order is the order help lists the options in. The elements point to shared descriptors:
// the mask and formula options here are the same objects the genetic command lists.
constexpr const COptionDescriptor* kEdgeDetectOptions[] = {&kMaskOption, &kFormulaOption, &kOutputTypeOption,
                                                           &kInverseOption};
// The random seed descriptor is shared with the genetic command, so an edit to it affects both.
constexpr const COptionDescriptor* kPrototypingOptions[] = {&kResolutionOption, &kRandomSeedOption};
constexpr const COptionDescriptor* kGeneticOptions[] = {&kMaskOption,        &kFormulaOption,   &kPopulationOption,
                                                        &kGenerationsOption, &kCrossoverOption, &kMutationOption,
                                                        &kThresholdOption,   &kRandomSeedOption};
// An array even for one option, because the column is a span. Rows without options use {}, an
// empty span, so a loop over the options needs no null check.
constexpr const COptionDescriptor* kRegionGrowOptions[] = {&kSeedOption};

// Menu order; the CLI lists them in this order too.
// A table to read across: its columns are kept aligned by hand.
// clang-format off
constexpr std::array kCommands = {
    //           id                    CLI name           progress control  border  rows  m_nExtraHeight    hist  function              working memory              options              result
    CCommandInfo{ID_EDGE_DETECT,       "edge-detect",     Stepped,          kRed,   0,    0,                0,    RunEdgeDetect,        EdgeDetectWorkingBytes,     kEdgeDetectOptions,  Zeroed},
    CCommandInfo{ID_PROTOTYPING,       "prototyping",     None,             kBlack, 100,  50,               0,    RunPrototyping,       PrototypingRunWorkingBytes, kPrototypingOptions, Zeroed},
    CCommandInfo{ID_HISTOGRAM_RED,     nullptr,           None,             kBlack, 0,    0,                'r',  nullptr,              nullptr,                    {},                  Zeroed},
    CCommandInfo{ID_HISTOGRAM_GREEN,   nullptr,           None,             kBlack, 0,    0,                'g',  nullptr,              nullptr,                    {},                  Zeroed},
    CCommandInfo{ID_HISTOGRAM_BLUE,    nullptr,           None,             kBlack, 0,    kKeepExtraHeight, 'b',  nullptr,              nullptr,                    {},                  Zeroed},
    CCommandInfo{ID_HISTOGRAM_RGB,     nullptr,           None,             kBlack, 0,    0,                's',  nullptr,              nullptr,                    {},                  Zeroed},
    CCommandInfo{ID_COLOUR_TO_GREY,    "colour-to-grey",  None,             kBlack, 0,    0,                0,    RunColourToGrey,      nullptr,                    {},                  Written},
    CCommandInfo{ID_ROBERT_OPERATOR,   "roberts",         Stepped,          kBlack, 0,    0,                0,    RunRobertOperator,    nullptr,                    {},                  Zeroed},
    CCommandInfo{ID_CONVOLUTION,       "convolution",     Stepped,          kBlack, 0,    0,                0,    RunConvolution,       nullptr,                    {},                  Zeroed},
    CCommandInfo{ID_MEDIAN_FILTER,     "median",          Stepped,          kBlack, 0,    0,                0,    RunMedianFilter,      nullptr,                    {},                  Written},
    CCommandInfo{ID_NE_AVERAGING,      "average",         Stepped,          kBlack, 0,    0,                0,    RunNeAveraging,       nullptr,                    {},                  Written},
    CCommandInfo{ID_LOW_PASS,          "low-pass",        Stepped,          kBlack, 0,    0,                0,    RunLowPass,           nullptr,                    {},                  Written},
    CCommandInfo{ID_HIGH_PASS,         "high-pass",       Stepped,          kBlack, 0,    0,                0,    RunHighPass,          nullptr,                    {},                  Written},
    CCommandInfo{ID_INVERT_COLOURS,    "invert",          Stepped,          kBlack, 0,    0,                0,    RunInvertColours,     nullptr,                    {},                  Written},
    CCommandInfo{ID_EROSION,           "erosion",         Stepped,          kBlack, 0,    0,                0,    RunErosion,           nullptr,                    {},                  Written},
    CCommandInfo{ID_DILATION,          "dilation",        Stepped,          kBlack, 0,    0,                0,    RunDilation,          nullptr,                    {},                  Written},
    CCommandInfo{ID_ZOOM,              "zoom",            Stepped,          kBlack, 0,    0,                0,    RunZoom,              nullptr,                    {},                  Written},
    CCommandInfo{ID_EDGE_LINKING,      "edge-linking",    NeverAdvanced,    kBlack, 0,    0,                0,    RunEdgeLinking,       EdgeLinkingWorkingBytes,    {},                  Zeroed},
    CCommandInfo{ID_FLIP_HORIZONTALLY, "flip-horizontal", None,             kBlack, 0,    0,                0,    RunFlipHorizontally,  nullptr,                    {},                  Written},
    CCommandInfo{ID_FLIP_VERTICALLY,   "flip-vertical",   Stepped,          kBlack, 0,    0,                0,    RunFlipVertically,    nullptr,                    {},                  Written},
    CCommandInfo{ID_GENETIC,           "genetic",         Stepped,          kBlack, 0,    kKeepExtraHeight, 0,    RunGenetic,           GeneticWorkingBytes,        kGeneticOptions,     Zeroed},
    CCommandInfo{ID_WATERSHED,         "watershed",       None,             kBlack, 0,    0,                0,    RunWatershed,         WatershedRunWorkingBytes,   {},                  Zeroed},
    CCommandInfo{ID_REGION_GROW,       "region-grow",     None,             kBlack, 0,    0,                0,    RunRegionGrow,        RegionGrowRunWorkingBytes,  kRegionGrowOptions,  Zeroed},
    CCommandInfo{ID_SPLIT_MERGE,       "split-merge",     NeverAdvanced,    kBlack, 0,    0,                0,    RunSplitMerge,        SplitMergeRunWorkingBytes,  {},                  Zeroed},
};
// clang-format on
} // namespace

// The span includes the histogram rows, whose CLI name and run function are nullptr; a loop that
// prints names or starts commands has to test for that.
std::span<const CCommandInfo> CommandTable() { return kCommands; }

// Returns nullptr for an unknown id. The histogram rows are found too, so test pfnRun before
// running the row: PrepareImageCommand asserts it.
const CCommandInfo* FindCommand(int nId)
{
    // A linear scan that stops at the first match, so if two rows shared an id the later one could
    // never be reached.
    const auto it = std::find_if(kCommands.begin(), kCommands.end(), [&](const auto& row) { return row.nId == nId; });
    // The end iterator must not be dereferenced, hence the test. &*it gives the address of the row
    // in the table, not of a copy.
    return it == kCommands.end() ? nullptr : &*it;
}

// The match is exact and case-sensitive: "median" finds its row, while "Median" or "med" gives
// nullptr.
const CCommandInfo* FindCommandByCliName(std::string_view name)
{
    // The null test has to come first: comparing a string_view with a null char pointer would read
    // through it. It also keeps the histogram rows out of reach by name.
    const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                                 [&](const auto& row) { return row.pszCliName && name == row.pszCliName; });
    return it == kCommands.end() ? nullptr : &*it;
}
