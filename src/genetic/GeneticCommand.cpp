/*
 * Carries out the genetic edge command from settings to picture. RunGenetic checks the settings,
 * seeds the random draws and passes a run description to GeneticOptimise, which builds and
 * evaluates a population, steps it through the generations and hands back its fittest member. That
 * member's grid is then drawn into the result, so a refused or cancelled run leaves the result
 * unwritten. One flag in the run chooses between the plain and the fast routines at each stage.
 */
#include "genetic/GeneticCommand.h"

#include "genetic/GeneticLimits.h"
#include "genetic/GeneticPlain.h"
#include "platform/Parallel.h"
#include "platform/PlainCode.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

CGeneticRun GeneticRunFrom(const CGeneticSettings& settings, int nFormula)
{
    // bPlain keeps its default here; RunGenetic sets it afterwards.
    CGeneticRun run;
    run.nGenerationSize = settings.m_nGenerationSize;
    run.nGenerations = settings.m_nGenerations;
    // Percentages become fractions; the divisor is 100.0 so that 85 gives 0.85 and not an integer
    // quotient of 0.
    run.dCrossover = settings.m_nCrossoverProb / 100.0;
    run.dMutation = settings.m_nMutationProb / 100.0;
    run.nThreshold = settings.m_nThreshold;
    run.nFormula = nFormula;
    return run;
}

std::optional<Chromosome> GeneticOptimise(const CRaster& source, const CViewSettings& settings, const CGeneticRun& run,
                                          CDrawSource& draws, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    CPopulation current = MakeUnwrittenPopulation(run.nGenerationSize, w, h);
    // Drawn ahead of the plain/fast choice, so both builds start from the same thresholds and the
    // same position in the draw sequence.
    const std::vector<int> thresholds = DrawInitialThresholds(run.nGenerationSize, run.nThreshold, draws);
    if (progress.IsCancelRequested())
        return std::nullopt;
    if (run.bPlain)
        BuildInitialPopulationPlain(source, settings.m_fMask, run.nFormula, thresholds, current);
    else
        BuildInitialPopulation(source, settings.m_fMask, run.nFormula, thresholds, current);
    if (progress.IsCancelRequested())
        return std::nullopt;
    progress.SetStatusPaneText("Intial Population Generation going on..");
    if (run.bPlain)
        EvaluatePopulationPlain(current);
    else
        EvaluatePopulation(current);

    // The initial population counts as generation 1, so nGenerations - 1 steps run, and none when
    // it is 1. With 50 generations the first report is 4 percent, and 100 is shown before the last
    // step runs.
    for (int g = 2; g <= run.nGenerations; ++g) {
        if (progress.IsCancelRequested())
            return std::nullopt;
        progress.ShowProgressPercent(float(g) * 100.0f / float(run.nGenerations));
        progress.StepProgress();
        const bool bDone = run.bPlain ? GenerationStepPlain(current, run.dCrossover, run.dMutation, draws, progress)
                                      : GenerationStep(current, run.dCrossover, run.dMutation, draws, progress);
        if (!bDone)
            return std::nullopt;
    }
    if (progress.IsCancelRequested())
        return std::nullopt;
    return std::move(current[FittestIndex(current)]);
}

static_assert(std::endian::native == std::endian::little, "DrawEdgeMap takes row y + r from byte r");

void DrawEdgeMap(const CGrid& grid, CRaster& result)
{
    const int w = std::min(grid.Width(), result.Width()), h = std::min(grid.Height(), result.Height());
    // Tiles of columns keep both the column-major grid and the row-major raster in cache, and write
    // separate pixels, so they run across threads. Eight rows of a column are read at once, so that
    // each row of the tile is one straight loop.
    constexpr int kTile = 64;
    // A chunk must be no wider than kTile, the length of eight. Ending at w - 1 leaves the last
    // column unwritten, as the row bounds do the last row.
    ParallelForChunks(0, w - 1, kTile, [&](int x0, int x1) {
        std::uint64_t eight[kTile];
        const int nColumns = x1 - x0;
        int y = 0;
        // With h = 20, rows 0..18 are drawn: blocks start at 0 and 8, and the loop below takes
        // rows 16..18.
        for (; y + 7 <= h - 2; y += 8) {
            // Copied with memcpy because a column's cells are single bytes and column + y need not
            // be aligned for a 64-bit read.
            for (int i = 0; i < nColumns; ++i)
                std::memcpy(&eight[i], grid.Column(x0 + i) + y, sizeof eight[i]);
            for (int r = 0; r < 8; ++r) {
                COLORREF* out = result.row(y + r).data() + x0;
                for (int i = 0; i < nColumns; ++i)
                    out[i] = (eight[i] >> (8 * r)) & 0xFFu ? RGB(0, 0, 0) : RGB(255, 255, 255);
            }
        }
        for (; y <= h - 2; ++y) {
            COLORREF* out = result.row(y).data();
            for (int x = x0; x < x1; ++x)
                out[x] = grid.Column(x)[y] ? RGB(0, 0, 0) : RGB(255, 255, 255);
        }
    });
}

CCommandStatus RunGenetic(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress)
{
    if (const auto problem = ValidateGeneticSettings(params.genetic, source.Width(), source.Height()))
        return CCommandStatus::Refused(problem->strMessage);
    CRandom random(params.nRandomSeed);
    CRandomDraws draws(random);
    CGeneticRun run = GeneticRunFrom(params.genetic, params.settings.m_nFormula);
    // Read once, so that the search and the drawing use the same version throughout.
    run.bPlain = UsePlainCode();
    const std::optional<Chromosome> fittest = GeneticOptimise(source, params.settings, run, draws, progress);
    if (!fittest)
        return CCommandStatus::Cancelled();
    if (run.bPlain)
        DrawEdgeMapPlain(fittest->grid, result);
    else
        DrawEdgeMap(fittest->grid, result);
    return CCommandStatus::Ok();
}
