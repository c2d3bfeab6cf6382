#pragma once
// Turning the CLI's option values into a command's parameters. Each parser returns false with the
// reason in strError when the text is not one it accepts.
#include "command/CommandTypes.h"

#include <string>

bool ParseMaskOption(const std::string& strText, float (&fMask)[9], std::string& strError);
bool ParseFormulaOption(const std::string& strText, int& nFormula, std::string& strError);
bool ParseOutputTypeOption(const std::string& strText, bool& bColourOutput, std::string& strError);
bool ParseResolutionOption(const std::string& strText, int& nResolution, std::string& strError);
bool ParseSeedOption(const std::string& strText, int& nX, int& nY, std::string& strError);
bool ParseHistogramKind(const std::string& strText, char& cKind, std::string& strError);

// The genetic settings' ranges, as the dialog checks them; the message names the option at fault.
bool CheckGeneticOptions(const CGeneticSettings& settings, std::string& strError);
// --threads: 1 to the most CORVALA_THREADS accepts.
bool CheckThreadsOption(int nThreads, std::string& strError);

// Inverse output as the Inverse toolbar command sets it: white edges on black.
void ApplyInverse(CViewSettings& settings);

// The comma-separated CLI names of the predefined masks.
std::string MaskOptionNames();
