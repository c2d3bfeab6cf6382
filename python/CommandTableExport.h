#pragma once
// The command table as Python data, from which the corvala package builds run()'s documentation and
// one function per command with a real signature.
#include <pybind11/pybind11.h>

// A list, in menu order, of dicts: name ("edge-detect"), function ("edge_detect"), menu path, title,
// about (what it computes and how it differs), and options: a list of dicts with keyword, flag
// ("--output-type"), kind ("choice", "integer", "flag", "point", "mask"), choices, low, high, range,
// default (a Python value; None for the clock), default_text and help.
pybind11::list CommandTableForPython();
