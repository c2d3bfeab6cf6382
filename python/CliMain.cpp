#include "CliMain.h"

#include "cli/CancelSignal.h"
#include "cli/CliArguments.h"
#include "cli/CliCommands.h"
#include "cli/CliMessage.h"
#include "platform/MemoryBudget.h"

#include <pybind11/pybind11.h>

#include <iostream>
#include <sstream>

namespace py = pybind11;

// The same parsing, messages, signals and exit codes as corvala-cli run. Only for a process that
// runs nothing else: it keeps the CLI's signal handlers and limits.
int CliRunMain(const std::vector<std::string>& args)
{
    // "run" may be given too, as the usage line shows it.
    std::vector<const char*> argv{"python -m corvala"};
    if (args.empty() || args.front() != "run")
        argv.push_back("run");
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    // The process runs this one command, so Ctrl+C and SIGTERM may cancel it as they do corvala-cli's.
    InstallCancelSignalHandlers();
    InstallCliMessageHandler();
    CCliRequest request;
    int nExit = 0;
    std::ostringstream usageErrors;
    const auto exitCode = ParseCliArguments(int(argv.size()), argv.data(), request, std::cout, usageErrors);
    if (!usageErrors.str().empty())
        PrintCliMessage(usageErrors.str());
    SetCliVerbosity(request.eVerbosity);
    if (exitCode) {
        nExit = *exitCode;
    } else {
        SetImagePixelLimit(request.nMaxPixels);
        py::gil_scoped_release release;
        nExit = CliRun(*request.pCommand, request.params, request.strInput, request.strOutput, request.eOutputFormat, {},
                       request.encode);
    }
    std::cout.flush();
    return nExit;
}
