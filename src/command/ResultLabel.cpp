#include "command/ResultLabel.h"

#include "edge/MaskOperators.h"
#include "res/Menus.h"
#include "res/Resource.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {
std::string CommandName(int nId)
{
    switch (nId) {
    case ID_GENETIC: return "Genetic Optimisation";
    case ID_FLIP_HORIZONTALLY: return "Flip Horizontally";
    case ID_FLIP_VERTICALLY: return "Flip Vertically";
    default: return PlainMenuTextOf(nId);
    }
}

std::string MaskName(const float (&fMask)[9])
{
    for (const CMaskOperator& op : kMaskOperators)
        if (std::equal(std::begin(fMask), std::end(fMask), std::begin(op.fMask))) {
            std::string name = op.pszName;
            for (std::string_view suffix : {" Edge Operator", " Operator"})
                if (name.ends_with(suffix)) {
                    name.resize(name.size() - suffix.size());
                    break;
                }
            return name;
        }
    return "Own Mask";
}

std::string EdgeSettings(const CViewSettings& settings)
{
    static const char* const kFormulas[] = {"Difference-AND", "Difference-OR", "Summation"};
    std::string s = MaskName(settings.m_fMask);
    if (settings.m_nFormula >= 0 && settings.m_nFormula < 3)
        s += std::string(", ") + kFormulas[settings.m_nFormula];
    s += settings.m_bColourOutput ? ", Colour" : ", Monochrome";
    if (settings.m_bInverse)
        s += ", Inverse";
    return s;
}

std::string ResolutionName(int nTileSize)
{
    switch (nTileSize) {
    case 15: return "Low";
    case 4: return "Medium";
    case 1: return "High";
    default: return std::to_string(nTileSize) + " pixel tiles";
    }
}
} // namespace

std::string ResultLabel(int nCommandId, const CCommandParams& params)
{
    std::string label = CommandName(nCommandId);
    switch (nCommandId) {
    case ID_EDGE_DETECT:
        return label + ": " + EdgeSettings(params.settings);
    case ID_PROTOTYPING:
        return label + ": " + ResolutionName(params.settings.m_nResolution) + " resolution";
    case ID_GENETIC: {
        const CGeneticSettings& g = params.genetic;
        return label + ": " + MaskName(params.settings.m_fMask) + ", population " + std::to_string(g.m_nGenerationSize) +
               ", " + std::to_string(g.m_nGenerations) + " generations, crossover " +
               std::to_string(g.m_nCrossoverProb) + " %, mutation " + std::to_string(g.m_nMutationProb) +
               " %, threshold " + std::to_string(g.m_nThreshold);
    }
    case ID_REGION_GROW:
        return label + ": seed " + std::to_string(params.nSeedX) + "," + std::to_string(params.nSeedY);
    default:
        return label;
    }
}
