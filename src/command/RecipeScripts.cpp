#include "command/RecipeScripts.h"

#include "command/CommandOptions.h"
#include "command/Recipe.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {
bool IsPrintableAscii(unsigned char c) { return c >= 0x20 && c < 0x7f; }

// A file name as an argument: "./" before one that starts with "-" (but "-" alone is the stream).
std::string FileArgument(const std::string& strPath)
{
    if (strPath.size() > 1 && strPath[0] == '-')
        return ShellQuoted("./" + strPath);
    return ShellQuoted(strPath);
}

// The text between Python's quotes: ' and \ escaped, anything not printable ASCII as \xNN.
std::string PythonEscaped(const std::string& strText)
{
    std::string escaped;
    for (const char c : strText) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '\'') {
            escaped += '\\';
            escaped += c;
        } else if (IsPrintableAscii(byte)) {
            escaped += c;
        } else {
            char buffer[5];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", unsigned(byte));
            escaped += buffer;
        }
    }
    return escaped;
}

// An option value as Python writes it for corvala.run: a whole number as int, true/false as bool,
// the rest (names, points, mask numbers) as the CLI's text.
std::string PythonValue(const std::string& strText)
{
    if (strText == "true")
        return "True";
    if (strText == "false")
        return "False";
    const std::size_t nDigitsFrom = !strText.empty() && strText[0] == '-' ? 1 : 0;
    const bool bInteger = strText.size() > nDigitsFrom && strText.size() <= 19 &&
                          std::all_of(strText.begin() + std::ptrdiff_t(nDigitsFrom), strText.end(),
                                      [](char c) { return c >= '0' && c <= '9'; }) &&
                          (strText.size() == nDigitsFrom + 1 || strText[nDigitsFrom] != '0');
    if (bInteger)
        return strText;
    std::string literal(1, '\'');
    return literal.append(PythonEscaped(strText)).append(1, '\'');
}

std::string PythonKeyword(const std::string& strName)
{
    std::string keyword = strName;
    std::replace(keyword.begin(), keyword.end(), '-', '_');
    return keyword;
}

// Whether the option's keyword can be written as name=value.
bool IsPlainKeyword(const std::string& strKeyword)
{
    return !strKeyword.empty() && std::islower(static_cast<unsigned char>(strKeyword[0])) &&
           std::all_of(strKeyword.begin(), strKeyword.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

std::string PythonRunCall(const CRecipeStep& step)
{
    std::string call = "corvala.run(";
    call.append(PythonLiteral(step.strCommand)).append(", image");
    std::string odd; // keywords that are no identifiers go in as a dict, so that run() names them
    for (const auto& [name, value] : step.options) {
        const std::string keyword = PythonKeyword(name);
        if (IsPlainKeyword(keyword))
            call += ", " + keyword + "=" + PythonValue(value);
        else
            odd += (odd.empty() ? "" : ", ") + PythonLiteral(keyword) + ": " + PythonValue(value);
    }
    if (!odd.empty())
        call += ", **{" + odd + "}";
    return call + ")";
}

std::string PythonSteps(const CRecipe& recipe)
{
    std::string text = "corvala.Recipe([\n";
    for (const CRecipeStep& step : recipe.steps) {
        text.append("    (").append(PythonLiteral(step.strCommand)).append(", {");
        for (std::size_t i = 0; i < step.options.size(); ++i)
            text += (i ? ", " : "") + PythonLiteral(step.options[i].first) + ": " + PythonValue(step.options[i].second);
        text += "}),\n";
    }
    return text + "])";
}
} // namespace

std::string ShellQuoted(const std::string& strWord)
{
    const bool bPlain = !strWord.empty() && std::all_of(strWord.begin(), strWord.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::string_view("_./,=:+@%-").find(c) != std::string_view::npos;
    });
    if (bPlain)
        return strWord;
    std::string quoted = "'";
    for (const char c : strWord) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string PythonLiteral(const std::string& strText)
{
    const bool bAscii = std::all_of(strText.begin(), strText.end(),
                                    [](char c) { return IsPrintableAscii(static_cast<unsigned char>(c)); });
    std::string literal = bAscii ? "'" : "b'";
    return literal.append(PythonEscaped(strText)).append(1, '\'');
}

std::string RecipeCommandLine(const CRecipe& recipe, const std::string& strInput, const std::string& strOutput)
{
    const std::string strFiles = FileArgument(strInput) + " " + FileArgument(strOutput);
    if (recipe.steps.empty())
        return "corvala-cli convert " + strFiles + "\n";
    if (recipe.steps.size() == 1 && recipe.steps.front().strCommand == kCropStepName &&
        recipe.steps.front().options.size() == 1)
        return "corvala-cli crop " + ShellQuoted(recipe.steps.front().options[0].second) + " " + strFiles + "\n";
    if (recipe.steps.size() == 1) {
        const CRecipeStep& step = recipe.steps.front();
        std::string line = "corvala-cli run ";
        line.append(ShellQuoted(step.strCommand)).append(" ").append(strFiles);
        for (const auto& [name, value] : step.options) {
            // A flag is the option alone; one that is off is the default and left out.
            const COptionDescriptor* pOption = FindCommandOption(name);
            if (pOption && pOption->eKind == EOptionKind::Flag && (value == "true" || value == "false")) {
                if (value == "true")
                    line.append(" ").append(ShellQuoted(std::string("--").append(name)));
                continue;
            }
            // --name=value: a value that starts with "-" (mask numbers) is not taken for an option.
            line.append(" ").append(ShellQuoted(std::string("--").append(name).append("=").append(value)));
        }
        return line + "\n";
    }
    // The JSON escapes every control character, so no line of it is the delimiter.
    CRecipe shown = recipe;
    shown.strInput = strInput;
    std::string text = "corvala-cli recipe - ";
    return text.append(strFiles).append(" <<'EOF'\n").append(RecipeToJson(shown)).append("EOF\n");
}

std::string RecipePython(const CRecipe& recipe, const std::string& strInput, const std::string& strOutput)
{
    std::string text = "import corvala\n\nimage = corvala.read(";
    text.append(PythonLiteral(strInput)).append(")\n");
    if (recipe.steps.size() == 1 && recipe.steps.front().strCommand != kCropStepName)
        text += "picture = " + PythonRunCall(recipe.steps.front()) + "\n";
    else if (recipe.steps.empty())
        text += "picture = image\n";
    else
        text += "picture = " + PythonSteps(recipe) + ".run(image)\n";
    return text + "corvala.write(" + PythonLiteral(strOutput) + ", picture)\n";
}
