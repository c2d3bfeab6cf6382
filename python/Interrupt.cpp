/*
 * Replaces SIGINT's action with a handler that sets a flag, lets the running command poll that
 * flag, and puts the saved action back at the end. Flag and saved action are shared by the whole
 * process, so two installed watches must not overlap.
 */
#include "Interrupt.h"

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace py = pybind11;

namespace {
std::atomic<bool> g_bInterrupted{false};
struct sigaction g_pythonAction;

// A handler can run between any two instructions, so it only stores a flag and leaves Python
// alone.
extern "C" void OnInterrupt(int) { g_bInterrupted.store(true); }

bool PythonHandlesInterruptsHere()
{
    const py::module_ threading = py::module_::import("threading");
    const py::module_ signal = py::module_::import("signal");
    return threading.attr("current_thread")().is(threading.attr("main_thread")()) &&
           signal.attr("getsignal")(SIGINT).is(signal.attr("default_int_handler"));
}
} // namespace

static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler stores without a lock");

CInterruptWatch::CInterruptWatch()
{
    if (!PythonHandlesInterruptsHere())
        return;
    // Cleared before the handler goes in; clearing afterwards could lose an early Ctrl+C.
    g_bInterrupted.store(false);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    m_bInstalled = sigaction(SIGINT, &action, &g_pythonAction) == 0;
    m_progress.m_bWatching = m_bInstalled;
    m_progress.m_mainThread = std::this_thread::get_id();
}

CInterruptWatch::~CInterruptWatch() { End(); }

bool CInterruptWatch::End()
{
    // Makes a second call harmless, such as the destructor's after an explicit End().
    if (!m_bInstalled)
        return false;
    // Restored before the flag is read, so a later SIGINT goes to Python.
    sigaction(SIGINT, &g_pythonAction, nullptr);
    m_bInstalled = false;
    m_progress.m_bWatching = false;
    return g_bInterrupted.exchange(false);
}

bool CInterruptWatch::CCancelOnInterrupt::IsCancelRequested() const
{
    if (!m_bWatching)
        return false;
    // _thread.interrupt_main() (IDEs, notebooks) trips Python's own flag and sends no signal: the main
    // thread looks at it now and then, taking the GIL for a moment.
    if (!g_bInterrupted.load(std::memory_order_relaxed) && std::this_thread::get_id() == m_mainThread) {
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastPythonCheck >= std::chrono::milliseconds(20)) {
            // Touched by the main thread alone, hence no atomic.
            m_lastPythonCheck = now;
            const py::gil_scoped_acquire gil;
            if (PyErr_CheckSignals() != 0) {
                // The pending exception becomes the flag; RunInterruptibly raises
                // KeyboardInterrupt after End().
                PyErr_Clear();
                g_bInterrupted.store(true);
            }
        }
    }
    return g_bInterrupted.load(std::memory_order_relaxed);
}
