/*
 * Turns a command and lists of option values into a grid of checked runs, then computes their
 * pictures on several threads. Text goes through SplitSweepValues into axes, ResolveSweep expands
 * the axes into runs with parsed parameters and labels, and RunSweep executes them. The workers in
 * RunSweep take run numbers from a shared counter, wait for their share of memory, and report
 * through one CSweepState, whose mutex serialises progress, refusals and finished pictures.
 * SweepTileName expects the same request and runs that ResolveSweep produced.
 */
#include "command/Sweep.h"

#include "command/CommandMemory.h"
#include "command/CommandOptions.h"
#include "command/Recipe.h"
#include "command/ResultLabel.h"
#include "platform/EscapedText.h"
#include "platform/MemoryBudget.h"
#include "platform/MemoryShare.h"
#include "platform/Parallel.h"
#include "platform/PlainCode.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {
// nRuns is the count, or with bAtLeast where counting stopped.
std::string TooManyRuns(std::uint64_t nRuns, bool bAtLeast = false)
{
    return "a sweep takes at most " + std::to_string(kMaxSweepRuns) + " runs; this one has " +
           (bAtLeast ? "more than " + std::to_string(kMaxSweepRuns) : std::to_string(nRuns));
}

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one empty part, which
// lets the caller reject them. The parts are views into text and last no longer than it does.
std::vector<std::string_view> SplitOn(std::string_view text, char cSeparator)
{
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(cSeparator, at);
        parts.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos)
            return parts;
        at = end + 1;
    }
}

bool ParseWhole(std::string_view text, std::int64_t& nValue)
{
    // from_chars stops at the first character that does not fit, so the end pointer is compared as
    // well: "8x" parses as 8 but is refused. A leading space or '+', an empty text and a number
    // too large for 64 bits fail too.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), nValue);
    return error == std::errc() && end == text.data() + text.size();
}

// "1..8" into its values; false for what is not a range of whole numbers.
bool ExpandRange(const COptionDescriptor& option, std::string_view text, std::vector<std::string>& values,
                 std::string& strError)
{
    // The caller has already found ".." in text, which both substr calls rely on. A second ".."
    // ends up in the right-hand part and fails there as not a number.
    const std::size_t dots = text.find("..");
    std::int64_t nFirst = 0, nLast = 0;
    if (!ParseWhole(text.substr(0, dots), nFirst) || !ParseWhole(text.substr(dots + 2), nLast)) {
        strError = std::string("--") + option.pszName + " takes whole numbers and ranges A..B, not '" +
                   EscapeControlCharacters(text) + "'";
        return false;
    }
    if (nLast < nFirst) {
        strError = std::string("--") + option.pszName + ": the range " + std::string(text) + " runs backwards";
        return false;
    }
    // Checked before the loop, so that a huge range is refused without building its strings.
    // "1..64" has a difference of 63 and passes; "1..65" has 64 and is reported as 65 runs.
    if (std::uint64_t(nLast - nFirst) >= kMaxSweepRuns) {
        strError = std::string("--") + option.pszName + ": " + TooManyRuns(std::uint64_t(nLast - nFirst) + 1);
        return false;
    }
    for (std::int64_t n = nFirst; n <= nLast; ++n)
        values.push_back(std::to_string(n));
    return true;
}

std::string AxisText(const CRecipeStep& step, const std::string& strOption)
{
    for (const auto& [name, value] : step.options)
        if (name == strOption)
            return value;
    return {};
}

// The parts of a label after the command's title, split at ", ".
std::vector<std::string> LabelParts(const std::string& strLabel)
{
    // "Edge Detect: Sobel, Summation" gives "Sobel" and "Summation". A label without ": ", such as
    // a bare command title, gives no parts.
    const std::size_t colon = strLabel.find(": ");
    std::vector<std::string> parts;
    if (colon == std::string::npos)
        return parts;
    std::string_view rest = std::string_view(strLabel).substr(colon + 2);
    for (std::size_t at = 0;;) {
        const std::size_t end = rest.find(", ", at);
        parts.emplace_back(rest.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos)
            return parts;
        at = end + 2;
    }
}

// Each run's label without the parts every run shares, so that a tile names what differs.
void ShortenLabels(std::vector<CSweepRun>& runs)
{
    // Needs at least one run because of front(); ResolveSweep guarantees it, as a request without
    // axes still makes one run.
    std::vector<std::vector<std::string>> parts;
    for (const CSweepRun& run : runs)
        parts.push_back(LabelParts(run.strLabel));
    const std::size_t nParts = parts.front().size();
    // Parts can only be compared position by position when the labels have equally many of them.
    // Otherwise no position counts as shared.
    const bool bAligned = std::all_of(parts.begin(), parts.end(), [&](const auto& p) { return p.size() == nParts; });
    std::vector<bool> varies(nParts, !bAligned);
    if (bAligned)
        for (std::size_t i = 0; i < nParts; ++i)
            varies[i] = std::any_of(parts.begin(), parts.end(), [&](const auto& p) { return p[i] != parts[0][i]; });
    // With a single run, or runs whose labels are all alike, nothing varies; the full parts are
    // then kept rather than an empty text.
    const bool bAny = std::find(varies.begin(), varies.end(), true) != varies.end();
    for (std::size_t r = 0; r < runs.size(); ++r) {
        std::string text;
        for (std::size_t i = 0; i < parts[r].size(); ++i)
            if (!bAny || (i < varies.size() && varies[i]))
                text += (text.empty() ? "" : ", ") + parts[r][i];
        // A command whose label is only its title has no parts to show, so the tile gets the
        // title.
        runs[r].strShort = text.empty() ? CommandTitle(runs[r].pCommand->nId) : text;
    }
}

// A run's progress: its own share of the sweep's bar; cancel requests go to the sweep's progress.
class CSweepState;
// Stands between one run and the sweep's progress. Percentages and steps become a fraction of this
// run, status texts are dropped because several runs would overwrite one another's, and the
// question whether to stop is passed on to CSweepState.
class CRunProgress : public CProgress {
public:
    CRunProgress(CSweepState& sweep, std::size_t nRun) : m_sweep(sweep), m_nRun(nRun) {}
    void ShowProgressPercent(float fPercent) override;
    void SetStatusPaneText(const std::string&) override {}
    void SetIdleMessage(const std::string&) override {}
    // At least 1, because StepProgress divides by it.
    void CreateProgressControl(int nUpper, int) override { m_nUpper = std::max(1, nUpper); }
    void StepProgress() override;
    bool IsCancelRequested() const override;

private:
    CSweepState& m_sweep;
    std::size_t m_nRun;
    int m_nUpper = 1;
    int m_nSteps = 0;
};

// The state the workers share. The mutex covers the caller's CProgress as well as the fields, so
// that object is never entered by two workers at once. The stop and cancel flags are atomic and
// can be read without the lock.
class CSweepState {
public:
    CSweepState(CProgress& progress, std::size_t nRuns) : m_progress(progress), m_fractions(nRuns, 0.0) {}

    void SetFraction(std::size_t nRun, double fFraction)
    {
        const std::lock_guard lock(m_mutex);
        // Clamped so that a run which makes more steps than it announced cannot take more than its
        // share of the bar.
        m_fractions[nRun] = std::clamp(fFraction, 0.0, 1.0);
        Report();
    }
    bool StopRequested()
    {
        // Once set, the flag stays set, and this path spares the lock and the call to the caller's
        // progress. A refusal by another run is also seen here, which is how the remaining runs
        // learn to stop.
        if (m_bStop.load())
            return true;
        const std::lock_guard lock(m_mutex);
        if (m_progress.IsCancelRequested())
            m_bCancelled.store(true), m_bStop.store(true);
        return m_bStop.load();
    }
    void Refuse(std::size_t nRun, const std::string& strMessage)
    {
        const std::lock_guard lock(m_mutex);
        // The first run's reason whatever order they end in, so that the message does not vary.
        if (m_strRefusal.empty() || nRun < m_nRefusedRun)
            m_strRefusal = strMessage, m_nRefusedRun = nRun;
        // Only the stop flag is set, not m_bCancelled, so that RunSweep can tell a refusal from
        // the user's cancel.
        m_bStop.store(true);
    }
    // The mutex is not recursive: fn must not call SetFraction, StopRequested, Refuse or Locked,
    // or the thread waits for itself.
    template <class Fn>
    void Locked(Fn&& fn)
    {
        const std::lock_guard lock(m_mutex);
        fn();
    }
    bool Cancelled() const { return m_bCancelled.load(); }
    // Read without the lock, so call it only after the workers have been joined.
    const std::string& Refusal() const { return m_strRefusal; }
    std::size_t RefusedRun() const { return m_nRefusedRun; }

private:
    // With the lock held: the bar in steps of a tenth of a percent.
    void Report()
    {
        double fSum = 0;
        for (double f : m_fractions)
            fSum += f;
        // With four runs, two done and one half way, the sum is 2.5 and the result 625 tenths,
        // shown as 62.5 percent.
        const int nTenths = int(fSum * 1000.0 / double(m_fractions.size()));
        // Reports only a rise, so the bar never runs backwards and small steps do not flood the
        // caller.
        if (nTenths > m_nShownTenths) {
            m_nShownTenths = nTenths;
            m_progress.ShowProgressPercent(float(nTenths) / 10.0f);
        }
    }

    CProgress& m_progress;
    std::mutex m_mutex;
    std::vector<double> m_fractions;
    // Below zero, so that the first report gets through even at 0 percent.
    int m_nShownTenths = -1;
    std::atomic<bool> m_bStop{false}, m_bCancelled{false};
    std::string m_strRefusal;
    std::size_t m_nRefusedRun = 0;
};

void CRunProgress::ShowProgressPercent(float fPercent) { m_sweep.SetFraction(m_nRun, double(fPercent) / 100.0); }
void CRunProgress::StepProgress() { m_sweep.SetFraction(m_nRun, double(++m_nSteps) / double(m_nUpper)); }
bool CRunProgress::IsCancelRequested() const { return m_sweep.StopRequested(); }

// Gives back memory that was already acquired: the constructor takes nothing itself, so create it
// only after Acquire has succeeded, with the same number of bytes.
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

std::string NoMemoryForPictures(std::size_t nRuns, int w, int h)
{
    return "Not enough memory to keep the " + std::to_string(nRuns) + " pictures of this sweep of a " +
           std::to_string(w) + " x " + std::to_string(h) + " image.";
}
} // namespace

bool SplitSweepValues(const COptionDescriptor& option, std::string_view text, std::vector<std::string>& values,
                      std::string& strError)
{
    values.clear();
    // A point contains a comma itself, so its values can only be separated by ';'. For a mask, one
    // ';' anywhere switches the whole list: "sobel;1,2,3,4,5,6,7,8,9" is two values,
    // "sobel,prewitt" is two as well.
    const bool bSemicolons = option.eKind == EOptionKind::Point ||
                             (option.eKind == EOptionKind::Mask && text.find(';') != std::string_view::npos);
    for (std::string_view part : SplitOn(text, bSemicolons ? ';' : ',')) {
        if (part.empty()) {
            strError =
                std::string("--") + option.pszName + " has an empty value in '" + EscapeControlCharacters(text) + "'";
            return false;
        }
        // Only integer options have ranges; for other kinds ".." stays part of the value and is
        // judged when the options are parsed.
        if (option.eKind == EOptionKind::Integer && part.find("..") != std::string_view::npos) {
            if (!ExpandRange(option, part, values, strError))
                return false;
        } else {
            values.emplace_back(part);
        }
        // Asked after each part, so that a long list stops growing early. The rest has not been
        // counted by then, hence "more than" in the message.
        if (values.size() > kMaxSweepRuns) {
            strError = std::string("--") + option.pszName + ": " + TooManyRuns(values.size(), true);
            return false;
        }
    }
    return true;
}

std::size_t SweepRunCount(const CSweepRequest& request)
{
    std::size_t nRuns = 1;
    // Both factors are capped at 65, so the product stays small enough for any size_t. No axes
    // give 1 run, and an axis without values gives 0.
    for (const CSweepAxis& axis : request.axes)
        nRuns = std::min(nRuns * std::min(axis.values.size(), kMaxSweepRuns + 1), kMaxSweepRuns + 1);
    return nRuns;
}

bool ResolveSweep(const CSweepRequest& request, std::vector<CSweepRun>& runs, std::string& strError)
{
    runs.clear();
    const CCommandInfo* pCommand = request.pCommand;
    if (!pCommand || !pCommand->pfnRun || !pCommand->pszCliName) {
        strError = "a sweep needs a command that makes a picture (corvala-cli list shows them)";
        return false;
    }
    const std::string strCommand = pCommand->pszCliName;
    bool bSeedSwept = false;
    for (std::size_t i = 0; i < request.axes.size(); ++i) {
        const CSweepAxis& axis = request.axes[i];
        const COptionDescriptor* option = FindCommandOption(axis.strOption);
        // Names that fail this check come from the user unverified and are escaped in the message;
        // later messages can print the name as it is.
        if (!option || !CommandReadsOption(*pCommand, *option)) {
            strError = strCommand + " takes no --" + EscapeControlCharacters(axis.strOption);
            return false;
        }
        for (std::size_t j = 0; j < i; ++j)
            if (request.axes[j].strOption == axis.strOption) {
                strError = "--" + axis.strOption + " is given twice";
                return false;
            }
        // Must stay ahead of the counting and expansion below, which divide by the number of
        // values.
        if (axis.values.empty()) {
            strError = "--" + axis.strOption + " has no values";
            return false;
        }
        // Compares addresses, so it relies on FindCommandOption returning the shared descriptor
        // and not a copy.
        bSeedSwept = bSeedSwept || option == &kRandomSeedOption;
    }
    const std::size_t nRuns = SweepRunCount(request);
    if (nRuns > kMaxSweepRuns) {
        // SweepRunCount saturates, so the real number for the message is multiplied out here: axes
        // of 8 and 9 values give 72. When the product would overflow, the message says "more than"
        // instead.
        std::size_t nExact = 1;
        bool bOverflow = false;
        for (const CSweepAxis& axis : request.axes) {
            bOverflow = bOverflow || nExact > SIZE_MAX / axis.values.size();
            nExact = bOverflow ? nExact : nExact * axis.values.size();
        }
        strError = TooManyRuns(nExact, bOverflow);
        return false;
    }
    // One clock seed for every run, so that the runs differ only in what is swept.
    std::vector<COptionValue> fixed;
    if (!bSeedSwept && CommandReadsOption(*pCommand, kRandomSeedOption)) {
        // Parsing without options makes the command layer pick its seed once; its text is then
        // handed to each run like a given option.
        const CParsedOptions clock = ParseCommandOptions(*pCommand, {});
        if (clock.params)
            fixed.emplace_back(kRandomSeedOption.pszName, std::to_string(clock.params->nRandomSeed));
    }
    for (std::size_t nRun = 0; nRun < nRuns; ++nRun) {
        std::vector<COptionValue> values;
        std::string strNamed;
        // The first axis varies slowest: nRun's digits in the mixed radix of the axes' sizes.
        std::size_t nStride = nRuns;
        for (const CSweepAxis& axis : request.axes) {
            // With axes of 2 and 3 values there are 6 runs and the strides are 3 and 1. Run index
            // 4 takes value (4 / 3) % 2 = 1 of the first axis and (4 / 1) % 3 = 1 of the second.
            nStride /= axis.values.size();
            const std::string& strValue = axis.values[(nRun / nStride) % axis.values.size()];
            values.emplace_back(axis.strOption, strValue);
            strNamed += (strNamed.empty() ? "" : ", ") + axis.strOption + "=" + EscapeControlCharacters(strValue);
        }
        values.insert(values.end(), fixed.begin(), fixed.end());
        const CParsedOptions parsed = ParseCommandOptions(*pCommand, values);
        if (!parsed.params) {
            strError = "run " + std::to_string(nRun + 1) + (strNamed.empty() ? "" : " (" + strNamed + ")") + ": " +
                       parsed.strError;
            // One bad value voids the whole grid, so a caller never sees a partly filled list.
            runs.clear();
            return false;
        }
        CSweepRun& run = runs.emplace_back();
        run.pCommand = pCommand;
        run.params = *parsed.params;
        // Step and label come from the parsed parameters, not from the given texts, so they also
        // carry options that were left at their defaults.
        run.step = RecipeStepOf(*pCommand, run.params);
        run.strLabel = RunLabel(pCommand->nId, run.params);
    }
    // Has to wait for the last run, since what differs is known only when all labels exist.
    ShortenLabels(runs);
    return true;
}

std::optional<std::uint64_t> SweepKeptBytes(const std::vector<CSweepRun>& runs, int nWidth, int nHeight)
{
    std::uint64_t nTotal = 0;
    // The painted source counts too, as it lives as long as the runs do. For a 100 x 50 image at 4
    // bytes a pixel and two runs without extra rows, that is three times 20000 bytes.
    const auto source = CheckedMul(std::uint64_t(nWidth) * std::uint64_t(nHeight), sizeof(COLORREF));
    if (!source)
        return std::nullopt;
    nTotal = *source;
    for (const CSweepRun& run : runs) {
        const auto bytes = CheckedMul(std::uint64_t(nWidth) * std::uint64_t(nHeight + run.pCommand->nExtraResultRows),
                                      sizeof(COLORREF));
        // Compared by subtraction, so that the addition below cannot wrap round.
        if (!bytes || *bytes > UINT64_MAX - nTotal)
            return std::nullopt;
        nTotal += *bytes;
    }
    return nTotal;
}

CFrameOutcome RunSweep(const std::vector<CSweepRun>& runs, const CCorvalaDoc& doc, CProgress& progress,
                       CSweepResults& results, const SweepRunDoneFn& onRunDone)
{
    if (runs.empty())
        return FinishImageCommand(CCommandStatus::Refused("The sweep has no runs."), progress);
    int w = 0, h = 0;
    GetImageSize(doc, w, h);
    if (CheckImageLoaded(w))
        return {EFrameResult::NoImage, {}};
    const auto kept = SweepKeptBytes(runs, w, h);
    // The pictures are held together until the end, so their sum is checked before anything is
    // painted.
    if (!kept || !FitsMemoryBudget(1, *kept))
        return FinishImageCommand(CCommandStatus::Refused(NoMemoryForPictures(runs.size(), w, h)), progress);
    auto pSource = std::make_shared<CRaster>();
    if (!PaintDocument(doc, *pSource))
        return FinishImageCommand(CCommandStatus::Refused(NoMemoryForPictures(runs.size(), w, h)), progress);

    // The jobs are made here: the document is read on this thread only (its image's lock count is
    // not for several threads), and every run paints nothing but reads the one source.
    std::vector<CFrameJob> jobs(runs.size());
    std::vector<int> extraHeights(runs.size(), 0);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // As a freshly opened view runs it: m_nExtraHeight 0 unless the row sets it.
        PrepareImageCommand(*runs[i].pCommand, doc, runs[i].params, extraHeights[i], {}, jobs[i]);
        jobs[i].pSource = pSource;
    }

    // Read on the calling thread: the runs' threads see the caller's choices.
    const bool bPlain = UsePlainCode();
    const int nThreads = ThreadCount();
    // With 8 threads and 3 runs there are 3 workers of 2 threads each; with 2 threads and 10 runs,
    // 2 workers of 1 each. The upper bound is at least 1 because an empty sweep has returned
    // above.
    const int nWorkers = std::clamp(nThreads, 1, int(runs.size()));
    const int nThreadsEach = std::max(1, nThreads / nWorkers);
    const std::uint64_t nBudget = MemoryBudgetBytes();
    // What the runs may use for their work is the budget less the kept pictures; the test keeps
    // the unsigned subtraction from wrapping.
    CMemoryShare memory(nBudget > *kept ? nBudget - *kept : 0);
    CSweepState state(progress, runs.size());
    std::vector<CSweepResult> pictures(runs.size());
    std::atomic<std::size_t> next{0};

    auto worker = [&] {
        const CPlainCodeScope plain(bPlain);
        const CThreadCountScope threads(nThreadsEach);
        for (;;) {
            // Hands out each index once. Runs start in order but may finish in any order, so
            // results are stored by nRun.
            const std::size_t nRun = next.fetch_add(1);
            if (nRun >= runs.size() || state.StopRequested())
                return;
            const CSweepRun& run = runs[nRun];
            const auto need = CommandMemoryBytes(*run.pCommand, w, h, run.params);
            // A need too large to count is requested as the largest number, never as a small one.
            const std::uint64_t nNeed = need ? *need : UINT64_MAX;
            // The wait takes the stop question along, so a worker waiting for memory also leaves
            // when the sweep ends early.
            if (!memory.Acquire(nNeed, [&] { return state.StopRequested(); }))
                return;
            // Declared before the result raster, so it is destroyed after it: the memory is given
            // back only once the raster is gone, on the early returns too.
            const CMemoryHold hold(memory, nNeed);
            CRunProgress runProgress(state, nRun);
            CRaster result;
            const CCommandStatus status = RunFrameWork(jobs[nRun], doc, runProgress, result);
            // The run stopped because the sweep did, either by cancel or by another run's refusal;
            // the state already knows which, so nothing is recorded.
            if (status.bCancelled)
                return;
            if (!status.bOk) {
                state.Refuse(nRun, "run " + std::to_string(nRun + 1) + " (" + run.strShort + "): " + status.strMessage);
                return;
            }
            state.Locked([&] {
                pictures[nRun].picture = std::move(result);
                // A picture can have more rows than the view shows, so the count is the image
                // height plus the extra rows set for this run, and never more than the picture
                // has.
                pictures[nRun].nShownRows = std::min(pictures[nRun].picture.Height(), h + extraHeights[nRun]);
                if (onRunDone)
                    onRunDone(nRun);
            });
            // Outside Locked, because SetFraction takes the same mutex. It fills the run's share
            // even if the command never reported its end.
            state.SetFraction(nRun, 1.0);
        }
    };
    std::vector<std::thread> workers;
    try {
        // Starts at 1 because the calling thread works as well; if no thread can be started, it
        // does all the runs alone.
        for (int i = 1; i < nWorkers; ++i)
            workers.emplace_back(worker);
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the ones there are share the runs.
    }
    worker();
    // From here on, the pictures and the refusal can be read without the lock.
    for (std::thread& t : workers)
        t.join();

    // Comes before the cancel test, so a refusal's reason is reported even if the user also
    // cancelled. The caller is then asked once more, for a cancel that came after the last worker
    // looked.
    if (!state.Refusal().empty())
        return FinishImageCommand(CCommandStatus::Refused(state.Refusal()), progress);
    if (state.Cancelled() || progress.IsCancelRequested())
        return FinishImageCommand(CCommandStatus::Cancelled(), progress);
    results.pictures = std::move(pictures);
    return FinishImageCommand(CCommandStatus::Ok(), progress);
}

std::string SweepTileName(const CSweepRequest& request, const std::vector<CSweepRun>& runs, std::size_t nRun)
{
    // The width of the largest number: with 12 runs, the third is "03", so that names sort in run
    // order.
    const int nDigits = int(std::to_string(runs.size()).size());
    std::string name = std::to_string(nRun + 1);
    name.insert(0, std::size_t(std::max(0, nDigits - int(name.size()))), '0');
    for (const CSweepAxis& axis : request.axes) {
        // A fixed setting is the same in every name and tells nothing apart.
        if (axis.values.size() < 2)
            continue;
        // Only the bare number has exactly nDigits characters, so the first swept option follows a
        // '-' and later ones a '_'.
        name += (name.size() == std::size_t(nDigits) ? "-" : "_") + axis.strOption + "-" +
                AxisText(runs[nRun].step, axis.strOption);
    }
    for (char& c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.'))
            c = c == ',' ? '.' : '_';
    // Nine mask numbers and long names stay within what every file system takes.
    if (name.size() > 200)
        name.resize(200);
    // A cut takes characters from the end only, so the leading number survives and the names stay
    // distinct.
    return name;
}
