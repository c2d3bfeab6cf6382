#include "cli/CancelSignal.h"

#include <atomic>
#include <csignal>

namespace {
std::atomic<bool> g_bCancelSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void OnCancelSignal(int) { g_bCancelSignalled.store(true, std::memory_order_relaxed); }
} // namespace

void InstallCancelSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = OnCancelSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes restart; the next signal of the same kind takes its default course.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool IsCancelSignalled() { return g_bCancelSignalled.load(std::memory_order_relaxed); }
