// corvala-cli: runs the workbench's image commands in batch, through the same frame and functions.
#include "cli/CancelSignal.h"
#include "cli/CliArguments.h"
#include "cli/CliCommands.h"
#include "cli/CliCrop.h"
#include "cli/CliMessage.h"
#include "cli/CliRecipe.h"
#include "cli/CliSweep.h"
#include "cli/CliVerbose.h"
#include "platform/MemoryBudget.h"
#include "io/ImageIo.h"
#include "io/ImageReadOptions.h"
#include "platform/SafeWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <sstream>

namespace {
int Dispatch(const CCliRequest& request)
{
    switch (request.eVerb) {
    case ECliVerb::Info:
        return CliInfo(request.infoInputs, request.bJson);
    case ECliVerb::Convert:
        return CliConvert(request.strInput, request.strOutput, request.eOutputFormat, request.encode);
    case ECliVerb::List:
        return CliList(request.bMarkdown);
    case ECliVerb::Histogram:
        return CliHistogram(request.cHistogramKind, request.infoInputs, request.bJson);
    case ECliVerb::Run: {
        if (request.bSeedDrawn)
            ReportDrawnSeed(request.params.nRandomSeed);
        const int nExit =
            CliRun(*request.pCommand, request.params, request.strInput, request.strOutput, request.eOutputFormat,
                   request.strSaveRecipe, request.encode);
        return nExit == kExitOk && !request.strSaveRecipe.empty()
                   ? SaveRunRecipe(request.strSaveRecipe, *request.pCommand, request.params, request.strInput)
                   : nExit;
    }
    case ECliVerb::Recipe:
        return CliRecipe(request.strRecipe, request.strInput, request.strOutput, request.eOutputFormat, request.encode);
    case ECliVerb::Batch:
        if (!request.batch.strRecipe.empty())
            return CliBatchRecipe(request.batch);
        if (request.bSeedDrawn)
            ReportDrawnSeed(request.params.nRandomSeed);
        return CliBatch(*request.pCommand, request.params, request.batch);
    case ECliVerb::Sweep:
        return CliSweep(request.sweep, request.strInput);
    case ECliVerb::Crop:
        return CliCrop(request.crop, request.strInput, request.strOutput, request.eOutputFormat, request.encode);
    case ECliVerb::None:
        break;
    }
    return kExitUsage;
}

// A standard stream closed at start would be taken by the first file opened, and our lines written
// into it; /dev/null opened the wrong way round holds the place, so writes to it fail and are seen.
void HoldClosedStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int nHeld = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
            if (nHeld != fd && nHeld >= 0)
                close(nHeld);
        }
}

// What a verb printed is its result: a full disk or a closed stdout must not pass for success.
int CheckStandardOutput(int nExitCode)
{
    errno = 0;
    std::cout.flush(); // synchronised with stdio: this flushes stdout
    const bool bStreamFailed = !std::cout.good();
    const bool bFailed = std::fflush(stdout) != 0 || std::ferror(stdout) || std::fclose(stdout) != 0 || bStreamFailed;
    if (!bFailed)
        return nExitCode;
    const int nError = errno;
    PrintCliMessage(std::string("cannot write to the standard output") + (nError ? std::string(": ") + std::strerror(nError) : "."));
    return nExitCode == kExitOk || nExitCode == kExitSomeFailed ? kExitRefused : nExitCode;
}
} // namespace

int main(int argc, char** argv)
{
    HoldClosedStandardStreams();
    FitAllocatorToAddressLimit();
    InstallCancelSignalHandlers();
    SetWriteCancelCheck(IsCancelSignalled);
    InitImageIo();
    InstallCliMessageHandler();
    CCliRequest request;
    std::ostringstream usageErrors;
    const auto exitCode = ParseCliArguments(argc, argv, request, std::cout, usageErrors);
    if (!usageErrors.str().empty())
        PrintCliMessage(usageErrors.str());
    if (exitCode)
        return CheckStandardOutput(*exitCode);
    SetCliVerbosity(request.eVerbosity);
    SetImagePixelLimit(request.nMaxPixels);
    SetAutoOrientDefault(!request.bNoAutoOrient);
    // Commands refuse what does not fit before they start; an allocation that fails anyway (outside
    // a command's frame) is the same refusal, never an abort.
    try {
        PrintCliVerbose(DescribeCliRequest(request));
        const CVerboseTimer timer("the whole run");
        return CheckStandardOutput(Dispatch(request));
    } catch (const std::bad_alloc&) {
        PrintCliMessage("Not enough memory.");
        return kExitRefused;
    }
}
