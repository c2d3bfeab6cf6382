#pragma once
// plan_batch(): the batch's rules (inputs, output names, refusals, skips) for Python's own batch
// runners, so that a Dask run and corvala-cli batch decide alike.
#include <pybind11/pybind11.h>

void RegisterBatchPlan(pybind11::module_& module);
