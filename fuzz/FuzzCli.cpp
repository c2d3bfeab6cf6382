// The CLI's argument parsing on fuzzed command lines (arguments separated by NUL bytes): it must
// either accept them with a verb to run or end with an exit code and a message, never crash.
#include "cli/CliArguments.h"
#include "cli/CliCommands.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    std::vector<std::string> args{"corvala-cli"};
    std::string current;
    for (std::size_t i = 0; i < nSize && args.size() < 64; ++i) {
        if (pData[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += char(pData[i]);
        }
    }
    if (!current.empty())
        args.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);

    CCliRequest request;
    std::ostringstream out, err;
    const auto exitCode = ParseCliArguments(int(args.size()), argv.data(), request, out, err);
    if (exitCode) {
        if (*exitCode != kExitOk && *exitCode != kExitUsage)
            std::abort();
        if (*exitCode == kExitUsage && err.str().empty())
            std::abort();
    } else if (request.eVerb == ECliVerb::None || (request.eVerb == ECliVerb::Run && !request.pCommand)) {
        std::abort();
    }
    return 0;
}
