#pragma once
// A command's run from Python: without the GIL, cancelled by Ctrl+C.
#include "CallErrors.h"
#include "Interrupt.h"
#include "PathArgument.h"
#include "platform/Parallel.h"
#include "platform/PlainCode.h"

#include <pybind11/pybind11.h>

// Runs work(progress) with the GIL released and the plain switch and thread count set on this
// thread, where the command reads them; raises KeyboardInterrupt when SIGINT came meanwhile, also
// when it made the run refuse. Call with the GIL held.
template <class F>
void RunInterruptibly(bool bPlain, int nThreads, F&& work)
{
    CInterruptWatch interrupt;
    try {
        pybind11::gil_scoped_release release;
        const CPlainCodeScope plainScope(bPlain);
        const CThreadCountScope threadScope(nThreads);
        work(interrupt.Progress());
    } catch (const CRefusedError&) {
        if (!interrupt.End())
            throw;
        RaiseKeyboardInterrupt();
    }
    if (interrupt.End())
        RaiseKeyboardInterrupt();
}
