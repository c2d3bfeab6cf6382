/*
 * Builds the Python description of the command table: one dict per command, holding a list of
 * dicts for its options. Defaults are not stored as typed values, so they are recovered by
 * describing an untouched parameter set and parsing that text by the option's kind. Python objects
 * are created throughout, so the GIL must be held.
 */
#include "CommandTableExport.h"

#include "command/CommandHelp.h"
#include "command/CommandOptions.h"
#include "command/LabelledCommands.h"
#include "command/ResultLabel.h"
#include "command/CommandTable.h"
#include "res/Menus.h"

#include <algorithm>

namespace py = pybind11;

namespace {
const char* KindName(EOptionKind eKind)
{
    // With no default label, a compiler that checks enum switches can point out a kind added
    // later; the empty string covers values outside the cases.
    switch (eKind) {
    case EOptionKind::Choice: return "choice";
    case EOptionKind::Integer: return "integer";
    case EOptionKind::Flag: return "flag";
    case EOptionKind::Point: return "point";
    case EOptionKind::Mask: return "mask";
    }
    return "";
}

// The default in Python's terms: the workbench's value, None where it comes from the clock.
py::object DefaultValue(const COptionDescriptor& option)
{
    if (option.pszClockDefault)
        return py::none();
    const std::string text = option.pfnDescribe(CCommandParams{});
    switch (option.eKind) {
    case EOptionKind::Flag:
        return py::bool_(text == "true");
    case EOptionKind::Integer:
        return py::int_(std::stoll(text));
    case EOptionKind::Point: {
        // For "12,34" the comma is at 2: substr(0, 2) gives 12 and substr(3) gives 34, so the
        // result is (12, 34).
        const std::size_t comma = text.find(',');
        return py::make_tuple(std::stoi(text.substr(0, comma)), std::stoi(text.substr(comma + 1)));
    }
    case EOptionKind::Choice:
    // These two keep their text as the default.
    case EOptionKind::Mask:
        break;
    }
    return py::str(text);
}

py::dict OptionForPython(const COptionDescriptor& option)
{
    py::list choices;
    for (const char* pszChoice : option.choices)
        choices.append(pszChoice);
    py::dict entry;
    entry["keyword"] = OptionKeyword(option);
    entry["flag"] = std::string("--") + option.pszName;
    entry["kind"] = KindName(option.eKind);
    entry["choices"] = choices;
    entry["low"] = option.nLow;
    entry["high"] = option.nHigh;
    entry["range"] = option.pszRange;
    entry["default"] = DefaultValue(option);
    entry["default_text"] = OptionDefaultText(option);
    entry["help"] = option.pszHelp;
    return entry;
}
} // namespace

py::list CommandTableForPython()
{
    py::list table;
    for (const CCommandInfo& command : CommandTable()) {
        // Leaves out what _run would refuse: entries with no command-line name or no run function.
        if (!command.pszCliName || !command.pfnRun)
            continue;
        std::string strFunction = command.pszCliName;
        // A hyphen cannot stand in a Python identifier.
        std::replace(strFunction.begin(), strFunction.end(), '-', '_');
        py::list options;
        for (const COptionDescriptor* option : command.options)
            options.append(OptionForPython(*option));
        py::dict entry;
        entry["name"] = command.pszCliName;
        entry["function"] = strFunction;
        entry["menu"] = MenuPathOf(command.nId);
        entry["title"] = CommandTitle(command.nId);
        entry["about"] = CommandAbout(command);
        entry["options"] = options;
        entry["labels"] = LabelledFormOf(command) != nullptr;
        table.append(entry);
    }
    return table;
}
