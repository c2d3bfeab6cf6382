// corvala-cli: runs the workbench's image commands in batch, through the same frame and functions.
#include "cli/CancelSignal.h"
#include "cli/CliArguments.h"
#include "cli/CliCommands.h"
#include "platform/MemoryBudget.h"
#include "io/ImageIo.h"

#include <iostream>

int main(int argc, char** argv)
{
    InstallCancelSignalHandlers();
    InitImageIo();
    CCliRequest request;
    if (const auto exitCode = ParseCliArguments(argc, argv, request, std::cout, std::cerr))
        return *exitCode;
    SetImagePixelLimit(request.nMaxPixels);
    switch (request.eVerb) {
    case ECliVerb::Info:
        return CliInfo(request.strInput);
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
