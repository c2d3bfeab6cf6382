/*
 * Builds the line that describes a parsed request, and times named steps for verbose output.
 * DescribeCliRequest begins with the names of the verb and command, then adds inputs, outputs,
 * options and thread counts as the verb calls for. CVerboseTimer starts its clock when constructed
 * and reports from its destructor, so what it measures is the scope it is declared in.
 */
#include "cli/CliVerbose.h"

#include "cli/CliMessage.h"
#include "command/CommandOptions.h"
#include "platform/Parallel.h"
#include "platform/PlainCode.h"

#include <cstdio>

namespace {
const char* VerbName(ECliVerb eVerb)
{
    switch (eVerb) {
    case ECliVerb::Info:
        return "info";
    case ECliVerb::Convert:
        return "convert";
    case ECliVerb::Run:
        return "run";
    case ECliVerb::Histogram:
        return "histogram";
    case ECliVerb::List:
        return "list";
    case ECliVerb::Batch:
        return "batch";
    case ECliVerb::Recipe:
        return "recipe";
    case ECliVerb::Sweep:
        return "sweep";
    case ECliVerb::Crop:
        return "crop";
    case ECliVerb::None:
        break;
    }
    // Reached for None; an empty string rather than null lets the caller build a std::string from
    // the result.
    return "";
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty())
            text += ' ';
        text += word;
    }
    return text;
}

std::string OptionsText(const CCliRequest& request)
{
    // Without a command there is no options part at all, whereas a command with nothing to show
    // gets "; no options".
    if (!request.pCommand)
        return {};
    std::string text;
    for (const COptionValue& value : DescribeCommandOptions(*request.pCommand, request.params)) {
        if (value.second == "false")
            continue; // a flag not given
        // Flags arrive as the texts "true" and "false": a flag that is set prints its name alone,
        // any other option its name and value, as in "--mask sobel".
        text.append(text.empty() ? "--" : " --").append(value.first);
        if (value.second != "true")
            text.append(" ").append(value.second);
    }
    return text.empty() ? "; no options" : "; options " + text;
}
} // namespace

std::string DescribeCliRequest(const CCliRequest& request)
{
    std::string text = VerbName(request.eVerb);
    if (request.pCommand && request.pCommand->pszCliName)
        text += std::string(" ") + request.pCommand->pszCliName;
    switch (request.eVerb) {
    case ECliVerb::Info:
    case ECliVerb::Histogram:
        text += ": " + Joined(request.infoInputs);
        break;
    case ECliVerb::Batch:
        text += request.batch.strRecipe.empty() ? "" : " --recipe " + request.batch.strRecipe;
        text += ": " + Joined(request.batch.inputs) + " -> " + request.batch.strOutputDir + "/" + OptionsText(request);
        // Counts of 0 or less stand for defaults: with both at 0 on a machine of 8 hardware
        // threads this reads "8 files at once, 1 thread(s) each".
        text += "; " + (request.batch.nJobs > 0 ? std::to_string(request.batch.nJobs) : std::to_string(HardwareThreadCount())) +
                " files at once, " + std::to_string(request.batch.nThreads > 0 ? request.batch.nThreads : 1) +
                " thread(s) each";
        break;
    case ECliVerb::Sweep:
        // A sweep keeps its command in its own request, so the name is added here and not by the
        // test on request.pCommand above.
        if (request.sweep.request.pCommand && request.sweep.request.pCommand->pszCliName)
            text += std::string(" ") + request.sweep.request.pCommand->pszCliName;
        text += ": " + request.strInput + " -> " + request.sweep.strSheet + "; " +
                std::to_string(request.sweep.runs.size()) + " runs; " + std::to_string(ThreadCount()) + " thread(s)";
        break;
    case ECliVerb::List:
    case ECliVerb::None:
        break;
    // Convert, Run, Recipe and Crop: one input and one output, with the recipe's path in front
    // when there is one.
    default:
        text += (request.strRecipe.empty() ? "" : " " + request.strRecipe) + ": " + request.strInput + " -> " +
                request.strOutput + OptionsText(request) + "; " + std::to_string(ThreadCount()) + " thread(s)";
        break;
    }
    if (UsePlainCode())
        text += "; plain versions";
    return text;
}

CVerboseTimer::CVerboseTimer(std::string strStep) : m_strStep(std::move(strStep)) {}

CVerboseTimer::~CVerboseTimer()
{
    // The verbosity is read when the step ends, so a timer may be created before it is known
    // whether anything will be printed.
    if (CliVerbosity() != ECliVerbosity::Verbose)
        return;
    // The steady clock keeps the figure right when the system time is changed during the step.
    const double fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", fSeconds);
    PrintCliMessage(m_strStep + " took " + text);
}
