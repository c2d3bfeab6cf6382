#pragma once
// sweep(), contact_sheet() and crop(): settings sweeps and their sheets (command/Sweep.h,
// command/SweepSheet.h) and cutting a rectangle out (command/Crop.h) on numpy images.
#include <pybind11/pybind11.h>

void RegisterSweep(pybind11::module_& module);
