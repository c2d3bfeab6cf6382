/*
 * Builds the one-line texts that name a command together with the settings it ran with.
 * ResultLabel and RunLabel both go through Label, which starts from CommandTitle and adds the
 * settings that matter for that command; bWhole is the only difference between the two. Sweep.cpp
 * splits these texts again at ": " and ", ", so a change to either separator also changes the
 * short labels made there.
 */
#include "command/ResultLabel.h"

#include "edge/MaskOperators.h"
#include "res/Menus.h"
#include "res/Resource.h"

#include <algorithm>
#include <iterator>
#include <string_view>

std::string CommandTitle(int nId)
{
    switch (nId) {
    case ID_GENETIC:
        return "Genetic Optimisation";
    case ID_FLIP_HORIZONTALLY:
        return "Flip Horizontally";
    case ID_FLIP_VERTICALLY:
        return "Flip Vertically";
    default:
        return PlainMenuTextOf(nId);
    }
}

namespace {
std::string MaskName(const float (&fMask)[9])
{
    // The nine floats are compared exactly, so a mask that differs in the last bit is already an
    // own mask. The first equal entry of the table gives the name.
    for (const CMaskOperator& op : kMaskOperators)
        if (std::equal(std::begin(fMask), std::end(fMask), std::begin(op.fMask))) {
            std::string name = op.pszName;
            // The longer suffix has to come first: " Operator" also ends "X Edge Operator" and
            // would leave "X Edge".
            for (std::string_view suffix : {" Edge Operator", " Operator"})
                if (name.ends_with(suffix)) {
                    name.resize(name.size() - suffix.size());
                    break;
                }
            return name;
        }
    return "Own Mask";
}

// ", Summation", or nothing for a formula the window does not have.
std::string FormulaName(int nFormula)
{
    static const char* const kFormulas[] = {"Difference-AND", "Difference-OR", "Summation"};
    return nFormula >= 0 && nFormula < 3 ? std::string(", ") + kFormulas[nFormula] : std::string();
}

std::string EdgeSettings(const CViewSettings& settings)
{
    std::string s = MaskName(settings.m_fMask) + FormulaName(settings.m_nFormula);
    s += settings.m_bColourOutput ? ", Colour" : ", Monochrome";
    if (settings.m_bInverse)
        s += ", Inverse";
    return s;
}

std::string ResolutionName(int nTileSize)
{
    switch (nTileSize) {
    case 15:
        return "Low";
    case 4:
        return "Medium";
    case 1:
        return "High";
    default:
        return std::to_string(nTileSize) + " pixel tiles";
    }
}

// The window's label, or with bWhole what it leaves out as well.
std::string Label(int nCommandId, const CCommandParams& params, bool bWhole)
{
    std::string label = CommandTitle(nCommandId);
    // Stays empty for the window's label, so the cases below append it without asking again.
    const std::string seed = bWhole ? ", seed " + std::to_string(params.nRandomSeed) : std::string();
    switch (nCommandId) {
    case ID_EDGE_DETECT:
        return label + ": " + EdgeSettings(params.settings);
    case ID_PROTOTYPING:
        return label + ": " + ResolutionName(params.settings.m_nResolution) + " resolution" + seed;
    case ID_GENETIC: {
        const CGeneticSettings& g = params.genetic;
        return label + ": " + MaskName(params.settings.m_fMask) +
               (bWhole ? FormulaName(params.settings.m_nFormula) : std::string()) + ", population " +
               std::to_string(g.m_nGenerationSize) + ", " + std::to_string(g.m_nGenerations) +
               " generations, crossover " + std::to_string(g.m_nCrossoverProb) + " %, mutation " +
               std::to_string(g.m_nMutationProb) + " %, threshold " + std::to_string(g.m_nThreshold) + seed;
    }
    // This seed is a point of the picture, not the random seed, so both labels read the same here.
    case ID_REGION_GROW:
        return label + ": seed " + std::to_string(params.nSeedX) + "," + std::to_string(params.nSeedY);
    default:
        return label;
    }
}
} // namespace

std::string ResultLabel(int nCommandId, const CCommandParams& params) { return Label(nCommandId, params, false); }

std::string RunLabel(int nCommandId, const CCommandParams& params) { return Label(nCommandId, params, true); }
