/*
 * Turns option text into values, by exact name or by strict number parsing. The parsers write
 * their result only once the whole text has been accepted, so after a failure the caller's value
 * is unchanged and strError says what the option takes; on success strError is left alone. Lists
 * such as masks and seeds are split at commas first and then read number by number.
 */
#include "cli/CliOptions.h"

#include "edge/MaskOperators.h"
#include "genetic/GeneticLimits.h"
#include "histogram/HistogramCounts.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {
bool ParseFloat(const std::string& strText, float& fValue)
{
    if (strText.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(strText.c_str(), &end);
    // The number must reach the end of the text, so "1.5x" fails. strtod also accepts "inf" and
    // "nan", which isfinite turns away, and the last bound lies just under the largest float, so
    // the conversion below stays in range.
    if (*end != '\0' || errno == ERANGE || !std::isfinite(value) || std::fabs(value) > 3.4e38)
        return false;
    fValue = float(value);
    return true;
}

bool ParseInt(const std::string& strText, int& nValue)
{
    if (strText.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(strText.c_str(), &end, 10);
    // long can be wider than int, so the range is tested before the conversion. The lower bound is
    // written as a subtraction because 2147483648 does not fit a 32-bit long.
    if (*end != '\0' || errno == ERANGE || value < -2147483647L - 1 || value > 2147483647L)
        return false;
    nValue = int(value);
    return true;
}

std::vector<std::string> SplitCommas(const std::string& strText)
{
    std::vector<std::string> parts;
    std::stringstream stream(strText);
    std::string part;
    while (std::getline(stream, part, ','))
        parts.push_back(part);
    // getline yields nothing after a final comma, so the empty last part is added by hand: "1,2,"
    // becomes three parts and is refused as a seed instead of passing as "1,2".
    if (!strText.empty() && strText.back() == ',')
        parts.emplace_back();
    return parts;
}
} // namespace

std::string MaskOptionNames()
{
    std::string names;
    for (const auto& op : kMaskOperators)
        names += (names.empty() ? "" : ", ") + std::string(op.pszCliName);
    return names;
}

bool ParseMaskOption(const std::string& strText, float (&fMask)[9], std::string& strError)
{
    // Names are tried before numbers. The caller's array receives all nine values or none.
    for (const auto& op : kMaskOperators) {
        if (strText == op.pszCliName) {
            std::copy(std::begin(op.fMask), std::end(op.fMask), fMask);
            return true;
        }
    }
    const std::vector<std::string> parts = SplitCommas(strText);
    float values[9];
    bool bOk = parts.size() == 9;
    // bOk in the loop condition stops at the first bad number and keeps parts[i] from being read
    // when there are not exactly nine parts.
    for (std::size_t i = 0; bOk && i < 9; ++i)
        bOk = ParseFloat(parts[i], values[i]);
    if (!bOk) {
        strError = "--mask takes one of " + MaskOptionNames() + ", or nine numbers a,b,c,d,e,f,g,h,i";
        return false;
    }
    std::copy(std::begin(values), std::end(values), fMask);
    return true;
}

bool ParseFormulaOption(const std::string& strText, int& nFormula, std::string& strError)
{
    static const char* const names[] = {"and", "or", "sum"};
    for (int i = 0; i < 3; ++i)
        if (strText == names[i]) {
            // The value is the name's position in the list, so "and" is 0, "or" 1 and "sum" 2;
            // reordering the names would change what each one selects.
            nFormula = i;
            return true;
        }
    strError = "--formula takes and, or or sum";
    return false;
}

bool ParseOutputTypeOption(const std::string& strText, bool& bColourOutput, std::string& strError)
{
    if (strText == "mono" || strText == "colour" || strText == "color") {
        // Both spellings of colour give true; the test above has already ruled out other words.
        bColourOutput = strText != "mono";
        return true;
    }
    strError = "--output-type takes mono or colour";
    return false;
}

bool ParseResolutionOption(const std::string& strText, int& nResolution, std::string& strError)
{
    if (strText == "low" || strText == "medium" || strText == "high") {
        // The last branch needs no test of its own, since only "high" is left: low gives 15,
        // medium 4 and high 1.
        nResolution = strText == "low" ? 15 : strText == "medium" ? 4 : 1;
        return true;
    }
    strError = "--resolution takes low, medium or high";
    return false;
}

bool ParseSeedOption(const std::string& strText, int& nX, int& nY, std::string& strError)
{
    const std::vector<std::string> parts = SplitCommas(strText);
    int x = 0, y = 0;
    // The part count is tested first, so parts[0] and parts[1] exist when they are read. Reading
    // into x and y keeps nX unchanged for a text such as "5,abc".
    if (parts.size() != 2 || !ParseInt(parts[0], x) || !ParseInt(parts[1], y)) {
        strError = "--seed takes two integers X,Y";
        return false;
    }
    nX = x;
    nY = y;
    return true;
}

bool ParseHistogramKind(const std::string& strText, char& cKind, std::string& strError)
{
    static const struct {
        const char* pszName;
        char cKind;
    } kinds[] = {{"red", kHistogramRed}, {"green", kHistogramGreen}, {"blue", kHistogramBlue}, {"rgb", kHistogramRgb}};
    for (const auto& kind : kinds)
        if (strText == kind.pszName) {
            cKind = kind.cKind;
            return true;
        }
    strError = "the histogram kind is red, green, blue or rgb";
    return false;
}

bool CheckGeneticOptions(const CGeneticSettings& settings, std::string& strError)
{
    const auto problem = ValidateGeneticRanges(settings);
    if (!problem)
        return true;
    // Indexed by the numeric value of the field at fault, so the names must stay in the order of
    // that enumeration, and a new field needs an entry here.
    static const char* const kOptions[] = {"--generations", "--population", "--crossover", "--mutation", "--threshold"};
    strError = std::string(kOptions[int(problem->eField)]) + ": " + problem->strMessage;
    return false;
}

bool CheckThreadsOption(int nThreads, std::string& strError)
{
    constexpr int kMostThreads = 4096;
    if (nThreads >= 1 && nThreads <= kMostThreads)
        return true;
    strError = "--threads must be a number of threads from 1 to " + std::to_string(kMostThreads);
    return false;
}

// Sets the flag and both colours together, and leaves the other view settings as they are.
void ApplyInverse(CViewSettings& settings)
{
    settings.m_bInverse = true;
    settings.m_crEdge = RGB(255, 255, 255);
    settings.m_crBackground = RGB(0, 0, 0);
}
