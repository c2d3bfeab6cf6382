/*
 * Carries out the convert, run and list verbs and maps each way they can end to an exit code. The
 * picture verbs open the input into a document, take its size, check that the result can be
 * written, produce a raster and only then call SaveCliOutput. A step that fails returns its code
 * at once, so nothing is written to the output before that last call. The two exit helpers turn
 * the outcome of a processing run into that code.
 */
#include "cli/CliCommands.h"

#include "cli/CliImageFiles.h"
#include "cli/CliMessage.h"
#include "cli/CliPicture.h"
#include "cli/CliVerbose.h"
#include "cli/TerminalProgress.h"
#include "command/CommandReference.h"
#include "command/ProcessingFrame.h"
#include "dib/CorvalaDoc.h"
#include "dib/Dib.h"
#include "dib/Myfile.h"
#include "io/ImageEncode.h"
#include "platform/EscapedText.h"
#include "platform/SafeWrite.h"
#include "res/Menus.h"

#include <algorithm>
#include <cstdio>

int ReportCancelled()
{
    PrintCliMessage("Cancelled.");
    return kExitCancelled;
}

std::optional<int> FailureExitOf(EFrameResult eResult)
{
    // Done leaves the switch and gives nullopt, which CliRun takes as leave to go on to the
    // writing. A new enumerator needs a case here, or it would count as success in the same way.
    switch (eResult) {
    case EFrameResult::Done:
        break;
    case EFrameResult::NoImage:
        return kExitBadInput;
    case EFrameResult::Cancelled:
    case EFrameResult::Refused:
        return kExitRefused;
    case EFrameResult::Interrupted:
        return ReportCancelled();
    }
    return std::nullopt;
}

namespace {
// Opens the input; the document has already told the user what went wrong when it returns false.
bool OpenInput(CCorvalaDoc& doc, const std::string& strInput, int& nFailureExit)
{
    return OpenCliInput(doc, strInput, &nFailureExit);
}

// The result's size and the output path are checked before the work, so that a result that could
// not be written is refused at once rather than after the command ran.
int CheckOutput(int nWidth, int nRows, const std::string& strOutput, EImageFormat eFormat)
{
    // When both checks would fail, the size problem is the one reported. The standard stream has
    // no path to check.
    std::optional<std::string> problem = CheckEncodable(eFormat, nWidth, nRows);
    if (!problem && strOutput != kStandardStream)
        problem = CheckWritablePath(strOutput);
    if (!problem)
        return kExitOk;
    PrintCliMessage(*problem);
    return kExitRefused;
}
} // namespace

int CliConvert(const std::string& strInput, const std::string& strOutput, EImageFormat eFormat,
               const CEncodeOptions& encode)
{
    CCorvalaDoc doc;
    // nExit starts as a failure code, so the return is a failure even when the opener leaves it
    // untouched.
    if (int nExit = kExitBadInput; !OpenInput(doc, strInput, nExit))
        return nExit;
    int w = 0, h = 0;
    GetImageSize(doc, w, h);
    if (const int nExit = CheckOutput(w, h, strOutput, eFormat); nExit != kExitOk)
        return nExit;
    CRaster source;
    if (!PaintDocument(doc, source)) {
        ShowCommandRefusal("Not enough memory to decode this image.");
        return kExitRefused;
    }
    // No command ran here, so there is no shown-row count to pass; -1 stands in its place.
    return SaveCliOutput(source, -1, strOutput, eFormat, encode);
}

int CliRun(const CCommandInfo& command, const CCommandParams& params, const std::string& strInput,
           const std::string& strOutput, EImageFormat eFormat, const std::string& strSaveRecipe,
           const CEncodeOptions& encode)
{
    CCorvalaDoc doc;
    {
        const CVerboseTimer timer("reading " + strInput);
        if (int nExit = kExitBadInput; !OpenInput(doc, strInput, nExit))
            return nExit;
    }
    int nWidth = 0, nHeight = 0;
    GetImageSize(doc, nWidth, nHeight);
    // With nExtraHeight 20, a picture of 480 rows is checked as 500. A negative value counts as 0,
    // so the check never assumes fewer rows than the input has.
    const int nSavedRows = nHeight + std::max(0, command.nExtraHeight);
    if (const int nExit = CheckOutput(nWidth, nSavedRows, strOutput, eFormat); nExit != kExitOk)
        return nExit;
    if (!strSaveRecipe.empty())
        if (const auto problem = CheckWritablePath(strSaveRecipe)) {
            PrintCliMessage(*problem);
            return kExitRefused;
        }
    // Lives outside the timed block because its cancel flag is read again after the run.
    CTerminalProgress progress(ProgressShown());
    CRaster result;
    int nShownRows = 0;
    CFrameOutcome outcome;
    {
        const CVerboseTimer timer(command.pszCliName ? command.pszCliName : "the command");
        outcome = RunForShownPicture(command, doc, params, progress, result, nShownRows);
    }
    if (const std::optional<int> nExit = FailureExitOf(outcome.eResult))
        return *nExit;
    // A signal after the command's last poll still means no output.
    if (progress.IsCancelRequested())
        return ReportCancelled();
    const CVerboseTimer timer("writing " + strOutput);
    return SaveCliOutput(result, nShownRows, strOutput, eFormat, encode);
}

int CliList(bool bMarkdown)
{
    if (bMarkdown) {
        const std::string strReference = CommandReferenceMarkdown();
        // Written by length and not as a printf format, so a percent sign stays plain text.
        std::fwrite(strReference.data(), 1, strReference.size(), stdout);
        return kExitOk;
    }
    // Names are padded to 16 columns; a longer one is not cut but pushes its menu path to the
    // right.
    for (const CCommandInfo& command : CommandTable())
        if (command.pszCliName)
            std::printf("%-16s %s\n", command.pszCliName, MenuPathOf(command.nId).c_str());
    return kExitOk;
}
