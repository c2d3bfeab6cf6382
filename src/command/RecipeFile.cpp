/*
 * Converts recipes between memory and versioned JSON, and reads and writes them as files. Reading
 * goes from LoadRecipeFile, which bounds and collects the bytes, through ParseRecipe to ParseStep
 * and OptionText, which turn each JSON option value into command-line text; the first fault ends
 * it with a reason that LoadRecipeFile wraps in a longer sentence. Saving runs the other way, with
 * OptionJson choosing number, boolean or string for each text. Only the JSON parse itself is
 * guarded by a catch, so later code tests a value's type before it calls get.
 */
#include "command/RecipeFile.h"

#include "platform/EscapedText.h"
#include "platform/SafeWrite.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Json = nlohmann::ordered_json;

// Text from the recipe is escaped before it enters a message, so its control characters do not
// reach a terminal raw.
std::string Quoted(std::string_view text)
{
    std::string strQuoted(1, '\'');
    strQuoted.append(EscapeControlCharacters(text)).push_back('\'');
    return strQuoted;
}

// The first key of `object` that is not in `known`, if any.
std::optional<std::string> UnknownKey(const Json& object, std::initializer_list<std::string_view> known)
{
    // ordered_json keeps the keys in the order of the text, so the key reported is the first one
    // in the file.
    for (const auto& [key, value] : object.items()) {
        bool bKnown = false;
        for (std::string_view name : known)
            bKnown = bKnown || key == name;
        if (!bKnown)
            return key;
    }
    return std::nullopt;
}

// An option's JSON value as the CLI's text; nullopt (with the reason) for a value no option takes.
std::optional<std::string> OptionText(const Json& value, std::string& strWhy)
{
    switch (value.type()) {
    case Json::value_t::string:
        return value.get<std::string>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        // Numbers are written out again from their parsed value: 4 gives "4", and 1e3, parsed as a
        // double, gives "1000.0".
        return value.dump();
    case Json::value_t::boolean:
        return std::string(value.get<bool>() ? "true" : "false");
    case Json::value_t::array: {
        // Nine mask numbers or a seed pixel, as the CLI writes them: a,b,c
        std::string text;
        for (const Json& item : value) {
            if (!item.is_number()) {
                strWhy = "a list of numbers";
                return std::nullopt;
            }
            // The comma goes before every item but the first, so [1,-2,1] becomes "1,-2,1"; an
            // empty list gives an empty text.
            text += (text.empty() ? "" : ",") + item.dump();
        }
        return text;
    }
    default:
        // strWhy completes ParseStep's sentence "option 'x' of step 2 takes ...".
        strWhy = "a string, a number, true or false, or a list of numbers";
        return std::nullopt;
    }
}

// nNumber counts from 1. On failure result may be half filled; ParseRecipe drops it together with
// the recipe.
bool ParseStep(const Json& step, std::size_t nNumber, CRecipeStep& result, std::string& strError)
{
    const std::string strWhere = "step " + std::to_string(nNumber);
    if (!step.is_object()) {
        strError = strWhere + " is not an object";
        return false;
    }
    // Tested before the command, so that a misspelt key such as "comand" is named instead of being
    // reported as a missing command.
    if (const auto key = UnknownKey(step, {"command", "options"})) {
        strError = "unknown field " + Quoted(*key) + " in " + strWhere + " (a step has command and options)";
        return false;
    }
    const auto command = step.find("command");
    if (command == step.end() || !command->is_string() || command->get<std::string>().empty()) {
        strError = strWhere + " has no command";
        return false;
    }
    result.strCommand = command->get<std::string>();
    const auto options = step.find("options");
    if (options == step.end())
        return true;
    if (!options->is_object()) {
        strError = "the options of " + strWhere + " are not an object";
        return false;
    }
    for (const auto& [name, value] : options->items()) {
        std::string strWhy;
        const auto text = OptionText(value, strWhy);
        if (!text) {
            strError = "option " + Quoted(name) + " of " + strWhere + " takes " + strWhy;
            return false;
        }
        result.options.emplace_back(name, *text);
    }
    return true;
}

// A value text as JSON: a plain integer as a number, "true" as true, the rest as a string.
Json OptionJson(const std::string& strText)
{
    if (strText == "true" || strText == "false")
        return strText == "true";
    // Only an integer that reads back as the same text becomes a number: "007" and "-0" stay
    // strings, since as numbers they would come back as "7" and "0". The limit of 18 characters
    // keeps std::stoll in range, as 999999999999999999 is below the long long maximum of
    // 9223372036854775807.
    const bool bInteger = !strText.empty() && strText.size() <= 18 &&
                          strText.find_first_not_of("0123456789", strText[0] == '-' ? 1 : 0) == std::string::npos &&
                          strText != "-" && !(strText.size() > 1 && strText[strText[0] == '-' ? 1 : 0] == '0');
    if (bInteger)
        return std::stoll(strText);
    return strText;
}
} // namespace

std::optional<CRecipe> ParseRecipe(std::string_view text, std::string& strError)
{
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) { // a damaged text, or a number no double holds
        // The library's message quotes the bytes it stopped at, which may be a terminal's escapes.
        strError = "not a recipe: the JSON is damaged (" + EscapeControlCharacters(error.what()) + ")";
        return std::nullopt;
    }
    if (!root.is_object()) {
        strError = "not a recipe: the file holds no JSON object";
        return std::nullopt;
    }
    if (const auto key = UnknownKey(root, {"version", "input", "steps"})) {
        strError = "unknown field " + Quoted(*key) + " (a recipe has version, input and steps)";
        return std::nullopt;
    }
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer()) {
        strError = "not a recipe: no version number";
        return std::nullopt;
    }
    if (version->get<long long>() != kRecipeVersion) {
        strError = "version " + version->dump() + " is not one this program reads (it reads " +
                   std::to_string(kRecipeVersion) + ")";
        return std::nullopt;
    }
    CRecipe recipe;
    if (const auto input = root.find("input"); input != root.end()) {
        if (!input->is_string()) {
            strError = "the input is not a file name";
            return std::nullopt;
        }
        recipe.strInput = input->get<std::string>();
        if (recipe.strInput.find('\0') != std::string::npos) {
            strError = "the input's name holds a NUL byte";
            return std::nullopt;
        }
    }
    const auto steps = root.find("steps");
    if (steps == root.end() || !steps->is_array()) {
        strError = "not a recipe: no list of steps";
        return std::nullopt;
    }
    for (std::size_t i = 0; i < steps->size(); ++i) {
        CRecipeStep step;
        if (!ParseStep((*steps)[i], i + 1, step, strError))
            return std::nullopt;
        recipe.steps.push_back(std::move(step));
    }
    return recipe;
}

std::string RecipeToJson(const CRecipe& recipe)
{
    Json root;
    root["version"] = kRecipeVersion;
    root["input"] = recipe.strInput;
    root["steps"] = Json::array();
    for (const CRecipeStep& step : recipe.steps) {
        // Made an object at once, because a default Json is null and a step without options would
        // be saved with null instead of {}. A repeated option name keeps its last value.
        Json options = Json::object();
        for (const auto& [name, value] : step.options)
            options[name] = OptionJson(value);
        root["steps"].push_back({{"command", step.strCommand}, {"options", options}});
    }
    // Names that are not valid UTF-8 are written with replacement characters rather than refused.
    return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool LoadRecipeFile(const std::string& strPath, CRecipe& recipe, std::string& strError)
{
    const std::string shown = EscapeControlCharacters(strPath);
    // open takes a C string, so a name with a NUL would be cut short and could open another file.
    if (strPath.find('\0') != std::string::npos) {
        strError = "embedded null byte";
        return false;
    }
    // Not blocking: a FIFO given as the recipe is refused, not waited for.
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        strError = "Cannot read the recipe " + shown + ": " + std::strerror(errno) + ".";
        return false;
    }
    struct stat st {};
    std::string text;
    // fstat looks at the descriptor already open, so the type and size belong to the file that is
    // read.
    bool bOk = ::fstat(fd, &st) == 0;
    if (bOk && !S_ISREG(st.st_mode)) {
        strError = "Cannot read the recipe " + shown + ": it is not a regular file.";
        bOk = false;
    } else if (bOk && std::size_t(st.st_size) > kMaxRecipeBytes) {
        strError = "Cannot read the recipe " + shown + ": it is larger than " + std::to_string(kMaxRecipeBytes >> 20) +
                   " MiB, which no recipe is.";
        bOk = false;
    } else if (bOk) {
        // The spare byte lets a file of unchanged size reach the read that returns 0 before the
        // buffer is full.
        text.resize(std::size_t(st.st_size) + 1);
        std::size_t nRead = 0;
        for (;;) {
            const ssize_t n = ::read(fd, text.data() + nRead, text.size() - nRead);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                bOk = n == 0;
                break;
            }
            nRead += std::size_t(n);
            if (nRead == text.size()) { // grew while read: more than it said
                bOk = nRead <= kMaxRecipeBytes;
                break;
            }
        }
        // Cuts off the unused tail so that only bytes from the file are parsed.
        text.resize(nRead);
        if (!bOk)
            strError = "Cannot read the recipe " + shown + ".";
    } else {
        strError = "Cannot read the recipe " + shown + ": " + std::strerror(errno) + ".";
    }
    ::close(fd);
    if (!bOk)
        return false;
    std::string strWhy;
    // Parsed into a local first, so the caller's recipe keeps its old value when the text is
    // refused.
    auto parsed = ParseRecipe(text, strWhy);
    if (!parsed) {
        strError = "The recipe " + shown + " is refused: " + strWhy + ".";
        return false;
    }
    recipe = std::move(*parsed);
    return true;
}

bool SaveRecipeFile(const std::string& strPath, const CRecipe& recipe, std::string& strError)
{
    // The whole text exists before the file is touched, and it outlives the lambda that refers to
    // it.
    const std::string text = RecipeToJson(recipe);
    return WriteFileSafely(
        strPath, [&](CFile& file) { return file.Write(text.data(), text.size()); }, strError);
}
