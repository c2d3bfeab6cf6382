#include "genetic/GeneticCommand.h"

#include "genetic/GeneticLimits.h"
#include "platform/Parallel.h"

#include <algorithm>

CGeneticRun GeneticRunFrom(const CGeneticSettings& settings, int nFormula)
{
    CGeneticRun run;
    run.nGenerationSize = settings.m_nGenerationSize;
    run.nGenerations = settings.m_nGenerations;
    run.dCrossover = settings.m_nCrossoverProb / 100.0;
    run.dMutation = settings.m_nMutationProb / 100.0;
    run.nThreshold = settings.m_nThreshold;
    run.nFormula = nFormula;
    return run;
}

std::optional<Chromosome> GeneticOptimise(const CRaster& source, const CViewSettings& settings,
                                          const CGeneticRun& run, CDrawSource& draws, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    CPopulation current = MakePopulation(run.nGenerationSize, w, h);
    const std::vector<int> thresholds = DrawInitialThresholds(run.nGenerationSize, run.nThreshold, draws);
    if (progress.IsCancelRequested())
        return std::nullopt;
    BuildInitialPopulation(source, settings.m_fMask, run.nFormula, thresholds, current);
    if (progress.IsCancelRequested())
        return std::nullopt;
    progress.SetStatusPaneText("Intial Population Generation going on..");
    EvaluatePopulation(current);

    for (int g = 2; g <= run.nGenerations; ++g) {
        if (progress.IsCancelRequested())
            return std::nullopt;
        progress.ShowProgressPercent(float(g) * 100.0f / float(run.nGenerations));
        progress.StepProgress();
        if (!GenerationStep(current, run.dCrossover, run.dMutation, draws, progress))
            return std::nullopt;
    }
    if (progress.IsCancelRequested())
        return std::nullopt;
    return std::move(current[FittestIndex(current)]);
}

void DrawEdgeMap(const CGrid& grid, CRaster& result)
{
    const int w = std::min(grid.Width(), result.Width()), h = std::min(grid.Height(), result.Height());
    // Tiles of columns keep both the column-major grid and the row-major raster in cache.
    // Tiles write separate pixels, so they run across threads.
    constexpr int kTile = 64;
    ParallelForChunks(0, w - 1, kTile, [&](int x0, int x1) {
        for (int y = 0; y <= h - 2; ++y) {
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
    const std::optional<Chromosome> fittest = GeneticOptimise(
        source, params.settings, GeneticRunFrom(params.genetic, params.settings.m_nFormula), draws, progress);
    if (!fittest)
        return CCommandStatus::Cancelled();
    DrawEdgeMap(fittest->grid, result);
    return CCommandStatus::Ok();
}
