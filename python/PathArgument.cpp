/*
 * Encodes a Python path with os.fsencode, refusing embedded NULs, and raises KeyboardInterrupt by
 * setting Python's error before throwing it through C++.
 */
#include "PathArgument.h"

namespace py = pybind11;

std::string FileSystemPath(const py::object& path)
{
    std::string strPath = py::module_::import("os").attr("fsencode")(path).cast<std::string>();
    if (strPath.find('\0') != std::string::npos)
        throw py::value_error("embedded null byte");
    return strPath;
}

void RaiseKeyboardInterrupt()
{
    PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw py::error_already_set();
}
