/*
 * Turns loosely typed Python values into a command's parameters. A keyword's value is first
 * brought to the text a user would have typed, then parsed, so the kind of value is judged here
 * and its meaning by the parser. None leaves a setting as the caller had it, except that the
 * random seed and the thread count get defaults of their own. Settings are written one after
 * another, so an exception part-way leaves the parameters partly filled.
 */
#include "RunOptions.h"

#include "cli/CliOptions.h"
#include "platform/Random.h"

#include <pybind11/numpy.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

namespace py = pybind11;

namespace {
// Takes the message by reference because callers pass the same strError that the parser, called in
// the first argument, fills. By the time this body runs the parser has finished and the text is
// there; a by-value parameter could be copied before that.
void Check(bool bOk, const std::string& strError)
{
    if (!bOk)
        throw py::value_error(strError);
}

// Checks the type before the cast so that the message can name the keyword: formula=3 gives
// "formula takes a str, not int".
std::string TextOption(const py::object& value, const char* pszKeyword, const char* pszTakes)
{
    if (!py::isinstance<py::str>(value))
        throw py::type_error(std::string(pszKeyword) + " takes " + pszTakes + ", not " +
                             std::string(py::str(py::type::handle_of(value).attr("__name__"))));
    return value.cast<std::string>();
}

// An integer-like value (int, numpy integer) as its decimal text.
std::string IntegerText(const py::handle& value, const char* pszKeyword)
{
    // Asks for the value's exact integer form, which a float does not have, so 3.0 is refused
    // rather than cut to 3.
    PyObject* index = PyNumber_Index(value.ptr());
    if (!index) {
        // The pending Python error has to go before another exception is raised in its place.
        PyErr_Clear();
        throw py::type_error(std::string(pszKeyword) + " takes an integer, not " +
                             std::string(py::str(py::type::handle_of(value).attr("__name__"))));
    }
    // PyNumber_Index returned a new reference; stealing it hands it to the object, which releases
    // it.
    return py::str(py::reinterpret_steal<py::object>(index));
}

// Type errors name the Python keyword, range errors the command-line flag. With a 32-bit int
// target, population=3000000000 gives "Could not convert: --population = 3000000000".
template <typename T>
void ApplyInteger(const py::object& value, const char* pszKeyword, const char* pszFlag, T& target)
{
    if (value.is_none())
        return;
    const std::string text = IntegerText(value, pszKeyword);
    // Parsed into a local, so a failed conversion leaves the target untouched. Comparing the end
    // pointer rejects text that is a number only at its start.
    T parsed{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The message CLI11 gives for a number the option's type cannot hold.
    Check(error == std::errc() && end == text.data() + text.size(),
          std::string("Could not convert: ") + pszFlag + " = " + text);
    target = parsed;
}

// Nine numbers (a sequence, or any array of nine) as the CLI's comma-separated text.
std::string MaskNumbersText(const py::object& value)
{
    py::array_t<double> numbers;
    try {
        // The ravel call makes any shape one row of doubles, so a 3 x 3 nested list reads row by
        // row. The count is left to the mask parser.
        numbers = py::module_::import("numpy").attr("asarray")(value, "float64").attr("ravel")();
    } catch (const py::error_already_set&) {
        throw py::type_error("mask takes a name or nine numbers");
    }
    std::string text;
    for (py::ssize_t i = 0; i < numbers.size(); ++i) {
        // The longest %.17g result has 24 characters, as in -1.2345678901234567e-308, so 32 bytes
        // hold it with its terminator.
        char buffer[32];
        // 17 digits give back the same double, which the parser then rounds to float as the CLI does.
        std::snprintf(buffer, sizeof buffer, "%.17g", numbers.data()[i]);
        if (i)
            text += ',';
        text += buffer;
    }
    return text;
}

// A string passes through unchanged and must be tested first, since a Python str is a sequence
// too. A pair such as (12, 40) becomes "12,40".
std::string SeedText(const py::object& value)
{
    if (py::isinstance<py::str>(value))
        return value.cast<std::string>();
    if (!py::isinstance<py::sequence>(value))
        throw py::type_error("seed takes (x, y), not " +
                             std::string(py::str(py::type::handle_of(value).attr("__name__"))));
    std::string text;
    for (const py::handle item : value) {
        if (!text.empty())
            text += ',';
        text += IntegerText(item, "seed");
    }
    return text;
}
} // namespace

// The parameters must hold their defaults on entry, because values left out are not set here.
void ApplyRunKeywords(const CRunKeywords& keywords, CCommandParams& params, int& nThreads)
{
    CViewSettings& settings = params.settings;
    std::string strError;
    if (!keywords.mask.is_none()) {
        const std::string text = py::isinstance<py::str>(keywords.mask) ? keywords.mask.cast<std::string>()
                                                                         : MaskNumbersText(keywords.mask);
        Check(ParseMaskOption(text, settings.m_fMask, strError), strError);
    }
    if (!keywords.formula.is_none())
        Check(ParseFormulaOption(TextOption(keywords.formula, "formula", "a str"), settings.m_nFormula, strError),
              strError);
    if (!keywords.outputType.is_none())
        Check(ParseOutputTypeOption(TextOption(keywords.outputType, "output_type", "a str"),
                                    settings.m_bColourOutput, strError),
              strError);
    if (!keywords.resolution.is_none())
        Check(ParseResolutionOption(TextOption(keywords.resolution, "resolution", "a str"), settings.m_nResolution,
                                    strError),
              strError);
    if (!keywords.seed.is_none())
        Check(ParseSeedOption(SeedText(keywords.seed), params.nSeedX, params.nSeedY, strError), strError);
    // Applied to the settings after the mask, formula and output type are in place.
    if (keywords.bInverse)
        ApplyInverse(settings);

    CGeneticSettings& genetic = params.genetic;
    ApplyInteger(keywords.population, "population", "--population", genetic.m_nGenerationSize);
    ApplyInteger(keywords.generations, "generations", "--generations", genetic.m_nGenerations);
    ApplyInteger(keywords.crossover, "crossover", "--crossover", genetic.m_nCrossoverProb);
    ApplyInteger(keywords.mutation, "mutation", "--mutation", genetic.m_nMutationProb);
    ApplyInteger(keywords.threshold, "threshold", "--threshold", genetic.m_nThreshold);
    // Run once all five numbers are in, so it judges the combination, including values the caller
    // left at their defaults.
    Check(CheckGeneticOptions(genetic, strError), strError);
    // Set first, so that a given random_seed replaces it and None keeps it.
    params.nRandomSeed = ClockSeed();
    ApplyInteger(keywords.randomSeed, "random_seed", "--random-seed", params.nRandomSeed);

    // Zero stands for "not given" and skips the range check, which applies only to a count the
    // caller passed.
    nThreads = 0;
    if (!keywords.threads.is_none()) {
        ApplyInteger(keywords.threads, "threads", "--threads", nThreads);
        Check(CheckThreadsOption(nThreads, strError), strError);
    }
}
