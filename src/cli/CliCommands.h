#pragma once
// The CLI's verbs. Each returns the process exit code.
#include "command/CommandTable.h"
#include "io/ImageEncode.h"
#include "io/ImageFormats.h"

#include <optional>
#include <string>
#include <vector>

enum class EFrameResult;

enum ECliExit : int {
    kExitOk = 0,
    kExitUsage = 1,
    kExitBadInput = 2,
    kExitRefused = 3,
    kExitSomeFailed = 4,
    // The shell convention for a process ended by SIGINT: 128 plus signal number 2.
    kExitCancelled = 130,
};

// Says "Cancelled." and gives its exit status.
int ReportCancelled();
// The exit status of a run that ended without a picture (said for an interrupt); nullopt when done.
std::optional<int> FailureExitOf(EFrameResult eResult);

// Describes each file from its headers (one JSON object each with bJson, an array for several).
int CliInfo(const std::vector<std::string>& inputs, bool bJson);
int CliConvert(const std::string& strInput, const std::string& strOutput, EImageFormat eFormat,
               const CEncodeOptions& encode = {});
// strSaveRecipe, when given, is checked writable before the work (main writes it after success).
int CliRun(const CCommandInfo& command, const CCommandParams& params, const std::string& strInput,
           const std::string& strOutput, EImageFormat eFormat, const std::string& strSaveRecipe = {},
           const CEncodeOptions& encode = {});
// 256 lines "value count" for each file (a header line "# FILE" before each of several), or with
// bJson one object per file (an array for several). A file that cannot be read is said and skipped.
int CliHistogram(char cKind, const std::vector<std::string>& inputs, bool bJson);
// The commands for run and batch, or with bMarkdown their reference.
int CliList(bool bMarkdown);
