// A fuzzed BMP read and then image commands run on it (its top-left 64 x 64 at most) with options
// taken from the input's first bytes: no command may crash, read outside a raster or hang, whatever
// the picture and the settings, and each runs twice, fast and plain, which must give the same
// picture, status and message. Two commands per input, chosen by the input, keep the runs quick
// enough for the fuzzer to reach every command often.
#include "command/CommandTable.h"
#include "dib/Dib.h"
#include "dib/Myfile.h"
#include "platform/MessageBox.h"
#include "platform/Parallel.h"
#include "platform/PlainCode.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {
constexpr int kMaxSide = 64;
constexpr std::size_t kOptionBytes = 26;
constexpr int kCommandsPerInput = 2;

// Option bytes from the front of the input; missing ones read as zero.
class COptionBytes {
public:
    COptionBytes(const std::uint8_t* pData, std::size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    int Next() { return m_nAt < m_nSize ? m_pData[m_nAt++] : (m_nAt++, 0); }
    // A value in [lo, hi].
    int Between(int lo, int hi) { return lo + Next() % (hi - lo + 1); }

private:
    const std::uint8_t* m_pData;
    std::size_t m_nSize;
    std::size_t m_nAt = 0;
};

CCommandParams ParamsFrom(COptionBytes& bytes, int w, int h)
{
    CCommandParams params;
    CViewSettings& s = params.settings;
    for (float& f : s.m_fMask)
        f = float(bytes.Between(-40, 40)) / 6.0f;
    s.m_nFormula = bytes.Between(0, 2);
    s.m_bColourOutput = bytes.Next() & 1;
    s.m_bInverse = bytes.Next() & 1;
    s.m_crEdge = s.m_bInverse ? RGB(255, 255, 255) : RGB(0, 0, 0);
    s.m_crBackground = s.m_bInverse ? RGB(0, 0, 0) : RGB(255, 255, 255);
    static constexpr int kResolutions[] = {1, 4, 15};
    s.m_nResolution = kResolutions[bytes.Between(0, 2)];
    // Out-of-range genetic settings too: the command must refuse them, not run them.
    CGeneticSettings& g = params.genetic;
    g.m_nGenerationSize = bytes.Between(-2, 20);
    g.m_nGenerations = bytes.Between(-1, 6);
    g.m_nCrossoverProb = bytes.Between(-5, 105);
    g.m_nMutationProb = bytes.Between(-5, 105);
    g.m_nThreshold = bytes.Between(-1, 300);
    params.nSeedX = bytes.Between(-2, w + 2);
    params.nSeedY = bytes.Between(-2, h + 2);
    params.nRandomSeed = std::uint32_t(bytes.Next() | bytes.Next() << 8);
    return params;
}

struct CRun {
    CRaster result;
    CCommandStatus status;
};

// Into a result that is not black, so that a pixel one version writes and the other leaves shows.
CRun RunCommand(const CCommandInfo& command, const CRaster& source, const CCommandParams& params, bool bPlain)
{
    const CPlainCodeScope scope(bPlain);
    CRun run;
    if (!run.result.Create(source.Width(), source.Height() + command.nExtraResultRows))
        std::abort();
    run.result.FillSolidRect(0, 0, run.result.Width(), run.result.Height(), RGB(9, 200, 77));
    CNullProgress progress;
    run.status = command.pfnRun(source, params, run.result, progress);
    return run;
}

struct CSilence {
    CSilence()
    {
        SetMessageBoxHandler([](const CMessageBoxRequest&) { return IDOK; });
        SetDefaultThreadCount(1);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const CSilence silence;
    if (nSize < kOptionBytes)
        return 0;
    CBlockOwner dib(ReadBmpBytes(pData + kOptionBytes, nSize - kOptionBytes));
    if (!dib.Get())
        return 0;
    int nWidth = 0, nHeight = 0;
    DibImageSize(dib.Get(), nWidth, nHeight);
    const int w = std::min(nWidth, kMaxSide), h = std::min(nHeight, kMaxSide);
    CRaster source;
    if (w <= 0 || h <= 0 || !source.Create(w, h))
        return 0;
    CPalette palette;
    DibCreatePalette(dib.Get(), palette);
    DibPaint(source, RECT{0, 0, w, h}, dib.Get(), RECT{0, 0, w, h}, &palette);

    COptionBytes options(pData, kOptionBytes);
    const CCommandParams params = ParamsFrom(options, w, h);
    const auto table = CommandTable();
    for (int k = 0; k < kCommandsPerInput; ++k) {
        const CCommandInfo& command = table[std::size_t(options.Next()) % table.size()];
        if (!command.pfnRun)
            continue;
        const CRun fast = RunCommand(command, source, params, false);
        // A refusal must say why.
        if (!fast.status.bOk && !fast.status.bCancelled && fast.status.strMessage.empty())
            std::abort();
        const CRun plain = RunCommand(command, source, params, true);
        if (fast.status.bOk != plain.status.bOk || fast.status.strMessage != plain.status.strMessage)
            std::abort();
        if (fast.status.bOk && !(fast.result == plain.result))
            std::abort();
    }
    return 0;
}
