// corvala-cli: runs the workbench's image commands in batch, through the same frame and functions.
#include "cli/CancelSignal.h"
#include "cli/CliArguments.h"
#include "cli/CliCommands.h"
#include "platform/MemoryBudget.h"
#include "io/ImageIo.h"
#include "io/ImageReadOptions.h"

#include <cstdio>
#include <iostream>
#include <new>

namespace {
int Dispatch(const CCliRequest& request)
{
    switch (request.eVerb) {
    case ECliVerb::Info:
        return CliInfo(request.infoInputs, request.bJson);
    case ECliVerb::Convert:
        return CliConvert(request.strInput, request.strOutput, request.eOutputFormat);
    case ECliVerb::List:
        return CliList();
    case ECliVerb::Histogram:
        return CliHistogram(request.cHistogramKind, request.strInput);
    case ECliVerb::Run:
        return CliRun(*request.pCommand, request.params, request.strInput, request.strOutput, request.eOutputFormat);
    case ECliVerb::Batch:
        return CliBatch(*request.pCommand, request.params, request.batch);
    case ECliVerb::None:
        break;
    }
    return kExitUsage;
}
} // namespace

int main(int argc, char** argv)
{
    InstallCancelSignalHandlers();
    InitImageIo();
    CCliRequest request;
    if (const auto exitCode = ParseCliArguments(argc, argv, request, std::cout, std::cerr))
        return *exitCode;
    SetImagePixelLimit(request.nMaxPixels);
    SetAutoOrientDefault(!request.bNoAutoOrient);
    // Commands refuse what does not fit before they start; an allocation that fails anyway (outside
    // a command's frame) is the same refusal, never an abort.
    try {
        return Dispatch(request);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Not enough memory.\n");
        return kExitRefused;
    }
}
