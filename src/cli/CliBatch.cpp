/*
 * Runs one command, or a recipe of several steps, over many image files in parallel. CliBatch and
 * CliBatchRecipe both reduce their input to a CBatchWork, which RunBatch carries out over a plan
 * fixed before any thread starts. Workers take files from that plan through a shared index, pass
 * each to RunFile, and send the outcome to one shared report. Memory is reserved from a common
 * share before a file's steps run, so large images wait for one another. A process-wide interrupt
 * count, valid only while a CInterruptScope lives, tells workers and running files when to stop.
 */
#include "cli/CliBatch.h"

#include "platform/MemoryShare.h"
#include "cli/BatchPlan.h"
#include "cli/BatchReport.h"
#include "cli/CliCommands.h"
#include "cli/CliMessage.h"
#include "cli/CliPicture.h"
#include "cli/CliRecipe.h"
#include "command/CommandOptions.h"
#include "platform/Random.h"
#include "cli/TerminalProgress.h"
#include "dib/CorvalaDoc.h"
#include "io/ImageEncode.h"
#include "platform/MemoryBudget.h"
#include "platform/MessageBox.h"
#include "platform/Parallel.h"
#include "command/CommandMemory.h"
#include "command/ProcessingFrame.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

namespace {
// Global because a signal handler receives no context of its own. Workers and progress objects
// poll it; nothing is woken by it directly.
std::atomic<int> g_nInterrupts{0};
// A counter built on a lock could deadlock if the signal arrived while the interrupted thread held
// that lock.
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free counter");

void OnInterrupt(int) { g_nInterrupts.fetch_add(1); }

// SIGINT and SIGTERM count interrupts while the batch runs: the first stops new files from starting,
// the second cancels the running ones.
class CInterruptScope {
public:
    CInterruptScope()
    {
        // Cleared before the handlers go in, so that a count left by an earlier batch does not
        // stop this one at once.
        g_nInterrupts.store(0);
        // Zeroed flags leave the handler installed after the first signal, which the second one
        // relies on.
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_previousInt);
        sigaction(SIGTERM, &action, &m_previousTerm);
    }
    ~CInterruptScope()
    {
        sigaction(SIGINT, &m_previousInt, nullptr);
        sigaction(SIGTERM, &m_previousTerm, nullptr);
    }
    CInterruptScope(const CInterruptScope&) = delete;
    CInterruptScope& operator=(const CInterruptScope&) = delete;

private:
    struct sigaction m_previousInt {};
    struct sigaction m_previousTerm {};
};

// Reports a cancel from the second interrupt on; after just one, the file in progress is left to
// finish.
class CBatchFileProgress : public CNullProgress {
public:
    bool IsCancelRequested() const override { return g_nInterrupts.load() >= 2; }
};

std::string OrDefault(const std::string& strText, const char* pszDefault) { return strText.empty() ? pszDefault : strText; }

// What a file's command and the encoding of its result need beside the open image; the whole
// budget (so that the file runs alone) when the estimate overflows.
std::uint64_t FileMemoryBytes(const CCommandInfo& command, const CCommandParams& params, int w, int h)
{
    const auto bytes = CommandMemoryBytes(command, w, h, params);
    // Widened before multiplying, since the product can exceed an int. 4000 x 3000 pixels add
    // 120,000,000 bytes.
    const std::uint64_t encoding = std::uint64_t(w) * std::uint64_t(h) * 10;
    // Comparing against the maximum less the encoding keeps the check itself from wrapping, as
    // adding first could.
    return bytes && *bytes <= UINT64_MAX - encoding ? *bytes + encoding : MemoryBudgetBytes();
}

// Gives reserved bytes back on every way out of RunFile. Create it only after Acquire has
// succeeded, with the same count, or the share's books go wrong.
class CMemoryHold {
public:
    CMemoryHold(CMemoryShare& share, std::uint64_t nBytes) : m_share(share), m_nBytes(nBytes) {}
    ~CMemoryHold() { m_share.Release(m_nBytes); }
    CMemoryHold(const CMemoryHold&) = delete;
    CMemoryHold& operator=(const CMemoryHold&) = delete;

private:
    CMemoryShare& m_share;
    std::uint64_t m_nBytes;
};

// The most any step needs, each estimated on the input's size.
std::uint64_t StepsMemoryBytes(const std::vector<CResolvedStep>& steps, int w, int h)
{
    // The maximum, not the sum: steps needing 300 MB and 500 MB reserve 500 MB. No steps reserve
    // nothing.
    std::uint64_t nMost = 0;
    for (const CResolvedStep& step : steps)
        nMost = std::max(nMost, FileMemoryBytes(*step.pCommand, step.params, w, h));
    // Capped so that a request never exceeds the total RunBatch gives the share.
    return std::min(nMost, MemoryBudgetBytes());
}

// One file through the steps (a command is one step); Done, or Failed with the reason in strReason.
EBatchOutcome RunFile(const std::vector<CResolvedStep>& steps, const CBatchItem& item, EImageFormat eFormat,
                      const CEncodeOptions& encode, CMemoryShare& memory, std::string& strReason)
{
    // Messages shown while a file runs are its failure's reason, not lines on stderr amid the others.
    const CMessageCapture capture;
    CCorvalaDoc doc;
    if (!doc.OnOpenDocument(item.strInput) || !doc.GetImageHandle()) {
        strReason = OrDefault(capture.Text(" "), "Cannot open the file.");
        return EBatchOutcome::Failed;
    }
    int nWidth = 0, nHeight = 0;
    GetImageSize(doc, nWidth, nHeight);
    // A result its format cannot hold is refused before the work.
    const int nLastExtra = steps.empty() ? 0 : std::max(0, steps.back().pCommand->nExtraHeight);
    // The height includes the rows the last step adds: 1000 rows with an extra height of 50 are
    // checked as 1050. A negative extra counts as 0.
    if (const auto refusal = CheckEncodable(eFormat, nWidth, nHeight + nLastExtra)) {
        strReason = *refusal;
        return EBatchOutcome::Failed;
    }
    const std::uint64_t nNeed = StepsMemoryBytes(steps, nWidth, nHeight);
    // The wait ends early on the second interrupt, so a file queued for memory can be cancelled
    // too.
    if (!memory.Acquire(nNeed, [] { return g_nInterrupts.load() >= 2; })) {
        strReason = "Cancelled.";
        return EBatchOutcome::Failed;
    }
    // Declared before the result, so the raster is destroyed first and its bytes are released
    // afterwards. The hold also spans the save, whose encoding the estimate includes.
    const CMemoryHold hold(memory, nNeed);
    CBatchFileProgress progress;
    CRaster result;
    int nShownRows = 0;
    const CFrameOutcome outcome = RunRecipe(steps, doc, progress, result, nShownRows);
    if (outcome.eResult == EFrameResult::Interrupted) {
        strReason = "Cancelled.";
        return EBatchOutcome::Failed;
    }
    if (outcome.eResult != EFrameResult::Done) {
        // Of several steps, the outcome's message names the one that refused.
        const std::string strMessages = capture.Text(" ");
        // With one step, captured messages win and the outcome's text is used only if there are
        // none. With several, the outcome's text wins unless it is empty.
        const bool bOwnMessage = strMessages.empty() || (steps.size() > 1 && !outcome.strMessage.empty());
        strReason = OrDefault(bOwnMessage ? outcome.strMessage : strMessages, "The command refused the image.");
        return EBatchOutcome::Failed;
    }
    if (!SaveRasterImage(result, item.strOutput, eFormat, strReason, nShownRows, encode))
        return EBatchOutcome::Failed;
    return EBatchOutcome::Done;
}

bool MakeOutputFolder(const std::string& strFolder)
{
    std::error_code error;
    std::filesystem::create_directories(strFolder, error);
    // Success is judged by the folder being there, because create_directories returns false for
    // one that already exists.
    if (std::filesystem::is_directory(strFolder, error))
        return true;
    PrintCliMessage("cannot create the output folder " + strFolder + (error ? ": " + error.message() : ""));
    return false;
}

// The batch's work: the steps every file runs, and which of them take the file's seed, nFirstSeed
// plus its position.
struct CBatchWork {
    std::vector<CResolvedStep> steps;
    // Parallel to steps: one entry per step, read by the same index.
    std::vector<bool> seededByPosition;
    std::uint32_t nFirstSeed = 0;
    std::string strMiddleName; // of the results' names
};

int RunBatch(const CBatchWork& work, const CBatchOptions& options)
{
    CBatchPlanRequest planRequest{options.inputs,
                                  options.strOutputDir,
                                  work.strMiddleName,
                                  ImageFormatExtension(options.eFormat),
                                  options.bRecursive,
                                  options.bOverwrite};
    const std::vector<CBatchItem> items = PlanBatch(planRequest);
    if (items.empty()) {
        PrintCliMessage("no image files in the inputs given.");
        return kExitBadInput;
    }
    if (!MakeOutputFolder(options.strOutputDir))
        return kExitRefused;

    // Lives until RunBatch returns, after the workers are joined, so the previous handlers come
    // back only when no file is running.
    const CInterruptScope interrupts;
    CBatchReport report(items.size(), StderrIsTerminal(), stdout, stderr,
                        {CliVerbosity() == ECliVerbosity::Quiet, options.bJson});
    CMemoryShare memory(MemoryBudgetBytes());
    std::atomic<std::size_t> next{0};
    const bool bVerbose = CliVerbosity() == ECliVerbosity::Verbose; // read once, not in the workers
    auto worker = [&] {
        const CThreadCountScope threads(options.nThreads > 0 ? options.nThreads : 1);
        for (;;) {
            // Tested before an index is taken, so no file is claimed and then dropped without a
            // report.
            if (g_nInterrupts.load() > 0)
                return;
            // Each index goes to exactly one worker, whichever asks first.
            const std::size_t index = next.fetch_add(1);
            if (index >= items.size())
                return;
            const CBatchItem& item = items[index];
            if (item.eStep != EBatchStep::Run) {
                report.Finished(item.strInput, item.strOutput,
                                item.eStep == EBatchStep::Skip ? EBatchOutcome::Skipped : EBatchOutcome::Failed,
                                item.strReason);
                continue;
            }
            report.Started(item.strInput);
            // Copied per file because the seeds differ while the work is shared by all workers.
            // With a first seed of 100, the file at index 3 gets 103, whatever order files finish
            // in; skipped files still use up a position.
            std::vector<CResolvedStep> fileSteps = work.steps;
            for (std::size_t i = 0; i < fileSteps.size(); ++i)
                if (work.seededByPosition[i])
                    fileSteps[i].params.nRandomSeed = work.nFirstSeed + std::uint32_t(index);
            std::string strReason;
            // The time measured includes any wait for memory.
            const auto start = std::chrono::steady_clock::now();
            const EBatchOutcome eOutcome = RunFile(fileSteps, item, options.eFormat, options.encode, memory, strReason);
            if (bVerbose) {
                char seconds[32];
                std::snprintf(seconds, sizeof seconds, "%.3f s",
                              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                report.Note(item.strInput + " took " + seconds);
            }
            report.Finished(item.strInput, item.strOutput, eOutcome, strReason);
        }
    };
    // Eight jobs for three files become three. The plan is not empty here, so the upper bound is
    // at least 1, as clamp requires.
    const int nJobs = std::clamp(options.nJobs > 0 ? options.nJobs : HardwareThreadCount(), 1, int(items.size()));
    std::vector<std::thread> workers;
    try {
        for (int i = 1; i < nJobs; ++i)
            workers.emplace_back(worker);
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the ones there are share the files.
    }
    // The calling thread is a worker as well, hence the loop from 1; the batch advances even if no
    // thread could be started.
    worker();
    // The workers use this function's locals by reference, so all must end before it returns.
    for (std::thread& t : workers)
        t.join();

    // Read once, so that the summary and the exit code agree if a signal lands between them. An
    // interrupt outranks failed files in the exit code.
    const bool bInterrupted = g_nInterrupts.load() > 0;
    report.Summary(bInterrupted);
    if (bInterrupted)
        return kExitCancelled;
    return report.Failed() > 0 ? kExitSomeFailed : kExitOk;
}
} // namespace

// The command becomes a single step whose seed always follows the file's position, starting from
// the one in params.
int CliBatch(const CCommandInfo& command, const CCommandParams& params, const CBatchOptions& options)
{
    return RunBatch({{{&command, params}}, {true}, params.nRandomSeed, command.pszCliName ? command.pszCliName : ""},
                    options);
}

int CliBatchRecipe(const CBatchOptions& options)
{
    CRecipe recipe;
    CBatchWork work;
    if (!LoadCliRecipe(options.strRecipe, recipe, work.steps))
        return kExitUsage;
    work.nFirstSeed = options.strRandomSeed.empty() ? ClockSeed() : std::uint32_t(std::stoul(options.strRandomSeed));
    bool bDrawn = false;
    for (std::size_t i = 0; i < work.steps.size(); ++i) {
        const bool bReads = CommandReadsOption(*work.steps[i].pCommand, kRandomSeedOption);
        // A step whose recipe gives a seed keeps it for every file; the others that read one take
        // the file's.
        work.seededByPosition.push_back(bReads && !StepGivesRandomSeed(recipe.steps[i]));
        // Stays false when no step would use the clock's seed, so a seed without effect is not
        // reported.
        bDrawn = bDrawn || (work.seededByPosition.back() && options.strRandomSeed.empty());
    }
    if (bDrawn)
        ReportDrawnSeed(work.nFirstSeed);
    work.strMiddleName = RecipeStem(options.strRecipe);
    return RunBatch(work, options);
}
