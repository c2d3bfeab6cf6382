/*
 * Checks the Python type of keyword values, writes them as option texts and gives those to the
 * command layer's parser. A wrong type ends in TypeError here, while a value of the right type
 * that the parser refuses ends in ValueError. TakeLabelsKeyword has to run before
 * ParseRunKeywords, because it removes labels from the dict that the latter reads in full. The
 * threads and plain values have parsers of their own. The code works on Python objects throughout
 * and needs the GIL.
 */
#include "RunOptions.h"

#include "command/CommandOptions.h"
#include "command/LabelledCommands.h"
#include "platform/EscapedText.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {
std::string TypeName(const py::handle& value) { return py::str(py::type::handle_of(value).attr("__name__")); }

// For threads=1.5 the message is "threads takes an integer, not float".
[[noreturn]] void WrongType(const std::string& strKeyword, const char* pszTakes, const py::handle& value)
{
    throw py::type_error(strKeyword + " takes " + pszTakes + ", not " + TypeName(value));
}

// numpy's bool as well as Python's: both are truth values, neither an integer here.
bool IsBool(const py::handle& value)
{
    // The C check comes first, so a Python bool is settled without importing numpy.
    return PyBool_Check(value.ptr()) || py::isinstance(value, py::module_::import("numpy").attr("bool_"));
}

// An integer-like value (int, numpy integer; never a bool) as its decimal text.
std::string IntegerText(const py::handle& value, const std::string& strKeyword)
{
    // Python's bool is a subclass of int, so PyNumber_Index would take True as 1 if it were not
    // refused first.
    if (IsBool(value))
        WrongType(strKeyword, "an integer", value);
    // Accepts what has __index__ and so refuses floats, even 3.0. The result is a new reference,
    // which reinterpret_steal below takes over.
    PyObject* index = PyNumber_Index(value.ptr());
    if (!index) {
        // The pending Python error has to go before another exception is thrown in its place.
        PyErr_Clear();
        WrongType(strKeyword, "an integer", value);
    }
    return py::str(py::reinterpret_steal<py::object>(index));
}

// Nine numbers (a sequence, or any array of nine) as the CLI's comma-separated text.
std::string MaskNumbersText(const py::handle& value)
{
    py::array_t<double> numbers;
    try {
        // ravel makes a 3 x 3 array and a flat list give the same text. The count is not checked
        // here: the loop writes as many numbers as it gets.
        numbers = py::module_::import("numpy").attr("asarray")(value, "float64").attr("ravel")();
    } catch (const py::error_already_set&) {
        throw py::type_error("mask takes a name or nine numbers");
    }
    std::string text;
    for (py::ssize_t i = 0; i < numbers.size(); ++i) {
        // The longest text, a sign, 17 digits, a point and an exponent such as e-308, is 24
        // characters, so it fits with its NUL.
        char buffer[32];
        // 17 digits give back the same double, which the parser then rounds to float as the CLI does.
        std::snprintf(buffer, sizeof buffer, "%.17g", numbers.data()[i]);
        if (i)
            text += ',';
        text += buffer;
    }
    return text;
}

// (3, 4) becomes "3,4", and a str is passed on as it is. The coordinates are not counted, so (3,
// 4, 5) becomes "3,4,5" for the parser to judge.
std::string PointText(const py::handle& value, const std::string& strKeyword)
{
    if (py::isinstance<py::str>(value))
        return value.cast<std::string>();
    if (!py::isinstance<py::sequence>(value) && !py::isinstance<py::array>(value))
        WrongType(strKeyword, "(x, y)", value);
    std::string text;
    for (const py::handle item : value) {
        if (!text.empty())
            text += ',';
        text += IntegerText(item, strKeyword);
    }
    return text;
}

std::string OptionText(const COptionDescriptor& option, const py::handle& value)
{
    const std::string strKeyword = OptionKeyword(option);
    switch (option.eKind) {
    case EOptionKind::Choice:
        if (!py::isinstance<py::str>(value))
            WrongType(strKeyword, "a str", value);
        return value.cast<std::string>();
    case EOptionKind::Flag:
        if (!IsBool(value))
            WrongType(strKeyword, "a bool", value);
        // py::bool_ takes the truth value, which turns numpy's bool into a Python one as well.
        return py::bool_(value.cast<py::object>()) ? "true" : "false";
    case EOptionKind::Integer:
        return IntegerText(value, strKeyword);
    case EOptionKind::Point:
        return PointText(value, strKeyword);
    case EOptionKind::Mask:
        return py::isinstance<py::str>(value) ? value.cast<std::string>() : MaskNumbersText(value);
    }
    return {};
}
} // namespace

// The loop leaves a trailing comma that the fixed names follow: options mask and output-type give
// "mask, output_type, threads, plain", and a command without options gives "threads, plain".
std::string RunKeywordNames(const CCommandInfo& command, bool bLabels)
{
    std::string names;
    for (const COptionDescriptor* option : command.options)
        names += OptionKeyword(*option) + ", ";
    return names + (bLabels && LabelledFormOf(command) ? "threads, plain, labels" : "threads, plain");
}

// Changes the caller's dict. labels=None is a TypeError, unlike None for a command's option, which
// means the default.
bool TakeLabelsKeyword(const CCommandInfo& command, py::dict& keywords)
{
    if (!LabelledFormOf(command) || !keywords.contains("labels"))
        return false;
    const py::object labels = keywords.attr("pop")("labels");
    if (!IsBool(labels))
        WrongType("labels", "a bool", labels);
    return bool(py::bool_(labels));
}

const COptionDescriptor& OptionOfKeyword(const CCommandInfo& command, const std::string& strKeyword, bool bLabels)
{
    std::string strName = strKeyword;
    std::replace(strName.begin(), strName.end(), '_', '-');
    // "output-type" finds the same option as "output_type", so the keyword is compared with
    // OptionKeyword's spelling below to refuse it.
    const COptionDescriptor* option = FindCommandOption(strName);
    // Only the underscore spelling is Python's.
    if (!option || !CommandReadsOption(command, *option) || strKeyword != OptionKeyword(*option))
        throw py::type_error(std::string(command.pszCliName) + " takes no keyword '" +
                             EscapeControlCharacters(strKeyword) +
                             "' (its keywords: " + RunKeywordNames(command, bLabels) + ")");
    return *option;
}

CCommandParams ParseRunKeywords(const CCommandInfo& command, const py::dict& keywords)
{
    std::vector<COptionValue> values;
    for (const auto& [key, value] : keywords) {
        const std::string strKeyword = py::str(key);
        // Looked up before the test for None, so an unknown keyword is refused even when its value
        // is None.
        const COptionDescriptor* option = &OptionOfKeyword(command, strKeyword);
        if (value.is_none())
            continue;
        values.emplace_back(option->pszName, OptionText(*option, value));
    }
    // Runs after the loop, so a TypeError for a later keyword comes before a ValueError for an
    // earlier one.
    CParsedOptions parsed = ParseCommandOptions(command, values);
    if (!parsed.params)
        throw py::value_error(parsed.strError);
    return *parsed.params;
}

int ParseThreadsKeyword(const py::object& threads)
{
    if (threads.is_none())
        return 0;
    const std::string text = IntegerText(threads, "threads");
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good count.
    errno = 0;
    const long long n = std::strtoll(text.c_str(), nullptr, 10);
    std::string strError;
    // A count beyond int is out of range as well.
    if (errno == ERANGE || n < 0 || n > 1'000'000 || !CheckThreadsOption(int(n), strError)) {
        // Asks for the message with 0, because the range tests above can stop before
        // CheckThreadsOption has filled strError. 3000000000, for example, fits long long but is
        // stopped by the bound of 1000000, before the cast to int could change it.
        CheckThreadsOption(0, strError);
        throw py::value_error(strError);
    }
    return int(n);
}

// None is refused here, while ParseThreadsKeyword takes it as the default.
bool ParsePlainKeyword(const py::object& plain)
{
    if (!IsBool(plain))
        WrongType("plain", "a bool", plain);
    return bool(py::bool_(plain));
}
