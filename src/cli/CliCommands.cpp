#include "cli/CliCommands.h"

#include "cli/CliPicture.h"
#include "cli/TerminalProgress.h"
#include "dib/CorvalaDoc.h"
#include "dib/Dib.h"
#include "dib/Myfile.h"
#include "histogram/HistogramCounts.h"
#include "res/Menus.h"
#include "view/ProcessingFrame.h"

#include <cstdio>

namespace {
// Opens the input; the document has already told the user what went wrong when it returns false.
bool OpenInput(CCorvalaDoc& doc, const std::string& strInput)
{
    return doc.OnOpenDocument(strInput) && doc.GetImageHandle() != nullptr;
}

int Save(const CRaster& raster, int nRows, const std::string& strOutput)
{
    std::string strError;
    if (!SaveRasterAsBmp(raster, strOutput, strError, nRows)) {
        std::fprintf(stderr, "%s\n", strError.c_str());
        return kExitRefused;
    }
    return kExitOk;
}
} // namespace

int CliInfo(const std::string& strInput)
{
    CCorvalaDoc doc;
    if (!OpenInput(doc, strInput))
        return kExitBadInput;
    const auto info = DibDescribe(doc.GetImageHandle());
    if (!info)
        return kExitBadInput;
    std::printf("file: %s\n", strInput.c_str());
    std::printf("size: %d x %d pixels%s\n", info->nWidth, info->nHeight, info->bTopDown ? " (top-down)" : "");
    std::printf("bits per pixel: %d\n", info->nBitCount);
    std::printf("header: %s\n", info->strHeaderKind.c_str());
    std::printf("compression: %s\n", info->strCompression.c_str());
    std::printf("colours in table: %d\n", info->nColourCount);
    return kExitOk;
}

int CliConvert(const std::string& strInput, const std::string& strOutput)
{
    CRaster source;
    const int nExit = OpenAndPaint(strInput, source);
    return nExit == kExitOk ? Save(source, -1, strOutput) : nExit;
}

int CliRun(const CCommandInfo& command, const CCommandParams& params, const std::string& strInput,
           const std::string& strOutput)
{
    CCorvalaDoc doc;
    if (!OpenInput(doc, strInput))
        return kExitBadInput;
    CTerminalProgress progress(StderrIsTerminal());
    CRaster result;
    int nShownRows = 0;
    const CFrameOutcome outcome = RunForShownPicture(command, doc, params, progress, result, nShownRows);
    switch (outcome.eResult) {
    case EFrameResult::Done:
        break;
    case EFrameResult::NoImage:
        return kExitBadInput;
    case EFrameResult::Cancelled:
    case EFrameResult::Refused:
        return kExitRefused;
    case EFrameResult::Interrupted:
        std::fprintf(stderr, "Cancelled.\n");
        return kExitCancelled;
    }
    return Save(result, nShownRows, strOutput);
}

int CliHistogram(char cKind, const std::string& strInput)
{
    CRaster source;
    if (const int nExit = OpenAndPaint(strInput, source); nExit != kExitOk)
        return nExit;
    CHistogramTable counts{};
    CountHistogram(cKind, source, counts);
    for (int value = 0; value < 256; ++value)
        std::printf("%d %d\n", value, counts[std::size_t(value)]);
    return kExitOk;
}

int CliList()
{
    for (const CCommandInfo& command : CommandTable())
        if (command.pszCliName)
            std::printf("%-16s %s\n", command.pszCliName, MenuPathOf(command.nId).c_str());
    return kExitOk;
}
